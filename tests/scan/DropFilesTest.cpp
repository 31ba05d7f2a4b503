/*
 * Tests dropping onto the window. acceptsDrop decides from the QMimeData whether to take a drop,
 * droppedPaths turns it into local paths, and dropPaths appends those to a list, with folders
 * expanded into their files. The accept cases require every URL to be a local file: text, web
 * addresses, mixed drops and raw picture data are refused and yield no paths. The dropPaths cases
 * use a sandbox tree and check order, skipped names, unreadable or missing paths, link loops, and
 * that events are handled during long additions.
 */
#include "ScanTestSupport.h"
#include "scan/DropFiles.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <functional>
#include <ostream>

namespace {

struct MimeCase {
    const char* desc;
    std::function<void(QMimeData&)> fill;
    bool accepted;
};

void PrintTo(const MimeCase& c, std::ostream* os) { *os << c.desc; }

class AcceptsDropTest : public ::testing::TestWithParam<MimeCase> {};

// droppedPaths is empty exactly when acceptsDrop refuses, so the two agree on every case.
TEST_P(AcceptsDropTest, TakesLocalFilesOnly) {
    QMimeData data;
    GetParam().fill(data);
    EXPECT_EQ(acceptsDrop(data), GetParam().accepted);
    EXPECT_EQ(droppedPaths(data).isEmpty(), !GetParam().accepted);
}

const QUrl localFile = QUrl::fromLocalFile(QStringLiteral("/pics/a b.png"));
const QUrl webPage = QUrl(QStringLiteral("https://example.org/a.png"));

INSTANTIATE_TEST_SUITE_P(
    Data, AcceptsDropTest,
    ::testing::Values(MimeCase{"local files",
                               [](QMimeData& d) {
                                   // The same file given twice is still accepted.
                                   d.setUrls({localFile, localFile});
                               },
                               true},
                      MimeCase{"local file with its name as text too",
                               [](QMimeData& d) {
                                   d.setUrls({localFile});
                                   d.setText(QStringLiteral("/pics/a b.png"));
                               },
                               true},
                      MimeCase{"text only",
                               [](QMimeData& d) { d.setText(QStringLiteral("/pics/a.png")); },
                               false},
                      MimeCase{"web address", [](QMimeData& d) { d.setUrls({webPage}); }, false},
                      MimeCase{"local file mixed with a web address",
                               [](QMimeData& d) {
                                   // A single non-local URL refuses the whole drop, even next to a
                                   // local file.
                                   d.setUrls({localFile, webPage});
                               },
                               false},
                      MimeCase{"picture data",
                               [](QMimeData& d) { d.setData(QStringLiteral("image/png"), "x"); },
                               false},
                      MimeCase{"nothing at all", [](QMimeData&) {}, false}));

// Paths come back from the file URLs as plain local paths: ü stays a letter and the literal %20 in
// the name is kept, not turned into a space. None of these paths has to exist.
TEST(DroppedPaths, AreTheLocalPathsInTheDropsOrder) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/z/b.png")),
                  QUrl::fromLocalFile(QStringLiteral("/a/ü %20.png")),
                  QUrl::fromLocalFile(QStringLiteral("/folder"))});
    EXPECT_EQ(droppedPaths(data),
              QStringList({QStringLiteral("/z/b.png"), QStringLiteral("/a/ü %20.png"),
                           QStringLiteral("/folder")}));
}

class DropPathsTest : public ::testing::Test {
protected:
    // Folders one and two, loose files at the top, names starting with ~ or . at both levels, and
    // an empty folder; entries ending in '/' are folders.
    DropPathsTest()
        : m_tree({QStringLiteral("one/a.png"), QStringLiteral("one/b.jpg"),
                  QStringLiteral("one/~c.png"), QStringLiteral("one/.hidden.png"),
                  QStringLiteral("one/sub/s.txt"), QStringLiteral("one/sub/deeper/d.png"),
                  QStringLiteral("one/Sub2/t.png"), QStringLiteral("two/x.png"),
                  QStringLiteral("loose.txt"), QStringLiteral("~loose.png"),
                  QStringLiteral(".loose.png"), QStringLiteral("empty/")}) {}

    QStringList drop(const QStringList& relatives) {
        // inSandbox makes the relative names absolute before the drop, and the result is turned
        // back into relative paths.
        dropPaths(inSandbox(m_tree, relatives), m_list, m_errors);
        return relativeTo(m_tree, m_list.items);
    }

    SandboxDir m_tree;
    VectorFileList m_list;
    RecordingErrorReporter m_errors;
};

// Items are handled in drop order. A folder's files come level by level and sorted
// case-insensitively (sub before Sub2). Every extension is taken, but ~c.png and .hidden.png are
// left out.
TEST_F(DropPathsTest, TwoFoldersAndAFileKeepTheDropOrder) {
    EXPECT_EQ(drop({QStringLiteral("two"), QStringLiteral("loose.txt"), QStringLiteral("one")}),
              QStringList({QStringLiteral("two/x.png"), QStringLiteral("loose.txt"),
                           QStringLiteral("one/a.png"), QStringLiteral("one/b.jpg"),
                           QStringLiteral("one/sub/s.txt"), QStringLiteral("one/Sub2/t.png"),
                           QStringLiteral("one/sub/deeper/d.png")}));
    EXPECT_TRUE(m_errors.reports.empty());
}

// The name rules apply only to files found inside folders. Files dropped directly, even ~ and .
// names and one//b.jpg, are appended as given.
TEST_F(DropPathsTest, DroppedFilesAreAddedAsTheyAreWhateverTheirNames) {
    const QStringList files{QStringLiteral("~loose.png"), QStringLiteral(".loose.png"),
                            QStringLiteral("one//b.jpg")};
    EXPECT_EQ(drop(files), files);
}

// vanished.png does not exist and loose.txt/x goes through a file, so neither can be examined.
// Both are skipped, and two is still expanded.
TEST_F(DropPathsTest, APathThatCannotBeExaminedIsSkippedAndTheRestIsAdded) {
    EXPECT_EQ(drop({QStringLiteral("vanished.png"), QStringLiteral("two"),
                    QStringLiteral("loose.txt/x")}),
              QStringList({QStringLiteral("two/x.png")}));
}

TEST_F(DropPathsTest, AnEmptyFolderAddsNothing) {
    EXPECT_TRUE(drop({QStringLiteral("empty")}).isEmpty());
    EXPECT_TRUE(m_errors.reports.empty());
}

// two/ with a trailing separator yields two/x.png, not two//x.png.
TEST_F(DropPathsTest, AFolderDroppedWithAFinalSeparatorGivesNormalPaths) {
    EXPECT_EQ(drop({QStringLiteral("two/")}), QStringList({QStringLiteral("two/x.png")}));
}

// one/sub/back links back to one, making a loop, and one/sub/deeper/other links to two. The loop
// adds nothing a second time, while the link to two is followed and its file is listed under the
// link's path.
TEST_F(DropPathsTest, ALinkLoopInADroppedFolderAddsEveryFileOnce) {
    makeLink(m_tree, QStringLiteral("one"), QStringLiteral("one/sub/back"));
    makeLink(m_tree, QStringLiteral("two"), QStringLiteral("one/sub/deeper/other"));
    EXPECT_EQ(drop({QStringLiteral("one")}),
              QStringList({QStringLiteral("one/a.png"), QStringLiteral("one/b.jpg"),
                           QStringLiteral("one/sub/s.txt"), QStringLiteral("one/Sub2/t.png"),
                           QStringLiteral("one/sub/deeper/d.png"),
                           QStringLiteral("one/sub/deeper/other/x.png")}));
}

// Uses the dropPaths overload that takes a clock, here a fake one. The probe checks that events
// were handled while 2500 files were appended.
TEST(DropPaths, HandlesTheWindowsEventsWhileAFolderOfManyFilesIsAdded) {
    SandboxDir dir;
    for (int i = 0; i < 2500; ++i)
        dir.add(QStringLiteral("p%1.png").arg(i, 4, 10, QLatin1Char('0')));
    VectorFileList list;
    RecordingErrorReporter errors;
    FakeClock clock;
    EventProbe probe(list);
    dropPaths({dir.path()}, list, errors, clock);
    ASSERT_EQ(list.items.size(), 2500);
    EXPECT_TRUE(probe.handledWhileAppending(2500)) << probe.rounds() << " rounds";
}

// With one/sub closed, s.txt and sub/deeper/d.png are missing, while Sub2 and two are still added
// and no error is reported. The mode is restored before a possible skip.
TEST_F(DropPathsTest, AFolderThatMayNotBeReadIsSkippedAndTheOthersAreAdded) {
    setMode(m_tree, QStringLiteral("one/sub"), 0);
    QStringList added;
    const bool ran = runWithoutAccessOverride(m_tree.file(QStringLiteral("one/sub")), [&] {
        added = drop({QStringLiteral("one"), QStringLiteral("two")});
    });
    setMode(m_tree, QStringLiteral("one/sub"), 0755);
    if (!ran) GTEST_SKIP() << "this system cannot close a folder to the test";
    EXPECT_EQ(added, QStringList({QStringLiteral("one/a.png"), QStringLiteral("one/b.jpg"),
                                  QStringLiteral("one/Sub2/t.png"), QStringLiteral("two/x.png")}));
    EXPECT_TRUE(m_errors.reports.empty());
}

}  // namespace

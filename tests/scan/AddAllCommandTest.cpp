/*
 * Tests the Add All command against a real folder tree. Each run queues one answer for the
 * extension prompt and one for the folder dialog in fake dialogs, calls addAllCommand with fake
 * settings, busy state and file list, and compares the appended paths relative to the sandbox. The
 * cases cover which files match an extension, the breadth-first folder order, the texts and
 * remembered settings of both dialogs, each way of cancelling, unreadable folders, and that a long
 * scan keeps handling events.
 */
#include "ScanTestSupport.h"
#include "app/ErrorTags.h"
#include "app/Helpers.h"
#include "scan/AddAllCommand.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The expected prompt keeps the two carriage returns between its lines, because it is compared
// character for character with what the command shows.
const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");

// Three levels of pictures and other files, with the files the command leaves out.
QStringList pictureTree() {
    // Entries ending in '/' are folders and the rest are files. b/pictures.png/ is a folder whose
    // name ends in .png and is never added. ~lock.png and the writable .hidden.png are left out by
    // name, and README has no extension, so only the star answer takes it.
    return {QStringLiteral("top.png"),         QStringLiteral("Second.PNG"),
            QStringLiteral("notes.txt"),       QStringLiteral("README"),
            QStringLiteral("~lock.png"),       QStringLiteral(".hidden.png"),
            QStringLiteral(".kept.png"),       QStringLiteral("b/b.png"),
            QStringLiteral("b/upper.TXT"),     QStringLiteral("a/a.png"),
            QStringLiteral("a/deep/d.png"),    QStringLiteral("a/deep/d.txt"),
            QStringLiteral("b/deeper/e.png"),  QStringLiteral("a/deep/deepest/f.png"),
            QStringLiteral("b/pictures.png/"), QStringLiteral("empty/")};
}

class AddAllCommandTest : public ::testing::Test {
protected:
    // With mode 0444 .kept.png is read-only. It comes first among the root files in the expected
    // lists because '.' sorts before letters.
    AddAllCommandTest() : m_tree(pictureTree()) {
        // A hidden file that may not be written is added; one that may is not.
        setMode(m_tree, QStringLiteral(".kept.png"), 0444);
    }

    // Answers the prompt and the folder dialog, runs the command, and gives the
    // list relative to the tree.
    QStringList run(const std::optional<QString>& answer, const QString& folder) {
        // A std::nullopt answer stands for a cancelled prompt and an empty folder for a cancelled
        // folder dialog, as the cancel cases show.
        m_services.dialogs.promptAnswers.push_back(answer);
        m_services.dialogs.folderAnswers.push_back(folder);
        addAllCommand(m_services.services, m_list, m_busy);
        // The list holds absolute paths, and relativeTo turns them into sandbox-relative names, so
        // the expectations do not depend on where the sandbox lives.
        return relativeTo(m_tree, m_list.items);
    }

    // Built anew for each test from pictureTree.
    SandboxDir m_tree;
    // Fake dialogs, settings, error reports and application title, handed to the command as its
    // services.
    CommandServices m_services;
    VectorFileList m_list;
    // Records each busy change in changes and keeps the current state in busy.
    FakeBusyState m_busy;
};

struct ExtensionCase {
    const char* desc;
    const char* answer;
    QStringList added;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.desc; }

class AddAllExtensionTest : public AddAllCommandTest,
                            public ::testing::WithParamInterface<ExtensionCase> {};

// Within a folder, files come in case-insensitive name order, and folders are visited level by
// level: the root, then a and b, then a/deep and b/deeper, then a/deep/deepest. The answer is
// stored as Extension even when no file matches.
TEST_P(AddAllExtensionTest, AddsMatchingFilesFolderByFolderBreadthFirst) {
    const ExtensionCase& c = GetParam();
    const QString answer = QString::fromUtf8(c.answer);
    EXPECT_EQ(run(answer, m_tree.path()), c.added);
    EXPECT_EQ(m_services.settings.read(QStringLiteral("Extension"), QString()), answer);
    // Busy is switched on once before the scan and off once after it, also when nothing matches.
    EXPECT_EQ(m_busy.changes, std::vector<bool>({true, false}));
    EXPECT_TRUE(m_services.errors.reports.empty());
}

// The txt case shows that letter case is ignored (upper.TXT). The last case checks that an answer
// containing separators matches no file instead of leading outside the chosen folder.
INSTANTIATE_TEST_SUITE_P(
    Extensions, AddAllExtensionTest,
    ::testing::Values(
        ExtensionCase{
            "png in any letter case; ~ names and writable hidden files left out",
            "png",
            {QStringLiteral(".kept.png"), QStringLiteral("Second.PNG"), QStringLiteral("top.png"),
             QStringLiteral("a/a.png"), QStringLiteral("b/b.png"), QStringLiteral("a/deep/d.png"),
             QStringLiteral("b/deeper/e.png"), QStringLiteral("a/deep/deepest/f.png")}},
        ExtensionCase{"txt only, also in capitals",
                      "txt",
                      {QStringLiteral("notes.txt"), QStringLiteral("b/upper.TXT"),
                       QStringLiteral("a/deep/d.txt")}},
        ExtensionCase{
            "star: every file, also without an extension",
            "*",
            {QStringLiteral(".kept.png"), QStringLiteral("notes.txt"), QStringLiteral("README"),
             QStringLiteral("Second.PNG"), QStringLiteral("top.png"), QStringLiteral("a/a.png"),
             QStringLiteral("b/b.png"), QStringLiteral("b/upper.TXT"),
             QStringLiteral("a/deep/d.png"), QStringLiteral("a/deep/d.txt"),
             QStringLiteral("b/deeper/e.png"), QStringLiteral("a/deep/deepest/f.png")}},
        ExtensionCase{"no file has it", "doc", {}},
        ExtensionCase{"a path in the answer never leaves the folder", "png/../../etc", {}}));

// The stored Extension becomes the prompt's default and the stored LastFolder the dialog's start
// folder. Both are overwritten with this run's answers, and choosing the sub-folder a limits the
// scan to a's subtree.
TEST_F(AddAllCommandTest, AsksWithItsOwnTextsAndRemembersExtensionAndFolder) {
    m_services.settings.save(QStringLiteral("Extension"), QStringLiteral("txt"));
    m_services.settings.save(QStringLiteral("LastFolder"), QStringLiteral("/earlier"));
    run(QStringLiteral("png"), m_tree.file(QStringLiteral("a")));
    ASSERT_EQ(m_services.dialogs.prompts.size(), 1u);
    EXPECT_EQ(m_services.dialogs.prompts[0].prompt, kPrompt);
    EXPECT_EQ(m_services.dialogs.prompts[0].title, m_services.applicationTitle.text());
    EXPECT_EQ(m_services.dialogs.prompts[0].defaultAnswer, QStringLiteral("txt"));
    ASSERT_EQ(m_services.dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(m_services.dialogs.folderRequests[0].title, QStringLiteral("Please select folder:"));
    EXPECT_EQ(m_services.dialogs.folderRequests[0].startFolder, QStringLiteral("/earlier"));
    EXPECT_EQ(m_services.settings.read(QStringLiteral("Extension"), QString()),
              QStringLiteral("png"));
    EXPECT_EQ(m_services.settings.read(QStringLiteral("LastFolder"), QString()),
              m_tree.file(QStringLiteral("a")));
    EXPECT_EQ(relativeTo(m_tree, m_list.items),
              QStringList({QStringLiteral("a/a.png"), QStringLiteral("a/deep/d.png"),
                           QStringLiteral("a/deep/deepest/f.png")}));
}

// The prompt still shows a default when the settings hold no Extension, and that default is png.
TEST_F(AddAllCommandTest, OffersPngWhenNoExtensionWasStored) {
    run(std::nullopt, QString());
    ASSERT_EQ(m_services.dialogs.prompts.size(), 1u);
    EXPECT_EQ(m_services.dialogs.prompts[0].defaultAnswer, QStringLiteral("png"));
}

struct CancelCase {
    const char* desc;
    std::optional<QString> answer;
    bool folderAsked;
    const char* storedExtension;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.desc; }

class AddAllCancelTest : public AddAllCommandTest,
                         public ::testing::WithParamInterface<CancelCase> {};

// Each cancel leaves the list, LastFolder, busy state, messages and errors untouched. Only the
// folder-dialog cancel comes after the new extension has already been saved.
TEST_P(AddAllCancelTest, EndsQuietlyWithoutTouchingListOrFolder) {
    const CancelCase& c = GetParam();
    m_services.settings.save(QStringLiteral("Extension"), QStringLiteral("gif"));
    m_services.settings.save(QStringLiteral("LastFolder"), QStringLiteral("/earlier"));
    m_list.items = {QStringLiteral("/kept.png")};
    run(c.answer, QString());
    EXPECT_EQ(m_list.items, QStringList({QStringLiteral("/kept.png")}));
    EXPECT_EQ(m_services.dialogs.folderRequests.size(), c.folderAsked ? 1u : 0u);
    EXPECT_EQ(m_services.settings.read(QStringLiteral("Extension"), QString()),
              QString::fromUtf8(c.storedExtension));
    EXPECT_EQ(m_services.settings.read(QStringLiteral("LastFolder"), QString()),
              QStringLiteral("/earlier"));
    EXPECT_TRUE(m_busy.changes.empty());
    EXPECT_TRUE(m_services.dialogs.messages.empty());
    EXPECT_TRUE(m_services.errors.reports.empty());
}

// A null answer and an empty text both count as a cancelled prompt, and the command stops before
// the folder dialog.
INSTANTIATE_TEST_SUITE_P(
    Cancels, AddAllCancelTest,
    ::testing::Values(CancelCase{"prompt cancelled", std::nullopt, false, "gif"},
                      CancelCase{"empty answer", QString(), false, "gif"},
                      CancelCase{"folder dialog cancelled keeps the new extension",
                                 QStringLiteral("png"), true, "png"}));

// A folder with no match still switches busy on and off but shows no message.
TEST_F(AddAllCommandTest, FolderWithoutMatchingFilesAddsNothingAndSaysNothing) {
    EXPECT_TRUE(run(QStringLiteral("png"), m_tree.file(QStringLiteral("empty"))).isEmpty());
    EXPECT_TRUE(m_services.dialogs.messages.empty());
    EXPECT_EQ(m_busy.changes, std::vector<bool>({true, false}));
}

// The list is not checked for duplicates, so the same file is appended once per run.
TEST_F(AddAllCommandTest, AddsTheSameFilesAgainWhenTheFolderIsAddedTwice) {
    run(QStringLiteral("png"), m_tree.file(QStringLiteral("b/deeper")));
    run(QStringLiteral("png"), m_tree.file(QStringLiteral("b/deeper")));
    EXPECT_EQ(relativeTo(m_tree, m_list.items),
              QStringList({QStringLiteral("b/deeper/e.png"), QStringLiteral("b/deeper/e.png")}));
}

// The chosen folder contains doubled '/' and ends with one. The added path still comes out with
// single separators, since relativeTo yields plain b/deeper/e.png.
TEST_F(AddAllCommandTest, PathsFromAFolderChosenWithDoubledSeparatorsAreNormalised) {
    const QString doubled = m_tree.path() + QStringLiteral("//b//deeper//");
    EXPECT_EQ(run(QStringLiteral("png"), doubled), QStringList({QStringLiteral("b/deeper/e.png")}));
}

// When busy was already set, it stays set after the scan, and the three files of a's subtree are
// still added.
TEST_F(AddAllCommandTest, ABusyStateSetBeforeTheScanIsKept) {
    m_busy.busy = true;
    run(QStringLiteral("png"), m_tree.file(QStringLiteral("a")));
    EXPECT_TRUE(m_busy.busy);
    EXPECT_EQ(m_list.items.size(), 3);
}

// Mode 0 closes a/deep, so its file and all of a/deep/deepest are missing while the rest of the
// tree is added without an error report.
TEST_F(AddAllCommandTest, AFolderThatMayNotBeReadIsSkippedAndTheScanGoesOn) {
    setMode(m_tree, QStringLiteral("a/deep"), 0);
    QStringList added;
    const bool ran = runWithoutAccessOverride(m_tree.file(QStringLiteral("a/deep")), [&] {
        added = run(QStringLiteral("png"), m_tree.path());
    });
    // The mode is set back before a possible skip, so the tree is readable again on every path out
    // of the test.
    setMode(m_tree, QStringLiteral("a/deep"), 0755);
    // runWithoutAccessOverride gives false when the closed folder could not be tested, and the
    // test is skipped instead of failing.
    if (!ran) GTEST_SKIP() << "this system cannot close a folder to the test";
    EXPECT_EQ(added, QStringList({QStringLiteral(".kept.png"), QStringLiteral("Second.PNG"),
                                  QStringLiteral("top.png"), QStringLiteral("a/a.png"),
                                  QStringLiteral("b/b.png"), QStringLiteral("b/deeper/e.png")}));
    EXPECT_TRUE(m_services.errors.reports.empty());
}

// Zero-padded names p0000 to p2499 fill one flat folder, large enough that the probe can see
// whether events were handled while the list was growing.
TEST(AddAllCommand, HandlesTheWindowsEventsWhileAFolderOfManyFilesIsAdded) {
    SandboxDir dir;
    for (int i = 0; i < 2500; ++i)
        dir.add(QStringLiteral("p%1.png").arg(i, 4, 10, QLatin1Char('0')));
    CommandServices services;
    services.dialogs.promptAnswers.push_back(QStringLiteral("png"));
    services.dialogs.folderAnswers.push_back(dir.path());
    VectorFileList list;
    FakeBusyState busy;
    EventProbe probe(list);
    addAllCommand(services.services, list, busy);
    ASSERT_EQ(list.items.size(), 2500);
    EXPECT_TRUE(probe.handledWhileAppending(2500)) << probe.rounds() << " rounds";
}

}  // namespace

/*
 * Tests GetSubDirectories2016, which takes a list of start folders and extends it in place with
 * their sub-folders, breadth first, each path ending in '/'. The helper walk builds that list from
 * sandbox-relative names and maps the result back, so the empty name stands for the sandbox root.
 * Cases cover ordering, recursion off, several starts, hidden and oddly named folders, link loops,
 * path length, folders that vanish or may not be read, the real root, and starts that are missing
 * or are files. Two predicates, walkEntersFolder and HasUnusualCharacters, are checked on their
 * own at the end.
 */
#include "ScanTestSupport.h"
#include "scan/FolderWalk.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <ostream>

namespace {

// Walks the sandbox's root folder (or the given sandbox folders) and gives the
// collection relative to the sandbox.
QStringList walk(const SandboxDir& dir, RecordingErrorReporter& errors, bool recurse = true,
                 const QStringList& start = {QString()}) {
    // dir.file makes each start name absolute; the default single empty name is the sandbox folder
    // itself.
    QStringList folders;
    for (const QString& relative : start) folders.append(dir.file(relative));
    // The list is both input and output: the starts stay first, and the folders found are appended
    // after them.
    GetSubDirectories2016(folders, recurse, errors);
    return relativeTo(dir, folders);
}

// The walk goes level by level: the root, its four folders, a's three children, B's child, then
// a/a1/a11. Names compare case-insensitively, and _d and [a0] come after the letters, as they
// would if names were compared in upper case. The file a/file.png is never collected.
TEST(FolderWalk, CollectsBreadthFirstOverThreeLevelsInCaseInsensitiveOrder) {
    SandboxDir dir({QStringLiteral("a/a1/a11/x.png"), QStringLiteral("a/a2/"),
                    QStringLiteral("B/b1/"), QStringLiteral("c/"), QStringLiteral("a/file.png"),
                    QStringLiteral("_d/"), QStringLiteral("a/[a0]/")});
    RecordingErrorReporter errors;
    EXPECT_EQ(walk(dir, errors),
              QStringList({QStringLiteral(""), QStringLiteral("a/"), QStringLiteral("B/"),
                           QStringLiteral("c/"), QStringLiteral("_d/"), QStringLiteral("a/a1/"),
                           QStringLiteral("a/a2/"), QStringLiteral("a/[a0]/"),
                           QStringLiteral("B/b1/"), QStringLiteral("a/a1/a11/")}));
    EXPECT_TRUE(errors.reports.empty());
}

// With recurse false, only one level below the start is added.
TEST(FolderWalk, WithoutRecursionAddsTheDirectSubFoldersOnly) {
    SandboxDir dir({QStringLiteral("a/a1/"), QStringLiteral("b/")});
    RecordingErrorReporter errors;
    EXPECT_EQ(walk(dir, errors, false),
              QStringList({QStringLiteral(""), QStringLiteral("a/"), QStringLiteral("b/")}));
}

// The starts keep the given order (z before m), and all of z's children precede m's instead of
// being merged into one sorted level.
TEST(FolderWalk, SeveralStartFoldersKeepTheirOrderAndGroupChildrenByParent) {
    SandboxDir dir({QStringLiteral("z/z1/"), QStringLiteral("z/z2/"), QStringLiteral("m/m1/")});
    RecordingErrorReporter errors;
    EXPECT_EQ(walk(dir, errors, true, {QStringLiteral("z/"), QStringLiteral("m/")}),
              QStringList({QStringLiteral("z/"), QStringLiteral("m/"), QStringLiteral("z/z1/"),
                           QStringLiteral("z/z2/"), QStringLiteral("m/m1/")}));
}

// A leading dot does not stop the walk. Names with '?', a tab or undecodable bytes are neither
// collected nor entered, so what?/inner is missing too.
TEST(FolderWalk, HiddenFoldersAreEnteredButUnusualNamesAreNot) {
    SandboxDir dir({QStringLiteral(".hidden/inner/"), QStringLiteral("what?/inner/"),
                    QStringLiteral("tab\there/"), QStringLiteral("plain/")});
    // A name whose bytes are not valid text.
    ASSERT_EQ(::mkdir((QFile::encodeName(dir.path()) + "/bad\xff").constData(), 0755), 0);
    RecordingErrorReporter errors;
    EXPECT_EQ(walk(dir, errors),
              QStringList({QStringLiteral(""), QStringLiteral(".hidden/"), QStringLiteral("plain/"),
                           QStringLiteral(".hidden/inner/")}));
    EXPECT_TRUE(errors.reports.empty());
}

// Each link points to a folder that is already collected, so none adds an entry: the root via
// a/up, a via a/b/again, z via a/toz, and a/b via a/b2. outside and outside/o1 show that the walk
// still goes on past them.
TEST(FolderWalk, SymbolicLinkLoopsEndAndEveryFolderIsCollectedOnce) {
    SandboxDir dir({QStringLiteral("a/b/"), QStringLiteral("z/"), QStringLiteral("outside/o1/")});
    makeLink(dir, QString(), QStringLiteral("a/up"));                 // back to the start
    makeLink(dir, QStringLiteral("a"), QStringLiteral("a/b/again"));  // back to a parent
    makeLink(dir, QStringLiteral("z"), QStringLiteral("a/toz"));      // to a sibling
    makeLink(dir, QStringLiteral("a/b"), QStringLiteral("a/b2"));     // twin of a child
    RecordingErrorReporter errors;
    EXPECT_EQ(
        walk(dir, errors, true, {QStringLiteral("")}),
        QStringList({QStringLiteral(""), QStringLiteral("a/"), QStringLiteral("outside/"),
                     QStringLiteral("z/"), QStringLiteral("a/b/"), QStringLiteral("outside/o1/")}));
    EXPECT_TRUE(errors.reports.empty());
}

// a is reached again as the root's child but is kept only once, at its place as a start.
TEST(FolderWalk, AStartFolderBelowAnotherIsNotCollectedAgain) {
    SandboxDir dir({QStringLiteral("a/x/")});
    RecordingErrorReporter errors;
    EXPECT_EQ(walk(dir, errors, true, {QStringLiteral(""), QStringLiteral("a/")}),
              QStringList({QStringLiteral(""), QStringLiteral("a/"), QStringLiteral("a/x/")}));
}

struct LengthCase {
    const char* desc;
    int pathLength;  // of the deep folder's path, final "/" included
    bool childCollected;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.desc; }

class FolderWalkLengthTest : public ::testing::TestWithParam<LengthCase> {};

// A folder whose path is too long is still collected from its parent's listing,
// but the walk does not go into it.
TEST_P(FolderWalkLengthTest, FollowsFolderPathsShorterThan260Characters) {
    const LengthCase& c = GetParam();
    SandboxDir dir;
    const QString first = QString(100, QLatin1Char('a'));
    // dir.file(deep) is the sandbox path, '/', 100 a, '/', rest b and '/', so its length is size +
    // 103 + rest. Solving that for pathLength gives rest; the assertion below confirms it.
    const int rest = c.pathLength - int(dir.path().size()) - int(first.size()) - 3;
    ASSERT_GT(rest, 0);
    const QString deep =
        first + QLatin1Char('/') + QString(rest, QLatin1Char('b')) + QLatin1Char('/');
    dir.add(deep + QStringLiteral("child/"));
    ASSERT_EQ(dir.file(deep).size(), c.pathLength);
    RecordingErrorReporter errors;
    // The deep folder is always collected from its parent's listing; only its child depends on the
    // length.
    QStringList expected{QString(), first + QLatin1Char('/'), deep};
    if (c.childCollected) expected.append(deep + QStringLiteral("child/"));
    EXPECT_EQ(walk(dir, errors), expected);
    EXPECT_TRUE(errors.reports.empty());
}

// 259 is the longest folder path the walk still enters.
INSTANTIATE_TEST_SUITE_P(Lengths, FolderWalkLengthTest,
                         ::testing::Values(LengthCase{"259 characters: followed", 259, true},
                                           LengthCase{"260 characters: not followed", 260, false},
                                           LengthCase{"261 characters: not followed", 261, false}));

TEST(FolderWalk, AFolderThatVanishesBeforeItIsListedLeavesTheCollectionQuietly) {
    SandboxDir dir({QStringLiteral("gone/sub/x.png")});
    const QString gone = dir.file(QStringLiteral("gone"));
    // Runs at the walk's first yield, after the folder passed its tests and before
    // its sub-folders are listed.
    QMetaObject::invokeMethod(
        qApp, [gone] { QDir(gone).removeRecursively(); }, Qt::QueuedConnection);
    RecordingErrorReporter errors;
    // Unlike a start that is missing from the beginning, a start that vanishes after passing its
    // tests is removed from the result.
    QStringList folders{gone + QLatin1Char('/')};
    GetSubDirectories2016(folders, true, errors);
    // If the folder still exists, the walk never yielded, and the empty result would prove
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(gone)) << "the walk never yielded to the events";
    EXPECT_TRUE(folders.isEmpty()) << relativeTo(dir, folders).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(errors.reports.empty());
}

// Unlike a path that is too long, a locked folder is not collected at all, and neither is anything
// below it. The mode is restored before a possible skip.
TEST(FolderWalk, AFolderThatMayNotBeReadIsLeftOutQuietlyAndTheWalkGoesOn) {
    SandboxDir dir(
        {QStringLiteral("a/a1/"), QStringLiteral("locked/inner/"), QStringLiteral("z/z1/")});
    setMode(dir, QStringLiteral("locked"), 0);
    RecordingErrorReporter errors;
    QStringList collected;
    const bool ran = runWithoutAccessOverride(dir.file(QStringLiteral("locked")),
                                              [&] { collected = walk(dir, errors); });
    setMode(dir, QStringLiteral("locked"), 0755);
    if (!ran) GTEST_SKIP() << "this system cannot close a folder to the test";
    EXPECT_EQ(collected,
              QStringList({QStringLiteral(""), QStringLiteral("a/"), QStringLiteral("z/"),
                           QStringLiteral("a/a1/"), QStringLiteral("z/z1/")}));
    EXPECT_TRUE(errors.reports.empty());
}

// Walks / one level against the real file system and checks only broad facts: / comes first, one
// of two common folders is present, and every path ends in '/'.
TEST(FolderWalk, TheRootFolderIsWalked) {
    RecordingErrorReporter errors;
    QStringList folders{QStringLiteral("/")};
    GetSubDirectories2016(folders, false, errors);
    EXPECT_EQ(folders.first(), QStringLiteral("/"));
    EXPECT_TRUE(folders.contains(QDir::rootPath() + QStringLiteral("tmp/")) ||
                folders.contains(QStringLiteral("/usr/")));
    for (const QString& folder : folders) EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
}

// A missing start and a file given as a start stay in the list unchanged; nothing is added below
// them and no error is reported.
TEST(FolderWalk, AMissingOrFileStartIsKeptButNotWalked) {
    SandboxDir dir({QStringLiteral("file.png")});
    RecordingErrorReporter errors;
    EXPECT_EQ(walk(dir, errors, true, {QStringLiteral("missing/"), QStringLiteral("file.png/")}),
              QStringList({QStringLiteral("missing/"), QStringLiteral("file.png/")}));
    EXPECT_TRUE(errors.reports.empty());
}

struct EnterCase {
    const char* desc;
    int attributes;
    bool isDriveRoot;
    bool entered;
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.desc; }

class WalkEntersFolderTest : public ::testing::TestWithParam<EnterCase> {};

// Each attribute value is paired with the description naming it. Only hidden system folders, with
// or without the junction, are refused; the read-only variant is entered, and a drive root is
// entered with either value.
TEST_P(WalkEntersFolderTest, SkipsHiddenSystemFoldersExceptDriveRoots) {
    const EnterCase& c = GetParam();
    EXPECT_EQ(walkEntersFolder(c.attributes, c.isDriveRoot), c.entered);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, WalkEntersFolderTest,
    ::testing::Values(EnterCase{"plain folder", 16, false, true},
                      EnterCase{"hidden folder", 18, false, true},
                      EnterCase{"read-only hidden folder", 19, false, true},
                      EnterCase{"linked folder", 1040, false, true},
                      EnterCase{"hidden system folder", 22, false, false},
                      EnterCase{"hidden system junction", 1046, false, false},
                      EnterCase{"hidden system read-only folder is entered", 23, false, true},
                      EnterCase{"drive root that is hidden and system", 22, true, true},
                      EnterCase{"drive root that is a hidden system junction", 1046, true, true}));

struct CharactersCase {
    const char* desc;
    QString text;
    bool unusual;
};

void PrintTo(const CharactersCase& c, std::ostream* os) { *os << c.desc; }

class HasUnusualCharactersTest : public ::testing::TestWithParam<CharactersCase> {};

// The cases mark the edges: 31, 127 and 159 are unusual, as are tab, line feed, '?' and U+FFFD.
// Blank, tilde, 160 and letters beyond ASCII are not.
TEST_P(HasUnusualCharactersTest, FindsControlCodesQuestionMarksAndUndecodableBytes) {
    EXPECT_EQ(HasUnusualCharacters(GetParam().text), GetParam().unusual);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HasUnusualCharactersTest,
    ::testing::Values(CharactersCase{"empty", QString(), false},
                      CharactersCase{"plain name", QStringLiteral("Holiday 2021 (1)"), false},
                      CharactersCase{"letters beyond ASCII", QStringLiteral("Grüße ÆØÅ 日本"),
                                     false},
                      CharactersCase{"blank and tilde are fine", QStringLiteral(" ~"), false},
                      CharactersCase{"code 160 is fine", QString(QChar(160)), false},
                      CharactersCase{"tab", QStringLiteral("a\tb"), true},
                      CharactersCase{"line feed", QStringLiteral("a\nb"), true},
                      CharactersCase{"code 31", QString(QChar(31)), true},
                      CharactersCase{"code 127", QString(QChar(127)), true},
                      CharactersCase{"code 159", QString(QChar(159)), true},
                      CharactersCase{"question mark", QStringLiteral("what?"), true},
                      CharactersCase{"replacement character", QString(QChar(0xFFFD)), true}));

}  // namespace

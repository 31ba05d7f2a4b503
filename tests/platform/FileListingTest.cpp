/*
 * Tests name matching, the regular-file check and the folder listing. matchesNamePattern is
 * checked on bare names, and FileExists on a shared folder with one entry of each kind. ListFiles
 * runs on that kind of folder and on fresh sandboxes, where the expected lists fix the sort order
 * as an upper-case comparison. Folders, pipes and links are given .png names, so the listing has
 * to leave them out by kind, not by name.
 */
#include "platform/FileListing.h"
#include "platform/NamePattern.h"
#include "support/QtPrinters.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct PatternCase {
    const char* desc;
    const char* name;
    const char* pattern;
    bool matches;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.desc; }

class NamePatternTest : public ::testing::TestWithParam<PatternCase> {};

// Only the matcher is exercised here, with no file on disk, so these cases cover the pattern rules
// alone.
TEST_P(NamePatternTest, MatchesLikeTheFolderListing) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(matchesNamePattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
              c.matches);
}

// Rules the table fixes: case is ignored beyond ASCII too, '[' and ']' are ordinary characters,
// '?' takes exactly one character, '*.*' takes every name, a pattern ending in '.' takes only
// names without a dot, and 'abc.*' takes 'abc' itself.
INSTANTIATE_TEST_SUITE_P(
    Patterns, NamePatternTest,
    ::testing::Values(
        PatternCase{"extension in the same case", "a.png", "*.png", true},
        PatternCase{"extension in capitals", "A.PNG", "*.png", true},
        PatternCase{"extension in mixed case", "shot.Png", "*.pNG", true},
        PatternCase{"non-ASCII letters in either case", "Ärger.ÖL", "*.öl", true},
        PatternCase{"a second extension after it", "a.png.txt", "*.png", false},
        PatternCase{"longer extension", "a.pngx", "*.png", false},
        PatternCase{"extension without its dot", "apng", "*.png", false},
        PatternCase{"all files: name without a dot", "README", "*.*", true},
        PatternCase{"all files: hidden name", ".hidden", "*.*", true},
        PatternCase{"all files: several dots", "a.b.c", "*.*", true},
        PatternCase{"star alone", "anything.at.all", "*", true},
        PatternCase{"brackets are plain characters", "[a].png", "*.png", true},
        PatternCase{"brackets in the pattern are plain too", "a.png", "[a].png", false},
        PatternCase{"question mark is one character", "a.png", "*.p?g", true},
        PatternCase{"question mark is not zero characters", "a.pg", "*.p?g", false},
        PatternCase{"star in the middle backtracks", "aXbXc.png", "a*c.png", true},
        PatternCase{"star in the middle needs its tail", "aXbXc.pn", "a*c.png", false},
        PatternCase{"final dot: name without extension", "Makefile", "*.", true},
        PatternCase{"final dot: name with extension", "a.png", "*.", false},
        PatternCase{"final dot-star: name without extension", "abc", "abc.*", true},
        PatternCase{"a separator never matches a name", "x.png", "*.png/../x", false},
        PatternCase{"empty name", "", "*.png", false}));

struct ExistsCase {
    const char* desc;
    const char* relative;
    // Whether FileExists should say true; in this table only regular files and links to them do.
    bool exists;
};

void PrintTo(const ExistsCase& c, std::ostream* os) { *os << c.desc; }

// A folder with one of each kind of entry that a listing can meet.
class FolderOfEntries {
public:
    // folder.png/inner.png makes a folder called folder.png; it, the links and the pipe all end in
    // .png, so a '*.png' listing that lets any of them in shows up at once.
    FolderOfEntries()
        : m_dir({QStringLiteral("b.png"), QStringLiteral("A.PNG"), QStringLiteral("c.txt"),
                 QStringLiteral("Notes"), QStringLiteral(".hidden.png"),
                 QStringLiteral("folder.png/inner.png"), QStringLiteral("~temp.png")}) {
        QFile::link(m_dir.file(QStringLiteral("b.png")), m_dir.file(QStringLiteral("link.png")));
        QFile::link(m_dir.file(QStringLiteral("missing")), m_dir.file(QStringLiteral("dead.png")));
        QFile::link(m_dir.file(QStringLiteral("folder.png")),
                    m_dir.file(QStringLiteral("folderlink.png")));
        // A named pipe with a picture-like name; it must count as no file.
        mkfifo(QFile::encodeName(m_dir.file(QStringLiteral("pipe.png"))).constData(), 0644);
    }
    const SandboxDir& dir() const { return m_dir; }

private:
    SandboxDir m_dir;
};

// Made once for the whole table and removed when the tests end.
const FolderOfEntries& sharedEntries() {
    // The FileExists cases only read this folder, so one copy serves them all.
    static const FolderOfEntries entries;
    return entries;
}

class FileExistsTest : public ::testing::TestWithParam<ExistsCase> {};

TEST_P(FileExistsTest, IsTrueForRegularFilesOnly) {
    const ExistsCase& c = GetParam();
    // Only '/' is absolute in the table; every other path is taken inside the shared folder.
    const QString path = c.relative[0] == '/'
                             ? QString::fromUtf8(c.relative)
                             : sharedEntries().dir().file(QString::fromUtf8(c.relative));
    EXPECT_EQ(FileExists(path), c.exists) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Entries, FileExistsTest,
                         ::testing::Values(ExistsCase{"regular file", "b.png", true},
                                           ExistsCase{"hidden regular file", ".hidden.png", true},
                                           ExistsCase{"link to a file", "link.png", true},
                                           ExistsCase{"folder", "folder.png", false},
                                           ExistsCase{"link to a folder", "folderlink.png", false},
                                           ExistsCase{"link to nothing", "dead.png", false},
                                           ExistsCase{"named pipe", "pipe.png", false},
                                           ExistsCase{"missing file", "nothing.png", false},
                                           ExistsCase{"file below a file", "b.png/x", false},
                                           ExistsCase{"the root folder", "/", false}));

// An empty path names no file, so the answer must be false.
TEST(FileExists, EmptyTextAndEmbeddedNulAreFalse) {
    SandboxDir dir({QStringLiteral("a.png")});
    EXPECT_FALSE(FileExists(QString()));
    // The part before the NUL exists; the whole text must still not count as a file.
    EXPECT_FALSE(FileExists(dir.file(QStringLiteral("a.png")) + QChar(0) + QStringLiteral("x")));
}

// The full expected list of bare file names, in order.
struct ListCase {
    const char* desc;
    const char* pattern;
    QStringList names;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.desc; }

// Each ListFiles case gets its own FolderOfEntries as a fixture member, built for that case alone,
// unlike the shared one.
class ListFilesTest : public ::testing::TestWithParam<ListCase> {
protected:
    FolderOfEntries m_entries;
};

// ListFiles gives bare names, not paths, and must give the same list whether or not the folder
// ends in a separator.
TEST_P(ListFilesTest, GivesMatchingFilesSortedWithoutRegardToCase) {
    const ListCase& c = GetParam();
    const QString pattern = QString::fromUtf8(c.pattern);
    const QString folder = m_entries.dir().path();
    EXPECT_EQ(ListFiles(folder, pattern), c.names);
    EXPECT_EQ(ListFiles(folder + QLatin1Char('/'), pattern), c.names) << "with the final /";
}

// Order is by upper-case form: in '*.*', 'Notes' falls between 'link.png' and '~temp.png' because
// 'NOTES' follows 'LINK.PNG' and '~' comes after every letter; c.txt, a regular file with another
// extension, stays out of '*.png'.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ListFilesTest,
    ::testing::Values(
        ListCase{"png in any case; hidden and linked files in; folders, pipes, dead links out",
                 "*.png",
                 {QStringLiteral(".hidden.png"), QStringLiteral("A.PNG"), QStringLiteral("b.png"),
                  QStringLiteral("link.png"), QStringLiteral("~temp.png")}},
        ListCase{"every file, also names without a dot",
                 "*.*",
                 {QStringLiteral(".hidden.png"), QStringLiteral("A.PNG"), QStringLiteral("b.png"),
                  QStringLiteral("c.txt"), QStringLiteral("link.png"), QStringLiteral("Notes"),
                  QStringLiteral("~temp.png")}},
        ListCase{"txt only", "*.txt", {QStringLiteral("c.txt")}},
        ListCase{"nothing matches", "*.jpg", {}}));

// A missing folder and a path that is a file both yield an empty list instead of an error.
TEST(ListFiles, MissingFolderAndFileGiveNothing) {
    SandboxDir dir({QStringLiteral("a.png")});
    EXPECT_TRUE(ListFiles(dir.file(QStringLiteral("gone")), QStringLiteral("*.*")).isEmpty());
    EXPECT_TRUE(ListFiles(dir.file(QStringLiteral("a.png")), QStringLiteral("*.*")).isEmpty());
}

struct OrderCase {
    const char* desc;
    QStringList created;  // in the order the files are made
    QStringList listed;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.desc; }

class ListingOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Files are created in a different order from the expected one, so the listing cannot pass by
// keeping creation order.
TEST_P(ListingOrderTest, NamesComeInTheOrderOfTheirUpperCaseForms) {
    SandboxDir dir(GetParam().created);
    EXPECT_EQ(ListFiles(dir.path(), QStringLiteral("*.*")), GetParam().listed);
}

// Worked cases: '_u.png' becomes '_U.PNG' and '_' (95) sorts after 'Z' (90); 'az.png' comes before
// 'a_b.png' since 'Z' < '_'; 'é.png' and 'É1.png' both start with 'É' (201, above 'Z'), then '.'
// (46) beats '1' (49). Names sharing an upper-case form come capital first here.
INSTANTIATE_TEST_SUITE_P(
    Names, ListingOrderTest,
    ::testing::Values(
        OrderCase{"names differing only in case keep one order",
                  {QStringLiteral("b.png"), QStringLiteral("a.png"), QStringLiteral("A.png"),
                   QStringLiteral("B.PNG")},
                  {QStringLiteral("A.png"), QStringLiteral("a.png"), QStringLiteral("B.PNG"),
                   QStringLiteral("b.png")}},
        OrderCase{"the signs between Z and a come after the letters",
                  {QStringLiteral("`d.png"), QStringLiteral("_u.png"), QStringLiteral("^c.png"),
                   QStringLiteral("]e.png"), QStringLiteral("\\f.png"), QStringLiteral("[b].png"),
                   QStringLiteral("Z.png"), QStringLiteral("a.png"), QStringLiteral("0.png")},
                  {QStringLiteral("0.png"), QStringLiteral("a.png"), QStringLiteral("Z.png"),
                   QStringLiteral("[b].png"), QStringLiteral("\\f.png"), QStringLiteral("]e.png"),
                   QStringLiteral("^c.png"), QStringLiteral("_u.png"), QStringLiteral("`d.png")}},
        OrderCase{"signs before A stay before the letters, braces and tilde after them",
                  {QStringLiteral("~t.png"), QStringLiteral("{x}.png"), QStringLiteral("b.png"),
                   QStringLiteral("@m.png"), QStringLiteral("-m.png")},
                  {QStringLiteral("-m.png"), QStringLiteral("@m.png"), QStringLiteral("b.png"),
                   QStringLiteral("{x}.png"), QStringLiteral("~t.png")}},
        OrderCase{"inside a name too: an underscore sorts after every letter",
                  {QStringLiteral("a_b.png"), QStringLiteral("az.png"), QStringLiteral("a.png"),
                   QStringLiteral("AB.png")},
                  {QStringLiteral("a.png"), QStringLiteral("AB.png"), QStringLiteral("az.png"),
                   QStringLiteral("a_b.png")}},
        OrderCase{"letters beyond ASCII after Z, in either case",
                  {QStringLiteral("é.png"), QStringLiteral("Z.png"), QStringLiteral("É1.png"),
                   QStringLiteral("e.png")},
                  {QStringLiteral("e.png"), QStringLiteral("Z.png"), QStringLiteral("é.png"),
                   QStringLiteral("É1.png")}}));

// The bad name is made from raw bytes through ::open, not through QFile, so the name holds the
// byte exactly as written; the listing must skip it and still give good.png.
TEST(ListFiles, NameThatIsNotValidTextIsLeftOut) {
    SandboxDir dir({QStringLiteral("good.png")});
    const QByteArray bad = QFile::encodeName(dir.path()) + "/bad\xff.png";
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(ListFiles(dir.path(), QStringLiteral("*.png")),
              QStringList({QStringLiteral("good.png")}));
}

}  // namespace

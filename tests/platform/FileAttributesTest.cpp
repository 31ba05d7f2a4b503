/*
 * Checks fileAttributes against a table of real entries. A single sandbox holds plain and locked
 * files, hidden files, folders, links and a named pipe, and it is built once for the whole table.
 * Each case resolves its path inside that sandbox unless the path is empty or absolute. The
 * returned value must equal the expected one, and entries that cannot be reached must give no
 * value.
 */
#include "platform/FileAttributes.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>
#include <ostream>

#include <sys/stat.h>

namespace {

struct AttributeCase {
    const char* desc;
    const char* relative;  // inside the sandbox; an absolute or empty path is used as it is
    // Left empty for the missing entry, the entry below a file and the empty path; every other
    // case expects a number.
    std::optional<int> attributes;
};

// Lets gtest name each case by its description in test output instead of dumping the struct's
// bytes.
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.desc; }

void setMode(const SandboxDir& dir, const char* relative, mode_t mode) {
    ::chmod(QFile::encodeName(dir.file(QString::fromUtf8(relative))).constData(), mode);
}

// Makes `name` a symbolic link to `target`; the target need not exist, which is how the dead links
// are made.
void link(const SandboxDir& dir, const char* target, const char* name) {
    QFile::link(dir.file(QString::fromUtf8(target)), dir.file(QString::fromUtf8(name)));
}

// Real files of every kind the rules tell apart.
struct EntriesOfEveryKind {
    SandboxDir dir{{QStringLiteral("plain.png"), QStringLiteral("locked.png"),
                    QStringLiteral(".hidden.png"), QStringLiteral(".locked.png"),
                    QStringLiteral("folder/"), QStringLiteral(".folder/"),
                    QStringLiteral("lockedfolder/")}};
    // Modes and links are applied after the sandbox member exists; 0444 leaves a file readable but
    // writable by nobody, and 0555 does the same for a folder.
    EntriesOfEveryKind() {
        setMode(dir, "locked.png", 0444);
        setMode(dir, ".locked.png", 0444);
        setMode(dir, "lockedfolder", 0555);
        link(dir, "plain.png", "filelink");
        link(dir, "folder", "folderlink");
        link(dir, "nothing", "deadlink");
        link(dir, "nothing", ".deadlink");
        link(dir, "locked.png", ".lockedlink");
        mkfifo(QFile::encodeName(dir.file(QStringLiteral("pipe"))).constData(), 0644);
    }
    // The destructor body runs before the sandbox member is destroyed, so the folder has its write
    // permission back when the sandbox goes.
    ~EntriesOfEveryKind() { setMode(dir, "lockedfolder", 0755); }
};

// Made once for the whole table and removed when the tests end.
const SandboxDir& entries() {
    // A function-local static: built on the first call, shared by every case after that, and
    // destroyed at program exit.
    static const EntriesOfEveryKind made;
    return made.dir;
}

class FileAttributesTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(FileAttributesTest, GivesTheValueOfTheEntry) {
    const AttributeCase& c = GetParam();
    const QString relative = QString::fromUtf8(c.relative);
    // Without this check, '/' and the empty path would be joined onto the sandbox folder and would
    // name something else.
    const bool asGiven = relative.isEmpty() || relative.startsWith(QLatin1Char('/'));
    const QString path = asGiven ? relative : entries().file(relative);
    EXPECT_EQ(fileAttributes(path), c.attributes) << path.toStdString();
}

// A link's expected value is 1024 added to its target's: filelink gives 1024 + 32 = 1056, and
// .lockedlink takes 33 from locked.png plus 2 for its own dot name, as .deadlink (1026) against
// deadlink (1024) shows, giving 1059.
INSTANTIATE_TEST_SUITE_P(
    Entries, FileAttributesTest,
    ::testing::Values(AttributeCase{"regular file: archive", "plain.png", 32},
                      AttributeCase{"owner cannot write: read-only even for root", "locked.png",
                                    33},
                      AttributeCase{"dot name: hidden", ".hidden.png", 34},
                      AttributeCase{"hidden and read-only", ".locked.png", 35},
                      AttributeCase{"folder", "folder", 16},
                      AttributeCase{"folder named with a final separator", "folder/", 16},
                      AttributeCase{"hidden folder", ".folder", 18},
                      AttributeCase{"hidden folder with a final separator", ".folder//", 18},
                      AttributeCase{"folder without write permission", "lockedfolder", 17},
                      AttributeCase{"dot entry names its folder, not hidden", "folder/.", 16},
                      AttributeCase{"link to a file", "filelink", 1056},
                      AttributeCase{"link to a folder", "folderlink", 1040},
                      AttributeCase{"link to nothing", "deadlink", 1024},
                      AttributeCase{"hidden link to nothing", ".deadlink", 1026},
                      AttributeCase{"hidden link to a read-only file", ".lockedlink", 1059},
                      AttributeCase{"named pipe: none of file or folder", "pipe", 0},
                      AttributeCase{"the root folder", "/", 16},
                      AttributeCase{"missing entry", "missing", std::nullopt},
                      AttributeCase{"entry below a file", "plain.png/x", std::nullopt},
                      AttributeCase{"empty path", "", std::nullopt}));

}  // namespace

/*
 * Checks the entry probes and open checks on a sandbox holding a file, a folder, a named pipe and
 * links to each kind. probeEntry follows links, while probeEntryItself reports the link itself.
 * Both give Missing for an empty path or for one cut short by a NUL.
 */
#include "platform/FileProbe.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace {

// A sandbox with an entry of every kind the probes tell apart.
struct EntriesOfEveryKind {
    SandboxDir dir{{QStringLiteral("file.png"), QStringLiteral("folder/")}};
    // toPipe and broken let the table tell a followed link's target apart from the link itself;
    // broken points at a name that is never made.
    EntriesOfEveryKind() {
        ::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600);
        QFile::link(path("folder"), path("toFolder"));
        QFile::link(path("pipe"), path("toPipe"));
        QFile::link(path("gone"), path("broken"));
    }
    QString path(const char* name) const { return dir.file(QString::fromLatin1(name)); }
};

TEST(FileProbe, TellsEveryKindApartFollowingLinksOrNot) {
    const EntriesOfEveryKind entries;
    const struct {
        QString path;
        EntryKind followed;
        EntryKind itself;
    } cases[] = {
        {entries.path("file.png"), EntryKind::RegularFile, EntryKind::RegularFile},
        {entries.path("folder"), EntryKind::Folder, EntryKind::Folder},
        {entries.path("pipe"), EntryKind::NamedPipe, EntryKind::NamedPipe},
        {entries.path("toFolder"), EntryKind::Folder, EntryKind::Link},
        {entries.path("toPipe"), EntryKind::NamedPipe, EntryKind::Link},
        {entries.path("broken"), EntryKind::Missing, EntryKind::Link},
        {entries.path("missing"), EntryKind::Missing, EntryKind::Missing},
        {QStringLiteral("/dev/null"), EntryKind::Device, EntryKind::Device},
        {QString(), EntryKind::Missing, EntryKind::Missing},
        // A NUL would cut the path short at "file.png": such a path names nothing.
        {entries.path("file.png") + QChar(0) + QStringLiteral("x"), EntryKind::Missing,
         EntryKind::Missing},
    };
    for (const auto& c : cases) {
        const EntryProbe followed = probeEntry(c.path);
        const EntryProbe itself = probeEntryItself(c.path);
        EXPECT_EQ(followed.kind, c.followed) << c.path.toStdString();
        EXPECT_EQ(itself.kind, c.itself) << c.path.toStdString();
        // The followed probe carries an error code exactly when it finds nothing, and none
        // otherwise.
        EXPECT_EQ(followed.error != 0, c.followed == EntryKind::Missing) << c.path.toStdString();
    }
    // A path that goes through a file fails with ENOTDIR, not ENOENT, so the error tells the two
    // cases apart.
    EXPECT_EQ(probeEntry(entries.path("file.png/x")).error, ENOTDIR);
}

TEST(FileProbe, OpeningANamedPipeNeitherWaitsNorFailsAndAMissingFileNamesItsError) {
    const EntriesOfEveryKind entries;
    // Opening for reading without a writer would wait forever if it waited.
    EXPECT_EQ(openingError(entries.path("pipe"), OpenAccess::Read), 0);
    // openingError gives 0 on success and the errno of the failed open otherwise; opening a folder
    // for writing gives EISDIR.
    EXPECT_EQ(openingError(entries.path("file.png"), OpenAccess::ReadWrite), 0);
    EXPECT_EQ(openingError(entries.path("missing"), OpenAccess::Read), ENOENT);
    EXPECT_EQ(openingError(entries.path("folder"), OpenAccess::ReadWrite), EISDIR);
    // folderWriteError gives 0 for a folder the test can write to and ENOENT for one that does not
    // exist.
    EXPECT_EQ(folderWriteError(entries.path("folder")), 0);
    EXPECT_EQ(folderWriteError(entries.path("missing")), ENOENT);
    EXPECT_FALSE(systemErrorText(ENOENT).isEmpty());
}

}  // namespace

/*
 * Examines paths with stat, lstat, open and access, and turns the results into an entry kind or an
 * error number. Every entry point converts the path through nativePath first.
 */
#include "platform/FileProbe.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path as the system takes it; empty for a path that names nothing.
QByteArray nativePath(const QString& path) {
    // An empty path, or one containing a NUL, gives ENOENT without the system being asked.
    if (path.isEmpty() || path.contains(QChar(0))) return {};
    return QFile::encodeName(path);
}

EntryKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::RegularFile;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISFIFO(mode)) return EntryKind::NamedPipe;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryKind::Device;
    if (S_ISSOCK(mode)) return EntryKind::Socket;
    // A Link kind is only possible from lstat, since stat follows the link.
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

EntryProbe probe(const QString& path, bool followLink) {
    const QByteArray native = nativePath(path);
    if (native.isEmpty()) return {EntryKind::Missing, ENOENT};
    struct stat info {};
    const int result =
        followLink ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
    // The kind is Missing for any failure, not only for ENOENT; error tells them apart, e.g.
    // EACCES.
    if (result != 0) return {EntryKind::Missing, errno};
    return {kindOf(info.st_mode), 0};
}

}  // namespace

EntryProbe probeEntry(const QString& path) { return probe(path, true); }

EntryProbe probeEntryItself(const QString& path) { return probe(path, false); }

int openingError(const QString& path, OpenAccess access) {
    const QByteArray native = nativePath(path);
    if (native.isEmpty()) return ENOENT;
    const int flags = access == OpenAccess::Read ? O_RDONLY : O_RDWR;
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer or on a slow device, and the
    // descriptor is closed at once.
    const int fd = ::open(native.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int folderWriteError(const QString& folder) {
    const QByteArray native = nativePath(folder);
    if (native.isEmpty()) return ENOENT;
    // Making and removing entries in a folder needs both write and search permission, hence W_OK
    // together with X_OK.
    return ::access(native.constData(), W_OK | X_OK) == 0 ? 0 : errno;
}

QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

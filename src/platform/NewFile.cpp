#include "platform/NewFile.h"

#include "platform/FileDescriptor.h"
#include "platform/FileProbe.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kUserData = 0600;
constexpr mode_t kUserProgram = 0700;

FileFailure failure(const char* action, const QString& path, const QString& reason) {
    return {QString::fromLatin1(action), path, reason};
}

// The path as the system takes it; a NUL would cut it short, so such a path
// names nothing.
QByteArray nativePath(const QString& path) {
    return path.contains(QChar(0)) ? QByteArray() : QFile::encodeName(path);
}

// Why a file of this kind is not read; empty for a regular file.
QString notRegularReason(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode)) return QStringLiteral("it is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

// Opens an existing regular file for reading. What the path is, is looked at
// before it is opened, so a named pipe or a device is refused instead of
// blocking (or acting on a device); the open itself cannot block either, and the
// file opened is checked again.
std::optional<FileFailure> openRegularFile(const QString& path, FileDescriptor& file) {
    const QByteArray native = nativePath(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return failure("Cannot read", path, systemErrorText(errno));
    if (const QString reason = notRegularReason(info.st_mode); !reason.isEmpty())
        return failure("Cannot read", path, reason);
    file = FileDescriptor(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) return failure("Cannot read", path, systemErrorText(errno));
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        file.close();
        return failure(
            "Cannot read", path,
            S_ISREG(info.st_mode) ? systemErrorText(error) : notRegularReason(info.st_mode));
    }
    return std::nullopt;
}

// Removes whatever is at the path (a link itself, never what it points to) and
// creates a new, empty file there with `mode`, following no link.
std::optional<FileFailure> createFresh(const QByteArray& native, const QString& path, mode_t mode,
                                       FileDescriptor& file) {
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return failure("Cannot replace", path, systemErrorText(errno));
    file = FileDescriptor(
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.isOpen()) return failure("Cannot write", path, systemErrorText(errno));
    return std::nullopt;
}

// Writes all of `data`; 0, or the error number of the write that failed.
int writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

}  // namespace

std::optional<FileFailure> writeNewFile(const QString& path, QByteArrayView bytes,
                                        NewFileAccess access) {
    const QByteArray native = nativePath(path);
    const mode_t mode = access == NewFileAccess::UserProgram ? kUserProgram : kUserData;
    FileDescriptor file;
    if (auto failed = createFresh(native, path, mode, file)) return failed;
    int error = writeAll(file.get(), bytes.data(), bytes.size());
    // The mask of permissions may have taken bits off a program's mode.
    if (error == 0 && access == NewFileAccess::UserProgram && ::fchmod(file.get(), mode) != 0)
        error = errno;
    if (const int closeError = file.close(); error == 0) error = closeError;
    if (error == 0) return std::nullopt;
    ::unlink(native.constData());
    return failure("Cannot write", path, systemErrorText(error));
}

std::optional<FileFailure> readingFailure(const QString& path) {
    FileDescriptor file;
    return openRegularFile(path, file);
}

std::optional<FileFailure> copyToNewFile(const QString& source, const QString& target,
                                         const std::function<void()>& betweenPieces) {
    FileDescriptor in;
    if (auto failed = openRegularFile(source, in)) return failed;
    const QByteArray native = nativePath(target);
    FileDescriptor out;
    if (auto failed = createFresh(native, target, kUserData, out)) return failed;
    char buffer[1 << 16];
    int readError = 0;
    int writeError = 0;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            readError = errno;
            break;
        }
        if (got == 0) break;
        writeError = writeAll(out.get(), buffer, got);
        if (writeError != 0) break;
        if (betweenPieces) betweenPieces();
    }
    in.close();
    if (const int closeError = out.close(); writeError == 0) writeError = closeError;
    if (readError == 0 && writeError == 0) return std::nullopt;
    ::unlink(native.constData());
    if (readError != 0) return failure("Cannot read", source, systemErrorText(readError));
    return failure("Cannot write", target, systemErrorText(writeError));
}

#include "join/JoinFiles.h"

#include "app/ErrorReport.h"
#include "join/EventWait.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kPauseWakeMs = 10;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason) {
    throw StepFailure(QStringLiteral("%1 \"%2\": %3").arg(what, path, reason));
}

// Why a file of this kind is not read as a picture; empty for a regular file.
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
// blocking the window (or acting on a device); the open itself cannot block
// either, and the file opened is checked again.
int openRegularFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (stat(native.constData(), &info) != 0)
        fail(QStringLiteral("Cannot read"), path, systemError(errno));
    if (const QString reason = notRegularReason(info.st_mode); !reason.isEmpty())
        fail(QStringLiteral("Cannot read"), path, reason);
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fail(QStringLiteral("Cannot read"), path, systemError(errno));
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        close(fd);
        fail(QStringLiteral("Cannot read"), path,
             S_ISREG(info.st_mode) ? systemError(error) : notRegularReason(info.st_mode));
    }
    return fd;
}

// Removes whatever is at `path` (a link itself, never what it points to) and
// creates a new, empty file there with `mode`, following no link: a link or any
// other file planted under the name in the meantime makes the creation fail
// instead of being written through.
int createFresh(const QByteArray& native, const QString& path, mode_t mode) {
    if (unlink(native.constData()) != 0 && errno != ENOENT)
        fail(QStringLiteral("Cannot replace"), path, systemError(errno));
    const int fd =
        open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) fail(QStringLiteral("Cannot write"), path, systemError(errno));
    return fd;
}

// Writes all of `data`; 0, or the error number of the write that failed.
int writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(size));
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

void RemoveFile(const QString& path) {
    yieldToEvents();
    if (QFile::remove(path)) return;
    // The forced second try: a file without write permission goes too.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    QFile::remove(path);
}

void WriteTextFile(const QString& text, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = createFresh(native, path, 0600);
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
    int error = writeAll(fd, bytes.constData(), bytes.size());
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        unlink(native.constData());
        fail(QStringLiteral("Cannot write"), path, systemError(error));
    }
}

void writeToolFresh(QByteArrayView bytes, const QString& path) {
    yieldToEvents();
    const QByteArray native = QFile::encodeName(path);
    const int fd = createFresh(native, path, 0700);
    int error = writeAll(fd, bytes.data(), bytes.size());
    if (error == 0 && fchmod(fd, 0700) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        unlink(native.constData());
        fail(QStringLiteral("Cannot write"), path, systemError(error));
    }
}

void copyReplacing(const QString& source, const QString& target) {
    // The source is open before the target is replaced, so a copy onto itself
    // (or onto another name of the same file) still reads the whole picture.
    const int in = openRegularFile(source);
    const QByteArray native = QFile::encodeName(target);
    int out = -1;
    try {
        out = createFresh(native, target, 0600);
    } catch (...) {
        close(in);
        throw;
    }
    char buffer[1 << 16];
    int readError = 0;
    int writeError = 0;
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            readError = errno;
            break;
        }
        if (got == 0) break;
        writeError = writeAll(out, buffer, got);
        if (writeError != 0) break;
    }
    close(in);
    if (close(out) != 0 && writeError == 0) writeError = errno;
    if (readError != 0 || writeError != 0) {
        unlink(native.constData());
        if (readError != 0) fail(QStringLiteral("Cannot read"), source, systemError(readError));
        fail(QStringLiteral("Cannot write"), target, systemError(writeError));
    }
}

void PauseSeconds(Clock& clock, int seconds) {
    const std::int64_t end = clock.nowMs() + static_cast<std::int64_t>(seconds) * 1000;
    handleEventsUntil([&] { return clock.nowMs() >= end; }, kPauseWakeMs);
}

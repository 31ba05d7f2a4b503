#include "join/JoinFiles.h"

#include "app/ErrorReport.h"
#include "join/EventWait.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPauseWakeMs = 10;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason) {
    throw StepFailure(QStringLiteral("%1 \"%2\": %3").arg(what, path, reason));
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(QStringLiteral("Cannot write"), path, file.errorString());
    file.write((text + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit()) fail(QStringLiteral("Cannot write"), path, file.errorString());
}

void writeToolFresh(QByteArrayView bytes, const QString& path) {
    yieldToEvents();
    const QByteArray native = QFile::encodeName(path);
    if (unlink(native.constData()) != 0 && errno != ENOENT)
        fail(QStringLiteral("Cannot replace"), path, systemError(errno));
    const int fd = open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0700);
    if (fd < 0) fail(QStringLiteral("Cannot write"), path, systemError(errno));
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    int error = 0;
    while (left > 0 && error == 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        data += written;
        left -= written;
    }
    if (error == 0 && fchmod(fd, 0700) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        unlink(native.constData());
        fail(QStringLiteral("Cannot write"), path, systemError(error));
    }
}

void copyReplacing(const QString& source, const QString& target) {
    const QFileInfo sourceInfo(source);
    // Copying a file onto itself would empty it first.
    if (sourceInfo.exists() && sourceInfo.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot read"), source, in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) fail(QStringLiteral("Cannot write"), target, out.errorString());
    char buffer[1 << 16];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) fail(QStringLiteral("Cannot read"), source, in.errorString());
        if (got == 0) break;
        if (out.write(buffer, got) != got) break;  // commit() gives the reason
    }
    if (!out.commit()) fail(QStringLiteral("Cannot write"), target, out.errorString());
}

void PauseSeconds(Clock& clock, int seconds) {
    const std::int64_t end = clock.nowMs() + static_cast<std::int64_t>(seconds) * 1000;
    handleEventsUntil([&] { return clock.nowMs() >= end; }, kPauseWakeMs);
}

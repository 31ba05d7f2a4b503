#include "join/JoinFiles.h"

#include "app/ErrorReport.h"
#include "join/EventWait.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/NewFile.h"

#include <QFile>

#include <sys/stat.h>

namespace {

constexpr int kPauseWakeMs = 10;

void throwIfFailed(const std::optional<FileFailure>& failure) {
    if (!failure) return;
    throw StepFailure(
        QStringLiteral("%1 \"%2\": %3").arg(failure->action, failure->path, failure->reason));
}

}  // namespace

void RemoveFile(const QString& path) {
    yieldToEvents();
    if (QFile::remove(path)) return;
    // The forced second try: a file without write permission goes too. Only a
    // regular file itself is made writable: a change of mode would follow a link
    // to whatever it points to, and a folder under the name is not ours to open up.
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    QFile::remove(path);
}

void WriteTextFile(const QString& text, const QString& path) {
    throwIfFailed(
        writeNewFile(path, (text + QStringLiteral("\r\n")).toUtf8(), NewFileAccess::UserData));
}

void writeToolFresh(QByteArrayView bytes, const QString& path) {
    yieldToEvents();
    throwIfFailed(writeNewFile(path, bytes, NewFileAccess::UserProgram));
}

void copyReplacing(const QString& source, const QString& target) {
    // A large input (any file may be listed) takes seconds to copy: the window
    // handles its events meanwhile.
    EventPacer pacer;
    throwIfFailed(copyToNewFile(source, target, [&pacer] { pacer.pace(); }));
}

void requireReadableFile(const QString& path) { throwIfFailed(readingFailure(path)); }

void PauseSeconds(Clock& clock, int seconds) {
    const std::int64_t end = clock.nowMs() + static_cast<std::int64_t>(seconds) * 1000;
    handleEventsUntil([&] { return clock.nowMs() >= end; }, kPauseWakeMs);
}

#include "join/RunAndWait.h"

#include "join/EventWait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int kPollMs = 100;

// Why `program` could not be started, as an error number.
int startErrorNumber(const QString& program) {
    const QString resolved = program.contains(QLatin1Char('/'))
                                 ? program
                                 : QStandardPaths::findExecutable(program);
    if (resolved.isEmpty() || !QFileInfo::exists(resolved)) return kRunErrorFileNotFound;
    return kRunErrorPermissionDenied;
}

}  // namespace

int effectiveWindowStyle(int windowStyle) {
    return windowStyle < 0 || windowStyle > 6 ? 6 : windowStyle;
}

int RunAndWait(const QString& program, const QStringList& arguments, int windowStyle) {
    static_cast<void>(effectiveWindowStyle(windowStyle));

    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    // The tools talk only through the files they write; their messages go where
    // ours go, and they read nothing from us.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(-1)) return kRunErrorBase + startErrorNumber(program);

    if (QCoreApplication::instance() == nullptr) {
        child.waitForFinished(-1);
    } else {
        // The child's end arrives as an event, so the wait returns as soon as it
        // comes; the poll looks again at least every 100 ms.
        handleEventsUntil([&] { return child.state() == QProcess::NotRunning; }, kPollMs);
    }
    if (child.exitStatus() == QProcess::CrashExit) return -1;
    return child.exitCode();
}

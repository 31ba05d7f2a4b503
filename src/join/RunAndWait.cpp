#include "join/RunAndWait.h"

#include "join/EventWait.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int kPollMs = 100;
// How long one look at a stopping child waits before the clock is read again.
constexpr int kStopSliceMs = 20;
// How long a child that was ended (SIGKILL) may take to be gone.
constexpr int kKilledWaitMs = 1000;

// The child being waited for at this moment. There is one user-interface thread,
// and only a join runs children, one at a time.
QProcess* g_waitedChild = nullptr;

// Names the child being waited for while it lives.
class WaitedChild {
public:
    explicit WaitedChild(QProcess& child) : m_previous(g_waitedChild) { g_waitedChild = &child; }
    ~WaitedChild() { g_waitedChild = m_previous; }
    WaitedChild(const WaitedChild&) = delete;
    WaitedChild& operator=(const WaitedChild&) = delete;

private:
    QProcess* m_previous;
};

// Why `program` could not be started, as an error number.
int startErrorNumber(const QString& program) {
    const QString resolved =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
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

    const WaitedChild waited(child);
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

void stopWaitedChild(Clock& clock, int graceMs) {
    QProcess* child = g_waitedChild;
    if (child == nullptr || child->state() == QProcess::NotRunning) return;
    child->terminate();
    const std::int64_t end = clock.nowMs() + graceMs;
    while (child->state() != QProcess::NotRunning && clock.nowMs() < end)
        child->waitForFinished(kStopSliceMs);
    if (child->state() == QProcess::NotRunning) return;
    child->kill();
    child->waitForFinished(kKilledWaitMs);
}

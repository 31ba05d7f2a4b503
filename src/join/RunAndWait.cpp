#include "join/RunAndWait.h"

#include "join/EventWait.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int kPollMs = 100;
// How long one look at a stopping child waits before the clock is read again.
constexpr int kStopSliceMs = 20;
// How long a child that was ended (SIGKILL) may take to be gone.
constexpr int kKilledWaitMs = 1000;
// How much of what a child says on its error channel is kept.
constexpr qsizetype kKeptErrorBytes = 4096;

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
    return runChild(program, arguments).exitCode;
}

ChildRun runChild(const QString& program, const QStringList& arguments) {
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    // The tools talk through the files they write and, when they fail, one line on
    // their error channel, which is kept (and passed on to ours); their output goes
    // where ours goes, and they read nothing from us.
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    child.setStandardInputFile(QProcess::nullDevice());
    QByteArray said;
    const auto keepWhatItSays = [&] {
        const QByteArray piece = child.readAllStandardError();
        if (piece.isEmpty()) return;
        std::fwrite(piece.constData(), 1, static_cast<std::size_t>(piece.size()), stderr);
        said += piece;
        if (said.size() > kKeptErrorBytes) said.remove(0, said.size() - kKeptErrorBytes);
    };
    QObject::connect(&child, &QProcess::readyReadStandardError, &child, keepWhatItSays);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(-1)) return {kRunErrorBase + startErrorNumber(program), {}};

    const WaitedChild waited(child);
    if (QCoreApplication::instance() == nullptr) {
        child.waitForFinished(-1);
    } else {
        // The child's end arrives as an event, so the wait returns as soon as it
        // comes; the poll looks again at least every 100 ms.
        handleEventsUntil([&] { return child.state() == QProcess::NotRunning; }, kPollMs);
    }
    keepWhatItSays();
    while (said.endsWith('\n') || said.endsWith('\r')) said.chop(1);
    const int exitCode = child.exitStatus() == QProcess::CrashExit ? -1 : child.exitCode();
    return {exitCode, QString::fromUtf8(said)};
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

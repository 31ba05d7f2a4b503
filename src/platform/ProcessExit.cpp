#include "platform/ProcessExit.h"

#include <QDir>
#include <QFile>

#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

namespace {

// The parent process id in /proc/<pid>/stat: "pid (name) state ppid ...". The
// name may hold blanks and brackets, so the fields are read after the last ")".
pid_t parentOf(const QString& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0) return -1;
    const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
    if (fields.size() < 2) return -1;
    bool ok = false;
    const long parent = fields.at(1).toLong(&ok);
    return ok ? static_cast<pid_t>(parent) : -1;
}

void endChildProcesses() {
    const pid_t self = getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const long pid = entry.toLong(&isPid);
        if (!isPid || pid <= 0) continue;
        if (parentOf(entry) == self) kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

}  // namespace

void endProcessAtOnce() {
    endChildProcesses();
    std::_Exit(0);
}

void endProcessBySignal(int signal) {
    endChildProcesses();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);  // not reached: the signal ends the process
}

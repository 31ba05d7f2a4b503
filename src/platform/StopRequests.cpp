/*
 * Routes SIGINT, SIGTERM and SIGHUP through a non-blocking pipe: the handler writes the signal
 * number, a QSocketNotifier on the read end wakes the event loop, and takeRequests hands each
 * number to onStop. The write end lives in a global, so only one instance is active at a time; the
 * destructor puts back the handlers it replaced.
 */
#include "platform/StopRequests.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace {

// Where the signal handler notes a request: the write end of a pipe whose read end
// the event loop watches. Writing one byte is all a handler may safely do.
int g_requestPipe = -1;

void noteStopRequest(int signal) {
    // The handler's write may change errno under the interrupted code, so errno is put back.
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_requestPipe, &number, 1);
    errno = savedErrno;
}

}  // namespace

StopRequests::StopRequests(std::function<void(int)> onStop) : m_onStop(std::move(onStop)) {
    int ends[2];
    // While another instance is active, or when the pipe cannot be made, this one stays inactive,
    // with no notifier and no handlers.
    if (g_requestPipe >= 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_readEnd = FileDescriptor(ends[0]);
    m_writeEnd = FileDescriptor(ends[1]);
    g_requestPipe = m_writeEnd.get();
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd.get(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { takeRequests(); });

    struct sigaction action {};
    action.sa_handler = noteStopRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (sigaction(kSignals[i], nullptr, &m_previous[i]) != 0) continue;
        if (m_previous[i].sa_handler == SIG_IGN) continue;
        m_taken[i] = sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

StopRequests::~StopRequests() {
    if (!active()) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (m_taken[i]) sigaction(kSignals[i], &m_previous[i], nullptr);
    m_notifier.reset();
    g_requestPipe = -1;
}

// Drains every byte queued since the last wake; the non-blocking read ends the loop once the pipe
// is empty.
void StopRequests::takeRequests() {
    unsigned char number = 0;
    while (::read(m_readEnd.get(), &number, 1) == 1) m_onStop(number);
}

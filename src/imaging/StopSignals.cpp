#include "imaging/StopSignals.h"

#include "imaging/PartialFiles.h"

#include <csignal>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

[[noreturn]] void stopWith(int signal) {
    PartialFiles::instance().removeAllAndHold();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    _exit(128 + signal);  // not reached: the signal ends the process
}

}  // namespace

bool removePartialFilesWhenStopped() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // An ignored signal (nohup, a background job) stays ignored.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&stops, signal);
    }
    if (sigisemptyset(&stops)) return true;
    // Blocked here, and so in every thread started later: only the waiting thread
    // takes them.
    if (pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0) return false;
    try {
        std::thread([stops] {
            int signal = 0;
            while (sigwait(&stops, &signal) != 0) {
            }
            stopWith(signal);
        }).detach();
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
        return false;
    }
    return true;
}

void failWritesPastTheFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

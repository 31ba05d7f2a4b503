#pragma once

#include "platform/FileDescriptor.h"

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// A request from outside to stop the program (SIGTERM from a logout or `kill`, SIGINT
// from Ctrl+C in its terminal, SIGHUP when its terminal goes) reaches `onStop` on the
// user-interface thread, from the event loop, with the signal's number, instead of
// ending the process on the spot: the window can then stop a join under way and
// clear up, as when it is closed. A signal the program was started ignoring (nohup,
// a background job) stays ignored. One at a time; the earlier handling of the
// signals comes back when it goes.
class StopRequests {
public:
    explicit StopRequests(std::function<void(int)> onStop);
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // False when the requests could not be set up; the signals then act as before.
    bool active() const { return m_notifier != nullptr; }

private:
    void takeRequests();

    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

    std::function<void(int)> m_onStop;
    FileDescriptor m_readEnd;
    FileDescriptor m_writeEnd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[std::size(kSignals)]{};
    bool m_taken[std::size(kSignals)]{};
};

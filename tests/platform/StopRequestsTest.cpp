// A request to stop from outside (SIGTERM, SIGINT, SIGHUP) reaches the program on its
// user-interface thread instead of ending it on the spot, so that the window can
// stop a join and clear up first; the program then ends by that signal.
#include "platform/ProcessExit.h"
#include "platform/StopRequests.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct SignalCase {
    const char* desc;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.desc; }

class StopRequestsTest : public ::testing::TestWithParam<SignalCase> {};

// Handles the events until `done`, for at most ten seconds.
template <typename Done>
bool handleEventsUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents();
    return done();
}

TEST_P(StopRequestsTest, TheSignalComesAsARequestOnTheEventLoopAndTheEarlierHandlingComesBack) {
    const int signal = GetParam().signal;
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    {
        std::vector<int> requests;
        const StopRequests stops([&](int number) { requests.push_back(number); });
        ASSERT_TRUE(stops.active());
        ASSERT_EQ(std::raise(signal), 0);
        // Nothing runs inside the signal handler: the request waits for the loop.
        EXPECT_TRUE(requests.empty());
        ASSERT_TRUE(handleEventsUntil([&] { return !requests.empty(); }));
        EXPECT_EQ(requests, std::vector<int>{signal});
    }
    struct sigaction after {};
    sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopRequestsTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}));

// A program started with a signal ignored (nohup, a background job) keeps it ignored.
TEST(StopRequests, ASignalIgnoredFromTheStartStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGHUP, &ignore, &before);
    int requests = 0;
    {
        const StopRequests stops([&](int) { ++requests; });
        struct sigaction now {};
        sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        std::raise(SIGHUP);
        QCoreApplication::processEvents();
    }
    sigaction(SIGHUP, &before, nullptr);
    EXPECT_EQ(requests, 0);
}

// After clearing up, the program ends by the signal it was asked to stop with, so
// whoever asked sees the usual status, even while it takes stop requests itself.
TEST(StopRequests, TheProgramEndsByTheSignalThatAskedItToStop) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            alarm(20);
            const StopRequests stops([](int) {});
            endProcessBySignal(signal);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal) << strsignal(WTERMSIG(status));
    }
}

}  // namespace

// A tool asked to stop (SIGTERM, SIGINT, SIGHUP) while it writes its output removes
// the half-written file and ends by that signal, as whoever asked expects.
#include "WriterTestSupport.h"
#include "imaging/AtomicFile.h"
#include "imaging/StopSignals.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct StopCase {
    const char* desc;
    int signal;
    int ignoredBefore;  // a signal the process ignores from its start, 0 for none
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.desc; }

class StopSignalsTest : public ::testing::TestWithParam<StopCase> {};

// The child opens a file as the tools do, writes to it and is sent the signal; it
// must not get past the pause. An alarm bounds the wait should the signal be lost.
TEST_P(StopSignalsTest, RemovesThePartialFileAndEndsByTheSignal) {
    const StopCase& c = GetParam();
    SandboxDir dir;
    const std::string folder = dir.path().toStdString();
    writertest::writeFile(folder + "/joined.png", "the earlier picture");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (c.ignoredBefore != 0) std::signal(c.ignoredBefore, SIG_IGN);
        if (!removePartialFilesWhenStopped()) _exit(10);
        AtomicFile file;
        if (!file.open(folder + "/joined.png") || !file.write("half a picture", 14)) _exit(11);
        if (c.ignoredBefore != 0) kill(getpid(), c.ignoredBefore);
        alarm(20);
        kill(getpid(), c.signal);
        for (;;) pause();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal) << strsignal(WTERMSIG(status));
    EXPECT_EQ(writertest::namesIn(folder), std::set<std::string>{"joined.png"});
    const std::vector<std::uint8_t> kept = writertest::readFile(folder + "/joined.png");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the earlier picture");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StopSignalsTest,
    ::testing::Values(StopCase{"SIGTERM", SIGTERM, 0}, StopCase{"SIGINT", SIGINT, 0},
                      StopCase{"SIGHUP", SIGHUP, 0},
                      StopCase{"SIGTERM after an ignored SIGHUP, as under nohup", SIGTERM,
                               SIGHUP}));

}  // namespace

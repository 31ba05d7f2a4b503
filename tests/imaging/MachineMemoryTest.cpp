// What the machine can give a join: the system's figures read from their texts, and
// the process's own limit on its address space (`ulimit -v`) taken into account.
#include "imaging/MachineMemory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace memoryfigures;

constexpr std::uint64_t kKiB = 1024;

TEST(MachineMemory, ReadsTheSystemsFigures) {
    const std::string meminfo =
        "MemTotal:       16310852 kB\nMemFree:          512000 kB\n"
        "MemAvailable:    8000000 kB\nSwapTotal:       2097148 kB\nSwapFree:        1000000 kB\n";
    EXPECT_EQ(systemAvailable(meminfo), (8000000 + 1000000) * kKiB);
    EXPECT_EQ(systemAvailable("MemAvailable:  100 kB\n"), 100 * kKiB) << "no swap";
    EXPECT_EQ(systemAvailable("MemFree: 100 kB\nSwapFree: 5 kB\n"), std::nullopt)
        << "an old system without the figure: nothing known";
    EXPECT_EQ(systemAvailable(""), std::nullopt);

    const std::string status =
        "Name:\ttavlomer\nVmPeak:\t  300000 kB\nVmSize:\t  120000 kB\n"
        "VmData:\t   40000 kB\n";
    EXPECT_EQ(statusField(status, "VmSize"), 120000 * kKiB);
    EXPECT_EQ(statusField(status, "VmData"), 40000 * kKiB);
    EXPECT_EQ(statusField(status, "VmSwap"), std::nullopt);
}

TEST(MachineMemory, RoomBelowALimit) {
    EXPECT_EQ(roomBelow("1000\n", 400), 600u);
    EXPECT_EQ(roomBelow("1000", 1000), 0u);
    EXPECT_EQ(roomBelow("1000", 4000), 0u) << "already above it";
    EXPECT_EQ(roomBelow("max\n", 400), std::nullopt) << "a control group without a limit";
    EXPECT_EQ(roomBelow("", 400), std::nullopt);
}

// In a child process of its own, whose address space is limited to what it has plus
// 300 MB: the machine can give it no more than that, whatever the system has free.
TEST(MachineMemory, TheProcesssAddressSpaceLimitCounts) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    constexpr std::uint64_t kRoom = 300000000;
    if (child == 0) {
        std::uint64_t answer = 0;
        char status[4096] = {};
        FILE* file = std::fopen("/proc/self/status", "r");
        const std::size_t got = file ? std::fread(status, 1, sizeof status - 1, file) : 0;
        if (file) std::fclose(file);
        const std::optional<std::uint64_t> size = statusField(std::string(status, got), "VmSize");
        rlimit limit{};
        if (size && getrlimit(RLIMIT_AS, &limit) == 0) {
            limit.rlim_cur = *size + kRoom;
            if (setrlimit(RLIMIT_AS, &limit) == 0)
                answer = SystemMemory().availableBytes().value_or(0);
        }
        const ssize_t written = write(ends[1], &answer, sizeof answer);
        _exit(written == sizeof answer ? 0 : 1);
    }
    close(ends[1]);
    std::uint64_t answer = 0;
    const ssize_t got = read(ends[0], &answer, sizeof answer);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof answer));
    EXPECT_GT(answer, 0u);
    EXPECT_LE(answer, kRoom);
}

}  // namespace

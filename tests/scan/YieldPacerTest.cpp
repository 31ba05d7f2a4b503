/*
 * Checks that the pacer lets pending events be handled only once its interval has passed on the
 * clock, and that the interval counts again from each yield; an EventProbe counts the event
 * rounds.
 */
#include "ScanTestSupport.h"
#include "platform/Clock.h"
#include "scan/YieldPacer.h"

#include <gtest/gtest.h>

namespace {

// Unlike FakeClock, this clock moves only when the test changes `now`, so reading it never passes
// the interval by itself.
class ManualClock : public Clock {
public:
    std::int64_t now = 1000;
    std::int64_t nowMs() override { return now; }
};

TEST(YieldPacer, HandlesEventsOnlyOnceTheIntervalHasPassed) {
    ManualClock clock;
    YieldPacer pacer(clock, 50);
    EventProbe counter([] { return 0; });
    for (int i = 0; i < 1000; ++i) pacer.pace();
    EXPECT_EQ(counter.rounds(), 0) << "no time passed";
    clock.now += 49;
    pacer.pace();
    EXPECT_EQ(counter.rounds(), 0) << "49 ms passed";
    clock.now += 1;
    pacer.pace();
    EXPECT_GE(counter.rounds(), 1) << "50 ms passed";
    const int afterFirst = counter.rounds();
    for (int i = 0; i < 1000; ++i) pacer.pace();
    EXPECT_EQ(counter.rounds(), afterFirst) << "the interval starts again at the yield";
    clock.now += 50;
    pacer.pace();
    EXPECT_GT(counter.rounds(), afterFirst);
}

}  // namespace

/*
 * Checks the platform clock and random source: successive nowMs readings never decrease and start
 * at zero or above, and 20,000 timer-seeded draws all lie in [0, 1), fill every tenth of that
 * range and average near one half.
 */
#include "platform/SystemClock.h"
#include "platform/SystemRandom.h"

#include <gtest/gtest.h>

TEST(SystemClock, NeverRunsBackwards) {
    SystemClock clock;
    std::int64_t previous = clock.nowMs();
    EXPECT_GE(previous, 0);
    for (int i = 0; i < 10000; ++i) {
        const std::int64_t now = clock.nowMs();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(SystemRandom, DrawsSpreadOverZeroToOne) {
    SystemRandom random;
    random.seedFromTimer();
    constexpr int kDraws = 20000;
    int buckets[10] = {};
    double sum = 0;
    for (int i = 0; i < kDraws; ++i) {
        const double value = random.next();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        // value is below 1, so value * 10 is below 10 and the index runs 0 to 9; a draw of 0.37
        // lands in bucket 3.
        ++buckets[static_cast<int>(value * 10)];
        sum += value;
    }
    // Each tenth gets about 2,000 draws; 1,500 is more than ten deviations away.
    for (int bucket : buckets) EXPECT_GT(bucket, 1500);
    EXPECT_NEAR(sum / kDraws, 0.5, 0.05);
}

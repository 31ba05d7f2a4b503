#pragma once

#include <cstdint>

class Clock;

// Lets the window handle its events during long work on its one thread, but at
// most once per interval: each round of events lays the list out anew, so a yield
// after every few entries would make adding many files slow.
class YieldPacer {
public:
    explicit YieldPacer(Clock& clock, std::int64_t intervalMs = kDefaultIntervalMs);

    // Yields to the window's events when the interval has passed since the last
    // yield (or since the pacer was made).
    void pace();

    static constexpr std::int64_t kDefaultIntervalMs = 50;

private:
    Clock& m_clock;
    std::int64_t m_intervalMs;
    std::int64_t m_lastYieldMs;
};

#pragma once

#include <cstdint>

// A monotonic clock in milliseconds; tests hand in a fake that advances on demand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() = 0;
};

// A source of random numbers in [0, 1); tests hand in a fixed sequence.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Seeds from the system timer.
    virtual void seedFromTimer() = 0;
    virtual double next() = 0;
};

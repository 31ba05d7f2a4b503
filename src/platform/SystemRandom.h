#pragma once

#include "platform/Clock.h"

#include <random>

// Random numbers from a Mersenne twister that is seeded from the system timer.
class SystemRandom : public RandomSource {
public:
    SystemRandom();
    void seedFromTimer() override;
    double next() override;

private:
    std::mt19937 m_engine;
};

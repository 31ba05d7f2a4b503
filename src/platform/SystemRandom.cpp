/*
 * Seeds the Mersenne twister with the high-resolution clock's current tick count, both at
 * construction and on each seedFromTimer call.
 */
#include "platform/SystemRandom.h"

#include <chrono>

SystemRandom::SystemRandom() { seedFromTimer(); }

void SystemRandom::seedFromTimer() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    m_engine.seed(static_cast<std::mt19937::result_type>(ticks));
}

double SystemRandom::next() {
    // 32 random bits scaled into [0, 1); never 1 itself.
    return static_cast<double>(m_engine()) / 4294967296.0;
}

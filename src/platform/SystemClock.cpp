/*
 * Starts a QElapsedTimer on construction and reports its elapsed milliseconds.
 */
#include "platform/SystemClock.h"

SystemClock::SystemClock() { m_timer.start(); }

std::int64_t SystemClock::nowMs() { return m_timer.elapsed(); }

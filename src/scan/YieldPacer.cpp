/*
 * Each interval is measured from the end of the last yield, because the clock is read again after
 * events are handled.
 */
#include "scan/YieldPacer.h"

#include "platform/Clock.h"
#include "platform/EventLoop.h"

YieldPacer::YieldPacer(Clock& clock, std::int64_t intervalMs)
    : m_clock(clock), m_intervalMs(intervalMs), m_lastYieldMs(clock.nowMs()) {}

void YieldPacer::pace() {
    if (m_clock.nowMs() - m_lastYieldMs < m_intervalMs) return;
    yieldToEvents();
    m_lastYieldMs = m_clock.nowMs();
}

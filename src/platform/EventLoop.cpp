/*
 * Runs pending Qt events, either at once or paced, so a yield happens only after the interval has
 * passed.
 */
#include "platform/EventLoop.h"

#include <QCoreApplication>

void yieldToEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

EventPacer::EventPacer(qint64 intervalMs) : m_intervalMs(intervalMs) { m_sinceYield.start(); }

void EventPacer::pace() {
    if (m_sinceYield.elapsed() < m_intervalMs) return;
    yieldToEvents();
    m_sinceYield.restart();
}

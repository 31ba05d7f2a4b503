#pragma once

#include <QElapsedTimer>

// Lets the window handle its pending events (repaint, clicks) in the middle of
// long work, which runs on the one user-interface thread.
void yieldToEvents();

// Lets the window handle its events now and then during one long piece of work
// (reading, scaling or composing a large picture): at most once per interval, so
// the work is not slowed down by it.
class EventPacer {
public:
    explicit EventPacer(qint64 intervalMs = 50);
    // Yields when the interval has passed since the last yield (or the start).
    void pace();

private:
    QElapsedTimer m_sinceYield;
    qint64 m_intervalMs;
};

#pragma once

#include "platform/Clock.h"

#include <QElapsedTimer>

// The machine's monotonic clock, in milliseconds since the clock was made.
class SystemClock : public Clock {
public:
    SystemClock();
    std::int64_t nowMs() override;

private:
    QElapsedTimer m_timer;
};

#pragma once

#include <functional>

// Handles the window's events until `done` answers true. Between events it waits
// without using the processor, woken by any event and at least every `wakeMs`
// milliseconds to ask `done` again. Without an application object it only asks.
void handleEventsUntil(const std::function<bool()>& done, int wakeMs);

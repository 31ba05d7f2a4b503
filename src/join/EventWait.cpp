/*
 * Keeps the window's events flowing while waiting on a condition, with a timer that bounds each
 * blocking wait.
 */
#include "join/EventWait.h"

#include "platform/EventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

void handleEventsUntil(const std::function<bool()>& done, int wakeMs) {
    if (QCoreApplication::instance() == nullptr) {
        while (!done()) {
        }
        return;
    }
    QTimer wake;
    wake.start(wakeMs);
    while (!done()) {
        yieldToEvents();
        // Asked again before blocking, so a wait already over is not held until the next event.
        if (done()) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

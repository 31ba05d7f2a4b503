#include "platform/EventLoop.h"

#include <QCoreApplication>

void yieldToEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

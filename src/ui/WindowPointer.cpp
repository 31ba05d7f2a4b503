/*
 * Keeps the window's pointer in one of three looks; the busy state is read back from the cursor's
 * shape, so showing the arrow or the custom pointer also ends it.
 */
#include "ui/WindowPointer.h"

#include <QWidget>

WindowPointer::WindowPointer(QWidget& window) : m_window(window) {}

bool WindowPointer::isBusy() const { return m_window.cursor().shape() == Qt::WaitCursor; }

void WindowPointer::setBusy(bool busy) {
    if (busy) {
        m_window.setCursor(Qt::WaitCursor);
    } else {
        showDefault();
    }
}

void WindowPointer::showDefault() { m_window.setCursor(Qt::ArrowCursor); }

void WindowPointer::showCustom() {
    if (m_custom) {
        m_window.setCursor(*m_custom);
    } else {
        showDefault();
    }
}

void WindowPointer::setCustomPicture(const QCursor& cursor) { m_custom = cursor; }

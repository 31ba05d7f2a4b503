#include "ui/PointerFeedback.h"

#include "ui/WindowPointer.h"

#include <QMouseEvent>
#include <QWidget>

PointerFeedback::PointerFeedback(WindowPointer& pointer, const QList<QWidget*>& pushButtons,
                                 const QList<QWidget*>& backgrounds, QObject* parent)
    : QObject(parent), m_pointer(pointer), m_pushButtons(pushButtons), m_backgrounds(backgrounds) {
    for (QWidget* widget : m_pushButtons + m_backgrounds) {
        // Moves without a pressed button must reach the rules too.
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
}

bool PointerFeedback::eventFilter(QObject* watched, QEvent* event) {
    // Only a move that lands on an element counts: a quick jump across a frame
    // onto an option button leaves the pointer as it was.
    if (event->type() != QEvent::MouseMove) return false;
    if (m_pointer.isBusy()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (m_pushButtons.contains(widget)) {
        m_pointer.showCustom();
        return false;
    }
    // A move that a child passed on (a push button ignores moves while it is not
    // pressed) belongs to that child, not to the background.
    const auto* move = static_cast<QMouseEvent*>(event);
    if (widget->childAt(move->position().toPoint()) != nullptr) return false;
    if (m_backgrounds.contains(widget)) m_pointer.showDefault();
    return false;
}

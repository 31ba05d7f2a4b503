#pragma once

#include <QList>
#include <QObject>

class QWidget;
class WindowPointer;

// Switches the window's pointer as the mouse moves: the custom pointer over a
// push button, the arrow over the window's background or a frame. While the
// window is busy the hourglass stays.
class PointerFeedback : public QObject {
    Q_OBJECT

public:
    PointerFeedback(WindowPointer& pointer, const QList<QWidget*>& pushButtons,
                    const QList<QWidget*>& backgrounds, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPointer& m_pointer;
    QList<QWidget*> m_pushButtons;
    QList<QWidget*> m_backgrounds;
};

#pragma once

#include <QPushButton>

// A push button whose caption breaks between words when the button is too narrow
// for it on one line, as "Move Up" and "Move Down" beside the file list are.
class WrappingPushButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

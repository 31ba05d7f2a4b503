#pragma once

#include "app/BusyState.h"

#include <QCursor>

#include <optional>

class QWidget;

// The main window's own mouse pointer, which the window's controls show too:
// the arrow, the custom pointer loaded from "HAND-M.CUR", or the hourglass that
// marks the busy state.
class WindowPointer : public BusyState {
public:
    explicit WindowPointer(QWidget& window);

    bool isBusy() const override;
    // The hourglass while busy, the arrow after.
    void setBusy(bool busy) override;

    void showDefault();
    // The custom pointer; the arrow while no custom picture was loaded.
    void showCustom();

    void setCustomPicture(const QCursor& cursor);
    bool hasCustomPicture() const { return m_custom.has_value(); }

private:
    QWidget& m_window;
    std::optional<QCursor> m_custom;
};

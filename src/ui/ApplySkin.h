#pragma once

#include <QString>

class QWidget;

// The optional skin of the main window: when the application folder holds the
// ordinary file "x/o.cjs", the window, its option buttons, check boxes, frames and
// labels take the system's button-face colour as background. There is no skin
// component to load the file itself, so that is all the skin does.
void ApplySkin(QWidget& window, const QString& applicationFolder);

// The skin file looked for in `applicationFolder`.
QString skinFilePath(const QString& applicationFolder);

#include "ui/ApplySkin.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

namespace {

// The button face with the text colour the desktop gives it, readable under a dark
// theme as under a light one.
void setBackground(QWidget& widget, const QColor& colour, const QColor& text) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, text);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// A directory listing of the exact name finds ordinary files only: no folders,
// and no hidden file (on this system a name that begins with ".").
bool isOrdinaryFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

}  // namespace

QString skinFilePath(const QString& applicationFolder) {
    return applicationFolder + QStringLiteral("/x/o.cjs");
}

void ApplySkin(QWidget& window, const QString& applicationFolder) {
    if (!isOrdinaryFile(skinFilePath(applicationFolder))) return;
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
    setBackground(window, buttonFace, buttonText);
    const QList<QWidget*> children = window.findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child) ||
            qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child)) {
            setBackground(*child, buttonFace, buttonText);
        }
    }
}

/*
 * Builds the fixed light palette the main window uses instead of the desktop's. Qt derives most
 * roles from one button colour and one window colour; the rest are set by hand, once for the
 * active and inactive groups together and once for the disabled group.
 */
#include "ui/WindowPalette.h"

#include <QColor>
#include <QPalette>

QPalette lightWindowPalette() {
    // From the button and window colours Qt works out the rest of a light palette:
    // black text on a white base, and the shades of the buttons' edges.
    QPalette palette(QColor(0xef, 0xef, 0xef), QColor(Qt::white));
    // Active and inactive share values, so the window looks the same whether or not it has focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
        palette.setColor(group, QPalette::HighlightedText, QColor(Qt::white));
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        palette.setColor(group, QPalette::Link, QColor(0x00, 0x00, 0xff));
        palette.setColor(group, QPalette::LinkVisited, QColor(0xff, 0x00, 0xff));
        palette.setColor(group, QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
        palette.setColor(group, QPalette::ToolTipText, QColor(Qt::black));
        palette.setColor(group, QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    }
    // Disabled controls get their own highlight, placeholder and link colours; the tooltip and
    // alternate-base roles match the other groups.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    palette.setColor(QPalette::Disabled, QPalette::Link, QColor(0x80, 0x80, 0xff));
    palette.setColor(QPalette::Disabled, QPalette::LinkVisited, QColor(0xff, 0x80, 0xff));
    palette.setColor(QPalette::Disabled, QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    palette.setColor(QPalette::Disabled, QPalette::ToolTipText, QColor(Qt::black));
    palette.setColor(QPalette::Disabled, QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    return palette;
}

/*
 * Hands folders as file URLs and pages as URLs to QDesktopServices, ignoring its result.
 */
#include "platform/QtShell.h"

#include <QDesktopServices>
#include <QUrl>

void QtShell::openFolder(const QString& folderPath) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folderPath));
}

void QtShell::openUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

/*
 * Maps folder 0 to Qt's writable desktop location; every other number yields an empty path.
 */
#include "platform/XdgUserFolders.h"

#include <QStandardPaths>

namespace {
constexpr int kDesktopFolderId = 0;
}

QString XdgUserFolders::folderPath(int folderId) {
    if (folderId != kDesktopFolderId) return {};
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

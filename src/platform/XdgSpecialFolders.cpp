/*
 * Answers folder 0 with Qt's writable desktop location and every other number with an empty path.
 */
#include "platform/XdgSpecialFolders.h"

#include <QStandardPaths>

namespace {
constexpr int kDesktopFolderId = 0;
}

QString XdgSpecialFolders::folderPath(int folderId) {
    if (folderId != kDesktopFolderId) return {};
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

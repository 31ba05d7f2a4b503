#pragma once

#include "platform/UserFolders.h"

// The user's folders as the desktop environment names them (XDG user directories):
// the desktop is number 0; any other number is no folder.
class XdgUserFolders : public UserFolders {
public:
    QString folderPath(int folderId) override;
};

#pragma once

#include "platform/SpecialFolders.h"

// The user's XDG folders. Only the desktop (folder 0) is known here.
class XdgSpecialFolders : public SpecialFolders {
public:
    QString folderPath(int folderId) override;
};

#pragma once

#include <QString>

// The desktop's special folders, asked for by number (0: the desktop); tests hand
// in folders of their own, or none.
class SpecialFolders {
public:
    virtual ~SpecialFolders() = default;
    // The folder's path, or an empty text when there is no such folder.
    virtual QString folderPath(int folderId) = 0;
};

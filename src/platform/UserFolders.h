#pragma once

#include <QString>

// Where the user's own folders are. The program asks only for the desktop, by its
// number 0, the first output folder a new user is offered; tests hand in a desktop of
// their own, or none.
class UserFolders {
public:
    virtual ~UserFolders() = default;
    // The folder's path, or an empty text when the user has no such folder.
    virtual QString folderPath(int folderId) = 0;
};

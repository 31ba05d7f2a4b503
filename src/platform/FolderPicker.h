#pragma once

#include <QString>

class Dialogs;

// Asks for a folder with the folder-browse dialog, `title` above the folder tree
// and `startFolder` preselected (nothing when empty). Gives the chosen folder
// without a final "/" (the root stays "/"), or an empty text when cancelled.
QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& startFolder);

#pragma once

#include <QString>

// Requests to the desktop shell. Results are ignored by the program.
class Shell {
public:
    virtual ~Shell() = default;
    // Shows a folder in the desktop's file manager.
    virtual void openFolder(const QString& folderPath) = 0;
    // Opens a web page in the user's browser.
    virtual void openUrl(const QString& url) = 0;
};

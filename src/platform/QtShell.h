#pragma once

#include "platform/Shell.h"

// The desktop's own handlers: the file manager for folders, the browser for pages.
class QtShell : public Shell {
public:
    void openFolder(const QString& folderPath) override;
    void openUrl(const QString& url) override;
};

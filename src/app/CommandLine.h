#pragma once

#include <QString>
#include <QStringList>

// What the program's command line asks for:
//     ovinta [FILE...]            open the window and add the files to the list
//     ovinta --help | --version   answer on the terminal, no window
// Needs a QCoreApplication (the usage names the program as it was started).
struct StartRequest {
    enum class Action {
        OpenWindow,  // `files` go to the list as a drop of them would add them
        ShowText,    // print `text` on standard output, exit 0
        Fail,        // print `text` on standard error, exit 1
    };
    Action action = Action::OpenWindow;
    QString text;
    QStringList files;  // absolute paths, in the order given
};

// `arguments` begin with the program's name, as QCoreApplication::arguments() gives
// them. Relative paths are taken from `currentFolder`; empty arguments name nothing.
// The options of Qt's window system (-platform offscreen, -style Fusion, -reverse, ...)
// are accepted and left to the window's application.
StartRequest readCommandLine(const QStringList& arguments, const QString& currentFolder);

#pragma once

#include <QString>

class SettingsStore;
class Dialogs;
class Shell;
class Clock;
class RandomSource;
class ErrorReporter;
class UserFolders;
class ApplicationTitle;

// The services the window and its commands are built with. main() makes the real
// ones; tests hand in their own store file and fakes.
struct Services {
    SettingsStore& settings;
    Dialogs& dialogs;
    Shell& shell;
    Clock& clock;
    RandomSource& random;
    ErrorReporter& errors;
    UserFolders& userFolders;
    ApplicationTitle& applicationTitle;
    QString applicationFolder;  // the folder of the running executable, no final "/"
};

#pragma once

#include "app/ApplicationTitle.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "support/FakeServices.h"

#include <QTemporaryDir>

// Every service a command or the window is built with: a settings store on a
// private temporary file, and fakes for the rest.
struct FakeServiceSet {
    explicit FakeServiceSet(const QString& applicationFolder = QString()) {
        services.applicationFolder = applicationFolder;
    }

    QTemporaryDir configDir;
    SettingsStore settings{configDir.filePath(QStringLiteral("Brevmark.conf"))};
    FakeDialogs dialogs;
    FakeShell shell;
    FakeClock clock;
    FakeRandom random;
    RecordingErrorReporter errors;
    FakeUserFolders userFolders;
    ApplicationTitle applicationTitle;
    Services services{settings,    dialogs,          shell,    clock, random, errors,
                      userFolders, applicationTitle, QString()};
};

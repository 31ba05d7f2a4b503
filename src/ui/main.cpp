// Ovinta: joins several pictures into one. The program is its one window.
#include "app/ErrorReport.h"
#include "app/Helpers.h"
#include "app/ProductInfo.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "platform/QtDialogs.h"
#include "platform/QtShell.h"
#include "platform/SystemClock.h"
#include "platform/SystemRandom.h"
#include "ui/Form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(ProductInfo::kOrganization));
    QApplication::setApplicationName(QString::fromLatin1(ProductInfo::kProductTitle));

    QtDialogs dialogs;
    SettingsStore settings(SettingsStore::defaultFilePath());
    settings.setFailureHandler([&dialogs](const QString& message) {
        dialogs.showMessage(message, applicationTitle(), MessageButtons::Ok, MessageIcon::Warning);
    });
    QtShell shell;
    SystemClock clock;
    SystemRandom random;
    DialogErrorReporter errors(dialogs);
    const Services services{
        settings, dialogs, shell, clock, random, errors, QCoreApplication::applicationDirPath()};

    // Start-up runs here, before the window shows; its boxes have no owner yet.
    Form1 window(services);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}

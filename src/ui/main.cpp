// Ovinta: joins several pictures into one. The program is its one window.
#include "app/ApplicationTitle.h"
#include "app/CommandLine.h"
#include "app/ErrorReport.h"
#include "app/ProductInfo.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "imaging/StopSignals.h"
#include "platform/ProcessExit.h"
#include "platform/QtDialogs.h"
#include "platform/QtShell.h"
#include "platform/QtTranslations.h"
#include "platform/StopRequests.h"
#include "platform/SystemClock.h"
#include "platform/SystemRandom.h"
#include "platform/XdgUserFolders.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {

// Prints the answer of the command line; its exit status.
int answer(const StartRequest& request) {
    const QByteArray text = request.text.toLocal8Bit();
    std::FILE* stream = request.action == StartRequest::Action::ShowText ? stdout : stderr;
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    return request.action == StartRequest::Action::ShowText ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication::setOrganizationName(QString::fromLatin1(ProductInfo::kOrganization));
    QApplication::setApplicationName(QString::fromLatin1(ProductInfo::kProductTitle));

    // The command line is read before the window's application exists, so that --help,
    // --version and a wrong option answer on the terminal with no window and no display.
    StartRequest request;
    {
        const QCoreApplication terminal(argc, argv);
        request = readCommandLine(QCoreApplication::arguments(), QDir::currentPath());
    }
    if (request.action != StartRequest::Action::OpenWindow) return answer(request);
    // The join writes bitmaps itself; one past the file-size limit is reported as a
    // failed write (the tools it runs inherit this).
    failWritesPastTheFileSizeLimit();
    QApplication app(argc, argv);
    QTranslator qtTexts;
    installQtTranslations(qtTexts, QLocale());

    QtDialogs dialogs;
    ApplicationTitle applicationTitle;
    SettingsStore settings(SettingsStore::defaultFilePath());
    settings.setFailureHandler([&dialogs, &applicationTitle](const QString& message) {
        dialogs.showMessage(message, applicationTitle.text(), MessageButtons::Ok,
                            MessageIcon::Warning);
    });
    QtShell shell;
    SystemClock clock;
    SystemRandom random;
    DialogErrorReporter errors(dialogs);
    XdgUserFolders userFolders;
    const Services services{settings,    dialogs,          shell,
                            clock,       random,           errors,
                            userFolders, applicationTitle, QCoreApplication::applicationDirPath()};

    // Start-up runs here, before the window shows; its boxes have no owner yet.
    Form1 window(services);
    dialogs.setParent(&window);
    // Asked to stop from outside (a logout, `kill`, Ctrl+C in its terminal), the
    // program does what closing its window does, a join under way stopped and
    // cleared up first, and then ends by that signal.
    const StopRequests stopRequests([&window](int signal) {
        window.setCloseAction([signal] { endProcessBySignal(signal); });
        window.close();
    });
    window.show();
    // Files named on the command line ("Open With") are added once the window shows,
    // as a drop of them would add them.
    if (!request.files.isEmpty())
        QTimer::singleShot(0, &window,
                           [&window, &request] { window.addDroppedFiles(request.files); });
    return app.exec();
}

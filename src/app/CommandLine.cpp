#include "app/CommandLine.h"

#include "app/ProductInfo.h"

#include "Version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>

StartRequest readCommandLine(const QStringList& arguments, const QString& currentFolder) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Joins several pictures into one, side by side or stacked.\n"
        "The files named are added to the list when the window opens, as if they\n"
        "were dropped on it: a folder adds every file in it and in its sub-folders."));
    // Qt's own help option would add --help-all, which lists options of the window
    // system that are not known before the window's application exists.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version."));
    parser.addOption(help);
    parser.addOption(version);
    // The options of Qt's window system are the window's application's affair; they
    // are known here only so that they are no error and take their values along.
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
          "qwindowgeometry", "qwindowicon", "qwindowtitle", "title", "name", "style", "stylesheet",
          "session", "visual", "qmljsdebugger", "fontengine", "dialogs"}) {
        QCommandLineOption qtOption{QLatin1String(name), QString(), QStringLiteral("value")};
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"}) {
        QCommandLineOption qtFlag{QLatin1String(name)};
        qtFlag.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtFlag);
    }
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Pictures or folders to add to the list."),
                                 QStringLiteral("[FILE...]"));

    StartRequest request;
    if (!parser.parse(arguments)) {
        request.action = StartRequest::Action::Fail;
        request.text = QStringLiteral("ovinta: %1\nTry 'ovinta --help'.\n").arg(parser.errorText());
        return request;
    }
    if (parser.isSet(help)) {
        request.action = StartRequest::Action::ShowText;
        request.text = parser.helpText();
        return request;
    }
    if (parser.isSet(version)) {
        request.action = StartRequest::Action::ShowText;
        request.text = QStringLiteral("%1 %2\n").arg(QLatin1String(ProductInfo::kProductTitle),
                                                     QLatin1String(kOvintaVersion));
        return request;
    }
    const QDir current(currentFolder);
    for (const QString& argument : parser.positionalArguments()) {
        if (argument.isEmpty()) continue;
        // Kept as given when absolute, as a drop gives it; otherwise from the current folder.
        request.files << (QDir::isAbsolutePath(argument)
                              ? argument
                              : QDir::cleanPath(current.absoluteFilePath(argument)));
    }
    return request;
}

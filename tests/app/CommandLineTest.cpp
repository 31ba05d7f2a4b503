// The program's command line: --help and --version answer on the terminal, files
// and folders are taken to the list as absolute paths in their order, and a wrong
// option is refused with a message.
#include "app/CommandLine.h"

#include "Version.h"

#include <gtest/gtest.h>

namespace {

// Every relative argument resolves against this folder, and each expected path below is built from
// it.
const QString kCurrent = QStringLiteral("/home/ana/pictures");

// Puts a program name first, as argv does, so each case lists only what the user typed; that first
// entry is not taken as a file.
StartRequest read(const QStringList& arguments) {
    return readCommandLine(QStringList{QStringLiteral("ovinta")} + arguments, kCurrent);
}

TEST(CommandLine, FilesAreTakenAsAbsolutePathsInTheirOrder) {
    struct Case {
        QStringList arguments;
        QStringList files;
    };
    // Relative names are joined to the current folder with ".." and "." resolved and a trailing
    // slash dropped, so "./sub/" ends as the folder sub under the current one.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("a.png")}, {QStringLiteral("/home/ana/pictures/a.png")}},
        // Absolute paths stay exactly as given, as a drop gives them.
        {{QStringLiteral("/srv//x/./b.png"), QStringLiteral("c.jpg")},
         {QStringLiteral("/srv//x/./b.png"), QStringLiteral("/home/ana/pictures/c.jpg")}},
        {{QStringLiteral("../shots/d.png"), QStringLiteral("./sub/")},
         {QStringLiteral("/home/ana/shots/d.png"), QStringLiteral("/home/ana/pictures/sub")}},
        // An empty argument names nothing (it is not the current folder).
        {{QString(), QStringLiteral("e.png")}, {QStringLiteral("/home/ana/pictures/e.png")}},
        // After "--", names that begin with "-" are files.
        {{QStringLiteral("--"), QStringLiteral("-f.png"), QStringLiteral("--version")},
         {QStringLiteral("/home/ana/pictures/-f.png"),
          QStringLiteral("/home/ana/pictures/--version")}},
        {{QStringLiteral("na\u00efve \u00e9t\u00e9.png")},
         {QStringLiteral("/home/ana/pictures/na\u00efve \u00e9t\u00e9.png")}},
    };
    // Each case must open the window, carry exactly the expected files and no text; the joined
    // arguments name a failing case.
    for (const Case& c : cases) {
        const StartRequest request = read(c.arguments);
        EXPECT_EQ(request.action, StartRequest::Action::OpenWindow)
            << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(request.files, c.files) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(request.text.isEmpty());
    }
}

TEST(CommandLine, HelpAndVersionAnswerWithoutOpeningTheWindow) {
    // The version answer is the program name, the version constant and a newline, with nothing
    // else.
    const QString version = QStringLiteral("Ovinta ") + QLatin1String(kOvintaVersion) + u'\n';
    struct Case {
        QStringList arguments;
        bool help;
    };
    // --version wins over files given before it, and with both options (--version first) the help
    // is shown.
    const Case cases[] = {
        {{QStringLiteral("--version")}, false},
        {{QStringLiteral("-v")}, false},
        {{QStringLiteral("a.png"), QStringLiteral("--version")}, false},
        {{QStringLiteral("--help")}, true},
        {{QStringLiteral("-h")}, true},
        {{QStringLiteral("--version"), QStringLiteral("--help")}, true},
    };
    for (const Case& c : cases) {
        const StartRequest request = read(c.arguments);
        const std::string name = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(request.action, StartRequest::Action::ShowText) << name;
        EXPECT_TRUE(request.files.isEmpty()) << name;
        if (!c.help) {
            EXPECT_EQ(request.text, version) << name;
            continue;
        }
        // The help text is checked by fragments, so its other wording can change freely; the last
        // fragment spans a line break.
        for (const char* part :
             {"[options] [FILE...]", "--version", "--help",
              "Pictures or folders to add to the list.", "as if they\nwere dropped"})
            EXPECT_TRUE(request.text.contains(QLatin1String(part)))
                << part << " missing from " << request.text.toStdString();
    }
}

// Options of Qt's window system are left to it, with their values; the files
// around them still count.
TEST(CommandLine, OptionsOfTheWindowSystemAreNoFiles) {
    // -platform and -style each take the next argument as their value, while -reverse takes none,
    // so only a.png and b.png remain as files.
    const StartRequest request =
        read({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.png"),
              QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-reverse"),
              QStringLiteral("b.png")});
    EXPECT_EQ(request.action, StartRequest::Action::OpenWindow) << request.text.toStdString();
    EXPECT_EQ(request.files, (QStringList{QStringLiteral("/home/ana/pictures/a.png"),
                                          QStringLiteral("/home/ana/pictures/b.png")}));
}

TEST(CommandLine, AnUnknownOptionIsRefusedWithAMessage) {
    for (const QString& option :
         {QStringLiteral("--bogus"), QStringLiteral("-x"), QStringLiteral("-plattform")}) {
        const StartRequest request = read({option, QStringLiteral("a.png")});
        EXPECT_EQ(request.action, StartRequest::Action::Fail) << option.toStdString();
        // A refusal drops the files named with it.
        EXPECT_TRUE(request.files.isEmpty());
        // The message quotes the option without its leading dashes: lastIndexOf finds the last
        // '-', at 1 for "--bogus", so mid(2) gives "bogus"; "-plattform" is refused though it is
        // close to -platform.
        EXPECT_TRUE(request.text.startsWith(QStringLiteral("ovinta: Unknown option '") +
                                            option.mid(option.lastIndexOf(u'-') + 1)))
            << request.text.toStdString();
        EXPECT_TRUE(request.text.endsWith(QStringLiteral("Try 'ovinta --help'.\n")))
            << request.text.toStdString();
    }
}

}  // namespace

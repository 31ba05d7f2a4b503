// The Debian package, unpacked into a temporary root as dpkg would install it:
// the files are where the desktop and the program look for them, the package names
// the libraries it needs, and the installed tools and program run.
#include "app/Helpers.h"
#include "app/SettingsStore.h"
#include "support/QtPrinters.h"

#include "Version.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace {

// Result of run(). exitCode stays -1 when the program could not start, did not end in time or
// crashed, so a test that compares it with 0 fails in each of those cases. In those cases output
// holds a message naming the program instead of what it printed.
struct Finished {
    int exitCode = -1;
    QString output;
};

// Runs a program to its end (bounded) and gives its exit code and all its output.
Finished run(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // Merging the channels puts stderr into the same stream as stdout, so the single readAll at
    // the end returns everything the program printed, and a failing assertion shows its error
    // text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A missing or non-executable program fails here within ten seconds, and the message carries
    // QProcess's error string.
    if (!process.waitForStarted(10000))
        return {-1, QStringLiteral("could not start %1: %2").arg(program, process.errorString())};
    // A program that hangs for sixty seconds is killed and then waited for, so no child process
    // outlives the test; the result's code is -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("did not end: ") + program};
    }
    // After a crash the exit code means nothing, so any abnormal exit is reported as -1 and never
    // as a passing 0.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Read only after the process has ended, so the text is complete.
    return {code, QString::fromLocal8Bit(process.readAll())};
}

// QDir::Time sorts newest first, so the .deb with the latest modification time wins and older
// packages left in the folder are ignored. An empty string means no package was found, which SetUp
// reports for each test.
QString newestPackage() {
    const QFileInfoList found =
        QDir(QStringLiteral(OVINTA_PACKAGE_DIR))
            .entryInfoList({QStringLiteral("*.deb")}, QDir::Files, QDir::Time);
    return found.isEmpty() ? QString() : found.first().absoluteFilePath();
}

// Sorted by name with case ignored, the same sort used for the installed Samples folder, so the
// two lists can be compared element for element.
QStringList sampleNames() {
    return QDir(QStringLiteral(OVINTA_ASSETS_DIR "/Samples"))
        .entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// One unpacked package is shared by every test of the suite: SetUpTestSuite unpacks it once, SetUp
// stops each test early if that failed, and installed() maps package-relative paths into the
// unpacked usr tree.
class InstalledPackage : public ::testing::Test {
protected:
    // SetUpTestSuite cannot fail a test by itself, so it only records what happened and SetUp
    // reports it. The temporary root is made even when no package exists, so s_root is never null
    // when installed() runs.
    static void SetUpTestSuite() {
        s_package = newestPackage();
        s_root = std::make_unique<QTemporaryDir>();
        if (s_package.isEmpty()) return;
        // dpkg -x only extracts the files: no maintainer scripts run and no root is needed. The
        // result is kept so that SetUp can show dpkg's own output.
        s_unpacked = run(QStringLiteral("dpkg"), {QStringLiteral("-x"), s_package, s_root->path()});
    }
    // Destroying the QTemporaryDir deletes the unpacked tree after the last test.
    static void TearDownTestSuite() { s_root.reset(); }

    // Stops each test at once when there is no package or unpacking failed, rather than letting
    // every file check fail separately.
    void SetUp() override {
        ASSERT_FALSE(s_package.isEmpty()) << "no package in " << OVINTA_PACKAGE_DIR;
        ASSERT_EQ(s_unpacked.exitCode, 0) << s_unpacked.output.toStdString();
    }

    // The canonical path of an installed file (the root may sit behind a link).
    static QString installed(const QString& relative) {
        // For example, "bin/tavlomer" gives "<canonical root>/usr/bin/tavlomer". Links are
        // resolved in the root part only, not in the relative part.
        return QFileInfo(s_root->path()).canonicalFilePath() + QStringLiteral("/usr/") + relative;
    }

    // Absolute path of the package under test; empty when none was found.
    static QString s_package;
    static std::unique_ptr<QTemporaryDir> s_root;
    // Outcome of dpkg -x. It keeps exitCode -1 when there was no package, because run() was never
    // called.
    static Finished s_unpacked;
};

// Out-of-class definitions of the static members shared by the whole suite.
QString InstalledPackage::s_package;
std::unique_ptr<QTemporaryDir> InstalledPackage::s_root;
Finished InstalledPackage::s_unpacked;

// Every listed path must be a regular file inside the unpacked usr tree, the programs must be
// executable, and the installed samples must match the source samples.
TEST_F(InstalledPackage, PutsEveryFileWhereTheDesktopAndTheProgramLookForIt) {
    QStringList expected = {QStringLiteral("lib/ovinta/ovinta"),
                            QStringLiteral("lib/ovinta/tavlomer"),
                            QStringLiteral("lib/ovinta/nconvert"),
                            QStringLiteral("lib/ovinta/HAND-M.CUR"),
                            QStringLiteral("lib/ovinta/drag.ico"),
                            QStringLiteral("share/applications/example.brevmark.ovinta.desktop"),
                            QStringLiteral("share/metainfo/example.brevmark.ovinta.metainfo.xml"),
                            QStringLiteral("share/man/man1/ovinta.1.gz"),
                            QStringLiteral("share/man/man1/tavlomer.1.gz"),
                            QStringLiteral("share/man/man1/nconvert.1.gz"),
                            QStringLiteral("share/doc/ovinta/copyright"),
                            QStringLiteral("share/doc/ovinta/changelog.gz")};
    // One icon per hicolor size; for example, "48" gives
    // share/icons/hicolor/48x48/apps/ovinta.png.
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
        expected
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/ovinta.png").arg(QLatin1String(size));
    // isFile is false both for a missing path and for a folder under that name; the path is
    // streamed so a failure says which entry is wrong.
    for (const QString& relative : expected)
        EXPECT_TRUE(QFileInfo(installed(relative)).isFile()) << relative.toStdString();
    // The execute bit is checked apart from existence, so a program installed rw-r--r-- still
    // fails.
    for (const char* program : {"ovinta", "tavlomer", "nconvert"}) {
        EXPECT_TRUE(QFileInfo(installed(QStringLiteral("lib/ovinta/") + QLatin1String(program)))
                        .isExecutable())
            << program;
    }

    // Same names, same order: a sample missing from the package, or an extra one, fails here.
    EXPECT_EQ(QDir(installed(QStringLiteral("lib/ovinta/Samples")))
                  .entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
              sampleNames());
    // At least three samples, so the comparison above cannot pass on two empty folders; the joiner
    // test below also needs the first two.
    EXPECT_GE(sampleNames().size(), 3);
}

// Every entry of the package belongs to root and has the modes Debian gives it,
// whatever the umask of whoever built the package (the package test builds it under
// umask 077): folders and executables rwxr-xr-x, other files rw-r--r--. A folder
// made rwx------ would keep every other user out of the program once installed.
TEST_F(InstalledPackage, EveryEntryBelongsToRootWithDebiansModes) {
    // dpkg-deb --contents lists each entry in tar's long form: mode, owner/group, size, date,
    // time, path, and for a link "->" and its target.
    const Finished listing =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), s_package});
    ASSERT_EQ(listing.exitCode, 0) << listing.output.toStdString();
    const QStringList executables = {QStringLiteral("./usr/lib/ovinta/ovinta"),
                                     QStringLiteral("./usr/lib/ovinta/tavlomer"),
                                     QStringLiteral("./usr/lib/ovinta/nconvert")};
    int entries = 0;
    // One entry per line; SkipEmptyParts drops the final empty piece after the last newline.
    for (const QString& line : listing.output.split(u'\n', Qt::SkipEmptyParts)) {
        // drwxr-xr-x root/root         0 2026-12-13 10:17 ./usr/
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        // A line with fewer than six fields cannot be read, so the test stops. Only fields 0, 1
        // and 5 are used, so a link's extra "-> target" fields do no harm.
        ASSERT_GE(fields.size(), 6) << line.toStdString();
        const QString& mode = fields[0];
        const QString& path = fields[5];
        // The expected mode is chosen per entry. For example, "./usr/" starts with d and expects
        // "drwxr-xr-x", "./usr/lib/ovinta/tavlomer" expects "-rwxr-xr-x", a link expects
        // "lrwxrwxrwx", and anything else expects "-rw-r--r--".
        QString expected = QStringLiteral("-rw-r--r--");
        if (mode.startsWith(u'd') || executables.contains(path))
            expected = (mode.startsWith(u'd') ? QStringLiteral("d") : QStringLiteral("-")) +
                       QStringLiteral("rwxr-xr-x");
        else if (mode.startsWith(u'l'))
            expected = QStringLiteral("lrwxrwxrwx");
        EXPECT_EQ(mode, expected) << line.toStdString();
        // tar prints owner and group as "user/group"; both must be root.
        EXPECT_EQ(fields[1], QStringLiteral("root/root")) << line.toStdString();
        ++entries;
    }
    // More than 40 entries, so a truncated or empty listing cannot pass the loop with nothing to
    // check.
    EXPECT_GT(entries, 40);
}

// The program and the joiner are on the PATH; the converter is not, since another
// party's converter has its name.
TEST_F(InstalledPackage, CommandsOnThePathAreRelativeLinksToTheProgramsInTheirOwnFolder) {
    // Only the program and the joiner are expected in bin.
    for (const char* program : {"ovinta", "tavlomer"}) {
        const QString name = QLatin1String(program);
        const QFileInfo link(installed(QStringLiteral("bin/") + name));
        // ASSERT because the target checks below need an actual link.
        ASSERT_TRUE(link.isSymLink()) << program;
        // symLinkTarget returns the target as an absolute path, resolved against the link's folder
        // for a relative link, so it must equal the installed program's path.
        EXPECT_EQ(QFile::symLinkTarget(link.filePath()),
                  installed(QStringLiteral("lib/ovinta/") + name));
        // Relative, so it holds wherever the root is.
        EXPECT_EQ(QDir(link.absolutePath()).relativeFilePath(QFile::symLinkTarget(link.filePath())),
                  QStringLiteral("../lib/ovinta/") + name);
    }
    // nconvert must stay only in lib/ovinta.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("bin/nconvert"))));

    // Started through the link, so the link must resolve and the joiner must run from there.
    const Finished version =
        run(installed(QStringLiteral("bin/tavlomer")), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.output.toStdString();
    // The first word proves the joiner answered and not some other program behind the link.
    EXPECT_TRUE(version.output.startsWith(QStringLiteral("tavlomer ")))
        << version.output.toStdString();
}

// The package, the program and the tools carry one version.
TEST_F(InstalledPackage, PackageProgramAndToolsShowOneVersion) {
    // With a single field name, dpkg-deb -f prints just that field's value.
    const Finished field = run(QStringLiteral("dpkg-deb"),
                               {QStringLiteral("-f"), s_package, QStringLiteral("Version")});
    ASSERT_EQ(field.exitCode, 0) << field.output.toStdString();
    // trimmed drops the newline dpkg-deb ends with.
    const QString version = field.output.trimmed();
    // kOvintaVersion comes from Version.h, the version the build itself carries.
    EXPECT_EQ(version, QLatin1String(kOvintaVersion));
    // The whole expected --version answer of each program, each built from the package's version.
    const struct {
        const char* program;
        QString expected;
    } answers[] = {
        {"lib/ovinta/ovinta", QStringLiteral("Ovinta ") + version},
        {"lib/ovinta/tavlomer", QStringLiteral("tavlomer ") + version},
        {"lib/ovinta/nconvert", QStringLiteral("nconvert (Ovinta) ") + version},
    };
    // The program answers on a terminal without any display.
    QProcessEnvironment terminal = QProcessEnvironment::systemEnvironment();
    // Removing these three leaves Qt nothing that names a display or platform, so --version and
    // --help must work without one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        terminal.remove(QLatin1String(name));
    // The whole trimmed output is compared, so any warning printed on stderr (merged by run())
    // also fails.
    for (const auto& answer : answers) {
        const Finished shown =
            run(installed(QLatin1String(answer.program)), {QStringLiteral("--version")}, terminal);
        EXPECT_EQ(shown.exitCode, 0) << answer.program;
        EXPECT_EQ(shown.output.trimmed(), answer.expected) << answer.program;
    }
    // --help is asked through the bin link with the same display-less environment.
    const Finished help =
        run(installed(QStringLiteral("bin/ovinta")), {QStringLiteral("--help")}, terminal);
    EXPECT_EQ(help.exitCode, 0) << help.output.toStdString();
    // The usage line must show that any number of files may follow the options.
    EXPECT_TRUE(help.output.contains(QStringLiteral("[options] [FILE...]")))
        << help.output.toStdString();
}

// "Open With Ovinta" from a file manager: the menu entry takes the chosen files and
// offers itself for every kind of picture the tools read.
TEST_F(InstalledPackage, MenuEntryOpensPicturesOfEveryKindTheToolsRead) {
    // The desktop entry as installed in share/applications.
    QFile file(installed(QStringLiteral("share/applications/example.brevmark.ovinta.desktop")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Lines are compared whole, so "Exec=ovinta %F" must appear exactly; %F is the desktop-entry
    // code for a list of files.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=ovinta %F")))
        << lines.join(u'\n').toStdString();
    // Exactly one MimeType line; two would leave it unclear which one the desktop reads.
    const QStringList typeLines = lines.filter(QRegularExpression(QStringLiteral("^MimeType=")));
    ASSERT_EQ(typeLines.size(), 1);
    // mid(9) drops "MimeType=", which is nine characters. A trailing ';' leaves an empty last
    // element, which no check looks for.
    const QStringList types = typeLines.first().mid(9).split(u';');
    // Each of these four types must be offered.
    for (const char* type : {"image/png", "image/jpeg", "image/webp", "image/bmp"})
        EXPECT_TRUE(types.contains(QLatin1String(type)))
            << type << " missing from " << types.join(u';').toStdString();
}

// The software centre's description: named by its id, launching the menu entry, with
// the licence, a screenshot, a content rating and this release with its date.
TEST_F(InstalledPackage, SoftwareCentreDataNamesTheLicenceTheReleaseAndTheMenuEntry) {
    QFile file(installed(QStringLiteral("share/metainfo/example.brevmark.ovinta.metainfo.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    // setContent is false for XML that does not parse.
    ASSERT_TRUE(document.setContent(&file));
    const QDomElement component = document.documentElement();
    // Text of the first child element with that name, trimmed; a missing child gives an empty
    // string, so the comparisons below fail instead of crashing.
    const auto text = [&component](const char* name) {
        return component.firstChildElement(QLatin1String(name)).text().trimmed();
    };
    EXPECT_EQ(text("id"), QStringLiteral("example.brevmark.ovinta"));
    EXPECT_EQ(text("project_license"), QStringLiteral("MIT"));
    EXPECT_EQ(text("launchable"), QStringLiteral("example.brevmark.ovinta.desktop"));
    // Only the presence of content_rating is required, not its contents.
    EXPECT_FALSE(component.firstChildElement(QStringLiteral("content_rating")).isNull());
    // A missing level in this chain yields a null element whose text is empty, so endsWith fails
    // rather than dereferencing anything.
    const QDomElement shot = component.firstChildElement(QStringLiteral("screenshots"))
                                 .firstChildElement(QStringLiteral("screenshot"))
                                 .firstChildElement(QStringLiteral("image"));
    EXPECT_TRUE(shot.text().endsWith(QStringLiteral(".png"))) << shot.text().toStdString();
    const QDomElement release = component.firstChildElement(QStringLiteral("releases"))
                                    .firstChildElement(QStringLiteral("release"));
    // The release entry must be this build's version, so the metadata cannot lag behind the
    // program.
    EXPECT_EQ(release.attribute(QStringLiteral("version")), QLatin1String(kOvintaVersion));
    // The date must parse as an ISO date; a missing attribute gives an empty string, which is not
    // valid.
    EXPECT_TRUE(QDate::fromString(release.attribute(QStringLiteral("date")), Qt::ISODate).isValid())
        << release.attribute(QStringLiteral("date")).toStdString();
}

TEST_F(InstalledPackage, NamesTheDebianPackagesOfTheLibrariesItLinks) {
    // With several field names, dpkg-deb prints "Name: value" lines, hence the substring checks
    // below.
    const Finished fields =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), s_package, QStringLiteral("Package"),
                                         QStringLiteral("Section"), QStringLiteral("Depends")});
    ASSERT_EQ(fields.exitCode, 0) << fields.output.toStdString();
    EXPECT_TRUE(fields.output.contains(QStringLiteral("Package: ovinta")))
        << fields.output.toStdString();
    EXPECT_TRUE(fields.output.contains(QStringLiteral("Section: graphics")))
        << fields.output.toStdString();
    // contains is a substring test on all three fields together, so each library's package name
    // only has to appear somewhere in them (normally in Depends).
    for (const char* library :
         {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libspng0"}) {
        EXPECT_TRUE(fields.output.contains(QLatin1String(library)))
            << library << " missing from " << fields.output.toStdString();
    }
}

TEST_F(InstalledPackage, InstalledJoinerJoinsTwoSamplesSideBySide) {
    const QStringList names = sampleNames();
    // The first two samples in name order are joined.
    ASSERT_GE(names.size(), 2);
    const QString first = installed(QStringLiteral("lib/ovinta/Samples/") + names[0]);
    const QString second = installed(QStringLiteral("lib/ovinta/Samples/") + names[1]);
    // Loaded directly so their sizes and pixels can be compared with the joined result.
    const QImage a(first), b(second);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());

    QTemporaryDir work;
    QFile list(work.filePath(QStringLiteral("filelist.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // One path per line, each ending in CRLF and encoded as UTF-8, the same form WriteTextFile
    // produces.
    list.write((first + QStringLiteral("\r\n") + second + QStringLiteral("\r\n")).toUtf8());
    list.close();
    const QString output = work.filePath(QStringLiteral("joined.png"));

    // The joiner's arguments: the direction, the list file and the output file.
    const Finished joined = run(installed(QStringLiteral("lib/ovinta/tavlomer")),
                                {QStringLiteral("horizontal"), list.fileName(), output});

    ASSERT_EQ(joined.exitCode, 0) << joined.output.toStdString();
    const QImage result(output);
    ASSERT_FALSE(result.isNull());
    // For example, 100x80 and 60x120 side by side give 160 wide and 120 high.
    EXPECT_EQ(result.width(), a.width() + b.width());
    EXPECT_EQ(result.height(), std::max(a.height(), b.height()));
    // Five pixels right of where the second picture should begin, and five down, must show the
    // second picture's pixel (5,5), so it sits right after the first and at the top.
    EXPECT_EQ(result.pixelColor(a.width() + 5, 5), b.pixelColor(5, 5));
}

// Started through the link in bin/, the program still takes lib/ovinta as its
// application folder: its first start records the samples found there.
TEST_F(InstalledPackage, ProgramStartedThroughTheLinkRecordsTheSamplesOfItsOwnFolder) {
    // A fresh HOME and config folder give the program no earlier settings and keep the user's
    // untouched; offscreen lets the window start without a display.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Started through the bin link with no files, as a first start from the menu would be.
    program.start(installed(QStringLiteral("bin/ovinta")), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();

    // Where SettingsStore expects the program's settings under the redirected config folder.
    const QString settingsFile = home.filePath(QStringLiteral("config/Brevmark/Brevmark.conf"));
    QString recorded;
    bool ended = false;
    const QDeadlineTimer deadline(30000);
    // Polls until the Snapshot value appears or thirty seconds pass.
    while (recorded.isEmpty() && !deadline.hasExpired()) {
        ended = program.waitForFinished(100);  // the poll's pause, and a crash shows at once
        // A program that ends before recording anything leaves the loop at once, and is reported
        // below with its output.
        if (ended) break;
        // A new SettingsStore each round, so each read sees what the program has written by then;
        // the value is empty until it is written.
        recorded = SettingsStore(settingsFile).read(QStringLiteral("Snapshot"), QString());
    }
    const QString output = QString::fromLocal8Bit(program.readAll());
    // The window should still be running; if it ended, it ended on its own, and its output shows
    // why.
    EXPECT_FALSE(ended) << "the program ended: " << output.toStdString();
    // The program is killed once the value is read, and awaited, so it does not outlive the test.
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }

    // The installed sample paths in name order, joined with '|'.
    QStringList expected;
    for (const QString& name : sampleNames())
        expected << installed(QStringLiteral("lib/ovinta/Samples/") + name);
    // The recorded value is stored scrambled and is unscrambled with this key. Because installed()
    // gives canonical paths, they match only if the program took the real lib/ovinta, not bin, as
    // its folder.
    EXPECT_EQ(UnscrambleText(recorded, QStringLiteral("marzipol")), expected.join(QLatin1Char('|')))
        << output.toStdString();
}

}  // namespace

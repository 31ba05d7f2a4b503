/*
 * Checks what the main window shows and stores after start-up. Each test prepares settings,
 * application-folder files and fake services, then calls start() to build the window. The
 * assertions read the window's controls, the settings file through stored(), and the reports and
 * messages the fakes collected. Parameterized suites replay stored values, random draws and skin
 * files through that same start-up; each case is named by its index and printed by its
 * description.
 */
#include "PointerFiles.h"
#include "WindowFixture.h"

#include "app/ErrorTags.h"
#include "ui/WindowPointer.h"

#include <QApplication>
#include <QHeaderView>

#include <ostream>

namespace {

using Startup = WindowFixture;

// With nothing stored, the defaults are Option1 and Option6 selected and the slider at 40. The
// output folder becomes the fake desktop plus a trailing slash, and of these values it is the only
// one written to the settings file.
TEST_F(Startup, FirstStartShowsTheDefaultsAndStoresTheOutputFolder) {
    start();

    EXPECT_TRUE(option("Option1")->isChecked());
    EXPECT_FALSE(option("Option2")->isChecked());
    EXPECT_TRUE(option("Option6")->isChecked());
    EXPECT_FALSE(option("Option7")->isChecked());
    EXPECT_EQ(control<QSlider>("Slider2")->value(), 40);
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), kTestDesktop + QStringLiteral("/"));
    EXPECT_EQ(stored(QStringLiteral("Text1")), kTestDesktop + QStringLiteral("/"));
    // Values that did not change are not stored by their handlers.
    EXPECT_EQ(stored(QStringLiteral("Option1")), QStringLiteral("<missing>"));
    EXPECT_EQ(stored(QStringLiteral("Slider2")), QStringLiteral("<missing>"));
    // A clean start must produce no failure report and no message box.
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Startup, CaptionColumnAndFocus) {
    settings.save(QStringLiteral("Text1"), QStringLiteral("Ovinta Pro Output"));
    applicationTitle.set(QStringLiteral("before start-up"));
    start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovinta"));
    EXPECT_EQ(applicationTitle.text(), QStringLiteral("Ovinta"));
    EXPECT_EQ(window->fileList().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("PNG File(s)"));
    EXPECT_EQ(list()->columnWidth(0), 433);
    EXPECT_FALSE(list()->isHeaderHidden());
    EXPECT_FALSE(list()->rootIsDecorated());
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list()->toolTip(),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                             "line to right and out of window to reveal full names."));
    EXPECT_EQ(window->focusWidget(), list());
}

// Stored values and what the window shows after start-up.
struct RestoreCase {
    const char* desc;
    std::vector<std::pair<const char*, const char*>> storedValues;
    const char* options;  // Option1, Option2, Option6, Option7: "x" selected, "-" cleared
    int slider;
    const char* text;
    // The report steps expected from errors.steps(), in order; an empty list means start-up
    // reports nothing.
    QList<int> reportedLines;
};

// Lets googletest print a failing case by its description instead of its raw bytes.
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.desc; }

class Restoring : public WindowFixture, public ::testing::WithParamInterface<RestoreCase> {};

// With nothing stored, the options read x-x- and the slider 40. Storing True for both options of a
// pair leaves the later one selected (-xx-), and numbers act like True except 0. A slider of 0,
// 101 or text fails step 140 alone and keeps 40, while 100 is kept. Four unreadable option values
// fail steps 132 to 138, one each, and leave the defaults.
TEST_P(Restoring, ControlsShowTheStoredValuesAndBadOnesAreReportedAtTheirLine) {
    const RestoreCase& c = GetParam();
    for (const auto& [key, value] : c.storedValues) {
        settings.save(QString::fromLatin1(key), QString::fromLatin1(value));
    }
    start();

    // Builds one character per option, in the same order as RestoreCase::options, so a default
    // start gives x-x-.
    QString options;
    for (const char* name : {"Option1", "Option2", "Option6", "Option7"}) {
        options += option(name)->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
    }
    EXPECT_EQ(options, QString::fromLatin1(c.options));
    EXPECT_EQ(control<QSlider>("Slider2")->value(), c.slider);
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(errors.steps(), c.reportedLines);
    for (const auto& report : errors.reports) {
        EXPECT_EQ(report.tag, QString::fromLatin1(ErrorTags::kFormLoad));
    }
}

// Same text as kTestDesktop plus a slash, kept as a C string because RestoreCase holds plain char
// pointers.
const char kDesktop[] = "/home/tester/Desktop/";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Startup, Restoring,
    ::testing::Values(
        RestoreCase{"the later option of a pair wins",
                    {{"Option1", "True"}, {"Option2", "True"}}, "-xx-", 40, kDesktop, {}},
        RestoreCase{"both formation options cleared stay cleared",
                    {{"Option1", "False"}, {"Option2", "False"}}, "--x-", 40, kDesktop, {}},
        RestoreCase{"clearing one option does not store over the other's key",
                    {{"Option6", "0"}, {"Option7", "tRUE"}}, "x--x", 40, kDesktop, {}},
        RestoreCase{"numbers select like True",
                    {{"Option1", "1"}, {"Option2", "-3"}, {"Option6", "1"}, {"Option7", "0"}},
                    "-xx-", 40, kDesktop, {}},
        RestoreCase{"slider and folder restored",
                    {{"Slider2", "75"}, {"Text1", "/srv/out/"}}, "x-x-", 75, "/srv/out/", {}},
        RestoreCase{"a slider that is not a number fails line 140 alone",
                    {{"Slider2", "abc"}, {"Text1", "/srv/out/"}}, "x-x-", 40, "/srv/out/", {140}},
        RestoreCase{"slider below its range", {{"Slider2", "0"}}, "x-x-", 40, kDesktop, {140}},
        RestoreCase{"slider above its range", {{"Slider2", "101"}}, "x-x-", 40, kDesktop, {140}},
        RestoreCase{"slider at its top", {{"Slider2", "100"}}, "x-x-", 100, kDesktop, {}},
        RestoreCase{"each bad option is reported at its own line",
                    {{"Option1", "yes"}, {"Option2", ""}, {"Option6", "x"}, {"Option7", "1e"}},
                    "x-x-", 40, kDesktop, {132, 134, 136, 138}},
        RestoreCase{"an empty stored folder stays empty", {{"Text1", ""}}, "x-x-", 40, "", {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });
// clang-format on

TEST_F(Startup, RestoredChangesAreStoredAgainByTheirHandlers) {
    // Both options stored as 1 make Option2 win, so Option1 moves off its default and its handler
    // writes False. The slider's leading space is dropped, and 60 is written back.
    settings.save(QStringLiteral("Option1"), QStringLiteral("1"));
    settings.save(QStringLiteral("Option2"), QStringLiteral("1"));
    settings.save(QStringLiteral("Slider2"), QStringLiteral(" 60"));
    start();
    EXPECT_EQ(stored(QStringLiteral("Option1")), QStringLiteral("False"));
    EXPECT_EQ(stored(QStringLiteral("Option2")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("Slider2")), QStringLiteral("60"));
}

TEST_F(Startup, WithoutADesktopFolderTheOutputFolderIsNotRestored) {
    // An empty desktop folder makes the output-folder step fail with report 142. The box stays
    // empty and the stored folder is left unchanged.
    userFolders.desktop.clear();
    settings.save(QStringLiteral("Text1"), QStringLiteral("/srv/out/"));
    start();
    EXPECT_EQ(errors.steps(), QList<int>{142});
    EXPECT_TRUE(control<QLineEdit>("Text1")->text().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("Text1")), QStringLiteral("/srv/out/"));
}

struct DrawCase {
    double random;
    bool opensHomePage;
};

class HomePageDraw : public WindowFixture, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(HomePageDraw, OpensTheHomePageOnlyWhenSevenIsDrawn) {
    // The fake random source answers start-up's single draw with this case's value.
    random.values = {GetParam().random};
    start();
    // Start-up seeds the random source exactly once, whatever is drawn.
    EXPECT_EQ(random.seeds, 1);
    const QStringList expected =
        GetParam().opensHomePage ? QStringList{QStringLiteral("https://brevmark.example/ovinta")}
                                 : QStringList{};
    EXPECT_EQ(shell.openedUrls, expected);
}

INSTANTIATE_TEST_SUITE_P(Startup, HomePageDraw,
                         ::testing::Values(DrawCase{0.0, false}, DrawCase{0.059, false},
                                           DrawCase{0.06, true}, DrawCase{0.0699, true},
                                           DrawCase{0.07, false}, DrawCase{0.999, false}));

TEST_F(Startup, CustomPointerIsLoadedFromTheApplicationFolder) {
    // A valid cursor file with its hot spot at (3, 5) is loaded at start-up. showCustom then
    // applies it to the window as a bitmap cursor that keeps that hot spot.
    appFolder.add(QStringLiteral("HAND-M.CUR"), cursorFileBytes(3, 5));
    start();
    EXPECT_TRUE(window->windowPointer().hasCustomPicture());
    window->windowPointer().showCustom();
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window->cursor().hotSpot(), QPoint(3, 5));
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Startup, MissingPointerFileIsNoFailure) {
    start();
    EXPECT_FALSE(window->windowPointer().hasCustomPicture());
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Startup, UnreadablePointerFileIsReportedAtLine106AndStartupGoesOn) {
    // Bytes that are not a cursor fail step 106 with the file's full path in the report. The later
    // steps still run, as the restored output folder shows.
    appFolder.add(QStringLiteral("HAND-M.CUR"), QByteArray("not a cursor"));
    start();
    ASSERT_EQ(errors.steps(), QList<int>{106});
    EXPECT_TRUE(
        errors.reports[0].description.contains(appFolder.file(QStringLiteral("HAND-M.CUR"))));
    EXPECT_FALSE(window->windowPointer().hasCustomPicture());
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), kTestDesktop + QStringLiteral("/"));
}

struct SkinCase {
    const char* desc;
    const char* path;  // created in the application folder; a final "/" makes a folder
    bool skinned;
};

void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.desc; }

class Skin : public WindowFixture, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(Skin, ButtonFaceBackgroundOnlyWithAnOrdinarySkinFile) {
    if (GetParam().path[0] != '\0') appFolder.add(QString::fromLatin1(GetParam().path));
    start();
    const QColor expected =
        GetParam().skinned ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white);
    // The default button colour must differ from white; otherwise skinned and unskinned windows
    // would look alike and the test could not tell them apart.
    ASSERT_NE(QApplication::palette().color(QPalette::Button), QColor(Qt::white));
    // With the skin file, the window, all three frames and the four options take the button-face
    // colour as their background; without it they stay white.
    EXPECT_EQ(window->palette().color(QPalette::Window), expected);
    for (const char* name : {"Frame1", "Frame2", "Frame3"}) {
        EXPECT_EQ(control<QGroupBox>(name)->palette().color(QPalette::Window), expected) << name;
    }
    for (const char* name : {"Option1", "Option2", "Option6", "Option7"}) {
        EXPECT_EQ(option(name)->palette().color(QPalette::Window), expected) << name;
    }
    EXPECT_TRUE(errors.reports.empty());
}

// Only an ordinary file at x/o.cjs counts. A folder of that name, or the file placed directly in
// the application folder, leaves the window unskinned.
INSTANTIATE_TEST_SUITE_P(Startup, Skin,
                         ::testing::Values(SkinCase{"no skin file", "", false},
                                           SkinCase{"skin file present", "x/o.cjs", true},
                                           SkinCase{"a folder of that name", "x/o.cjs/", false},
                                           SkinCase{"in the wrong folder", "o.cjs", false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace

namespace {

using SampleListAtStartup = WindowFixture;

// A picture in the Samples folder makes the first start store a non-empty Snapshot value.
TEST_F(SampleListAtStartup, FirstStartRecordsTheSampleFiles) {
    appFolder.add(QStringLiteral("Samples/first.png"), QByteArray("x"));
    start();
    EXPECT_NE(stored(QStringLiteral("Snapshot")), QStringLiteral("<missing>"));
    EXPECT_FALSE(stored(QStringLiteral("Snapshot")).isEmpty());
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(SampleListAtStartup, ARecordedListIsKept) {
    appFolder.add(QStringLiteral("Samples/first.png"), QByteArray("x"));
    // A Snapshot already stored is not replaced at start-up, even though a sample file exists.
    settings.save(QStringLiteral("Snapshot"), QStringLiteral("recorded before"));
    start();
    EXPECT_EQ(stored(QStringLiteral("Snapshot")), QStringLiteral("recorded before"));
}

TEST_F(SampleListAtStartup, WindowHasTheProgramIcon) {
    start();
    EXPECT_FALSE(window->windowIcon().isNull());
}

}  // namespace

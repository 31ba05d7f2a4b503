/*
 * Runs the main window's start-up as numbered steps of a Procedure tagged for form load. Each step
 * is a lambda that may throw StepFailure. The readers here turn a stored setting that does not
 * parse, or is out of range, into a StepFailure whose message names the key, the settings file and
 * the stored text, so the control keeps its current value. Options reach their controls through
 * OptionHandlers, while the slider and the output folder box are set directly.
 */
#include "ui/FormLoad.h"

#include "app/ErrorTags.h"
#include "app/Helpers.h"
#include "app/Procedure.h"
#include "app/ProductInfo.h"
#include "app/SampleFiles.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "ui/ApplySkin.h"
#include "ui/FileListModel.h"
#include "ui/FileListView.h"
#include "ui/OptionHandlers.h"
#include "ui/PointerFile.h"
#include "ui/WindowPointer.h"

#include <QIcon>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>

namespace {

// The file list's one column: 6500 twips at 15 twips to the pixel.
constexpr int kColumnWidth = 433;
constexpr int kSliderMinimum = 1;
constexpr int kSliderMaximum = 100;
// One start in a hundred opens the maker's home page.
constexpr int kHomePageNumber = 7;

// For key Slider2 holding "250" this reads: The setting Slider2 in <settings file> holds "250",
// which is not a whole number from 1 to 100.
QString storedValueFailure(const SettingsStore& settings, const QString& key, const QString& stored,
                           const QString& expected) {
    return QStringLiteral("The setting %1 in %2 holds \"%3\", which is not %4.")
        .arg(key, settings.filePath(), stored, expected);
}

bool readBoolean(const SettingsStore& settings, const QString& key, bool defaultValue) {
    // The default goes in as the text "1" or "0", so a missing key gives the default through the
    // same parse as a stored value.
    const QString stored =
        settings.read(key, defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
    const std::optional<bool> value = parseBoolean(stored);
    if (!value) {
        throw StepFailure(
            storedValueFailure(settings, key, stored, QStringLiteral("True, False or a number")));
    }
    return *value;
}

int readSliderValue(const SettingsStore& settings, int current) {
    const QString key = QStringLiteral("Slider2");
    // The default is the slider's current value, 40 from createForm1Controls, so a missing key
    // leaves it unchanged. "0" and "101" both parse, but they fail the range check.
    const QString stored = settings.read(key, QString::number(current));
    const std::optional<int> value = parseWholeNumber(stored);
    if (!value || *value < kSliderMinimum || *value > kSliderMaximum) {
        throw StepFailure(storedValueFailure(settings, key, stored,
                                             QStringLiteral("a whole number from 1 to 100")));
    }
    return *value;
}

void loadCustomPointer(const QString& path, WindowPointer& pointer) {
    // An empty result means the file could not be loaded; the window pointer then keeps its
    // picture and the failure is reported.
    const std::optional<QCursor> cursor = loadPointerFile(path);
    if (!cursor) throw StepFailure(pointerFileFailure(path));
    pointer.setCustomPicture(*cursor);
}

void homePageDraw(const Services& services) {
    services.random.seedFromTimer();
    // The draw scales next() by 100, truncates and adds 1. For example, next() = 0.065 gives 6 + 1
    // = 7, the home page number.
    const int drawn = static_cast<int>(services.random.next() * 100) + 1;
    if (drawn == kHomePageNumber) {
        services.shell.openUrl(QString::fromLatin1(ProductInfo::kHomePage));
    }
}

// Records the sample files when no list of them is stored yet (a first start).
void checkSampleList(const Services& services) {
    // A missing or empty Snapshot value counts as no list.
    if (services.settings.read(QStringLiteral("Snapshot"), QString()).isEmpty()) {
        BuildSampleList(services);
    }
}

}  // namespace

void runFormLoad(QWidget& window, const Services& services, const Form1Controls& controls,
                 FileListModel& fileList, WindowPointer& pointer, OptionHandlers& options) {
    // The first number of each step or test is the number that its failure is reported with.
    Procedure load(services.errors, QString::fromLatin1(ErrorTags::kFormLoad));
    const QString folder = services.applicationFolder;
    SettingsStore& settings = services.settings;

    load.step(100, [&] { ApplySkin(window, folder); });
    const QString pointerPath = folder + QStringLiteral("/HAND-M.CUR");
    // The test only decides whether the pointer step runs; a missing HAND-M.CUR skips that step
    // without an error.
    if (load.test(104, [&] { return PathExists(pointerPath); })) {
        load.step(106, [&] { loadCustomPointer(pointerPath, pointer); });
    }
    load.step(108, [&] { homePageDraw(services); });
    load.step(108, [&] { checkSampleList(services); });
    load.step(124, [&] { checkSampleList(services); });

    load.step(126, [&] { window.setWindowTitle(QString::fromLatin1(ProductInfo::kProductTitle)); });
    load.step(126, [&] { window.setWindowIcon(QIcon(QStringLiteral(":/icons/ovinta.png"))); });
    load.step(126, [&] { SetShortAppTitle(services.applicationTitle); });
    // Until this step the column header is empty.
    load.step(128, [&] { fileList.setHeaderText(QStringLiteral("PNG File(s)")); });
    load.step(130, [&] { controls.listView1->setColumnWidth(0, kColumnWidth); });

    // Each restored value goes through its control, so a change is stored again.
    load.step(132, [&] {
        options.restoreOption(*controls.option1,
                              readBoolean(settings, QStringLiteral("Option1"), true));
    });
    load.step(134, [&] {
        options.restoreOption(*controls.option2,
                              readBoolean(settings, QStringLiteral("Option2"), false));
    });
    load.step(136, [&] {
        options.restoreOption(*controls.option6,
                              readBoolean(settings, QStringLiteral("Option6"), true));
    });
    load.step(138, [&] {
        options.restoreOption(*controls.option7,
                              readBoolean(settings, QStringLiteral("Option7"), false));
    });
    load.step(140, [&] {
        controls.slider2->setValue(readSliderValue(settings, controls.slider2->value()));
    });
    load.step(142, [&] {
        // The default comes first: without a desktop folder nothing is restored.
        const QString desktop = GetDesktopFolder(services.userFolders);
        controls.text1->setText(settings.read(QStringLiteral("Text1"), desktop));
    });
}

// The pictures the build puts beside the program: the same samples as in assets/,
// each one readable, and pointers that Qt reads from their cursor and icon files.
#include "app/ApplicationTitle.h"
#include "app/Helpers.h"
#include "app/SampleFiles.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "support/FakeServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>

#include <ostream>

namespace {

// Folder of the built program, taken from a compile definition.
const QString kBinFolder = QStringLiteral(OVINTA_BIN_DIR);
// tests/data/../../assets: the pictures as committed.
const QString kAssetsFolder = QDir::cleanPath(QStringLiteral(OVINTA_TEST_DATA "/../../assets"));

// Plain files only, sorted by name ignoring case, so the committed folder and the built one list
// in the same order and compare as lists.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

TEST(SampleFilesAssets, BuildPutsTheCommittedSamplesBesideTheProgram) {
    const QStringList committed = filesIn(kAssetsFolder + QStringLiteral("/Samples"));
    // At least three samples, so the size and transparency checks below have something to compare.
    ASSERT_GE(committed.size(), 3);
    EXPECT_EQ(filesIn(sampleFolder(kBinFolder)), committed);

    QSet<QSize> sizes;
    bool someTransparent = false;
    bool someOpaque = false;
    for (const QString& name : committed) {
        const QImage picture(sampleFolder(kBinFolder) + QLatin1Char('/') + name);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        // Each sample's size goes into a set, and the check after the loop needs as many sizes as
        // files, so no two samples may share a size.
        sizes.insert(picture.size());
        (picture.hasAlphaChannel() ? someTransparent : someOpaque) = true;
    }
    // A join of the samples shows both kinds of canvas rest: sizes differ, and
    // transparent pictures sit next to opaque ones.
    EXPECT_EQ(sizes.size(), committed.size());
    EXPECT_TRUE(someTransparent);
    EXPECT_TRUE(someOpaque);
}

// Runs the real settings store in a temporary home against the built program's folder, so
// recording and loading use the actual sample files.
TEST(SampleFilesAssets, FirstStartBesideTheProgramRecordsEverySample) {
    QTemporaryDir home;
    SettingsStore settings(home.filePath(QStringLiteral("Brevmark.conf")));
    FakeDialogs dialogs;
    FakeShell shell;
    FakeClock clock;
    FakeRandom random;
    RecordingErrorReporter errors;
    FakeUserFolders userFolders;
    ApplicationTitle applicationTitle;
    const Services services{settings,    dialogs,          shell,     clock, random, errors,
                            userFolders, applicationTitle, kBinFolder};

    BuildSampleList(services);
    VectorFileList list;
    LoadSampleFiles(services, list);

    QStringList expected;
    for (const QString& name : filesIn(kAssetsFolder + QStringLiteral("/Samples")))
        expected << kBinFolder + QStringLiteral("/Samples/") + name;
    // The list holds full paths under the program folder, in the committed folder's
    // case-insensitive name order.
    EXPECT_EQ(list.items, expected);
}

struct PointerCase {
    const char* desc;
    const char* file;
    QPoint tip;  // an opaque pixel where the pointer points
};

void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.desc; }

class PointerFileTest : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerFileTest, QtReadsItAsA32PixelPointerWithTransparency) {
    const PointerCase& c = GetParam();
    // Both the committed file and its copy beside the program must decode and pass the same
    // checks.
    for (const QString& folder : {kAssetsFolder, kBinFolder}) {
        QImageReader reader(folder + QLatin1Char('/') + QLatin1String(c.file));
        const QImage pointer = reader.read();
        ASSERT_FALSE(pointer.isNull())
            << folder.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(pointer.size(), QSize(32, 32));
        // The tip pixel is fully opaque and the top-right corner fully transparent, which shows
        // the reader kept the alpha channel.
        EXPECT_EQ(pointer.pixelColor(c.tip).alpha(), 255);
        EXPECT_EQ(pointer.pixelColor(31, 0).alpha(), 0);  // the corner is see-through
    }
}

// No name generator is given, so gtest names these cases by their index.
INSTANTIATE_TEST_SUITE_P(Pointers, PointerFileTest,
                         ::testing::Values(PointerCase{"hand pointer", "HAND-M.CUR", {6, 0}},
                                           PointerCase{"drag pointer", "drag.ico", {0, 0}}));

}  // namespace

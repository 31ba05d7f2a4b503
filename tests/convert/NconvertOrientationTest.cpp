// The built nconvert writes photos as they are shown: a JPEG of each of the eight
// EXIF orientations becomes an upright bitmap and PNG of the shown size; one without
// orientation, or with orientation 1, converts to the same bytes as before.
#include "imaging/OrientedPictures.h"
#include "joiner/ToolTestSupport.h"
#include "support/SandboxDir.h"

#include <QDir>

using namespace picturetest;
using namespace tooltest;

namespace {

// The built tool's name, resolved by runTool from the test support.
const QString kTool = QStringLiteral("nconvert");

class NconvertOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

// The picture for each orientation case is written once, then converted to both targets in turn.
// The second conversion reads the same JPEG again, so each target is checked from the original
// input.
TEST_P(NconvertOrientationTest, WritesThePictureUpright) {
    SandboxDir dir;
    const QString input = dir.file(QStringLiteral("photo.jpg"));
    writeFileBytes(input.toStdString(), orientedJpeg(GetParam()));
    for (const char* target : {"bmp", "png"}) {
        const ToolRun run =
            runTool(kTool, {QStringLiteral("-out"), QString::fromLatin1(target), input});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        Pixels written;
        // The tool writes beside its input with the last extension replaced, so the output is
        // "photo." followed by the target.
        const std::string output = dir.file(QStringLiteral("photo.")).toStdString() + target;
        ASSERT_TRUE(readPixels(output, 64, written).ok()) << target;
        // The decoded output must show the block layout of kUpright, whatever orientation tag the
        // input carried.
        EXPECT_TRUE(showsBlocks(written, kUpright, kBlock, 12)) << target;
    }
}

// Each entry of kOrientationCases becomes one test instance.
INSTANTIATE_TEST_SUITE_P(EveryOrientation, NconvertOrientationTest,
                         ::testing::ValuesIn(kOrientationCases));

// Both inputs are called p.jpg, in separate folders, so their outputs share a file name. The only
// difference left is the EXIF block, which makes a byte-for-byte comparison meaningful.
TEST(NconvertOrientation, WithoutOrientationOrWithOrientationOneTheOutputIsUnchanged) {
    SandboxDir dir;
    const Bytes plain = encodeJpeg(blockPicture("CF/BE/AD"));
    QDir().mkpath(dir.file(QStringLiteral("plain")));
    QDir().mkpath(dir.file(QStringLiteral("one")));
    writeFileBytes(dir.file(QStringLiteral("plain/p.jpg")).toStdString(), plain);
    writeFileBytes(dir.file(QStringLiteral("one/p.jpg")).toStdString(),
                   withJpegExif(plain, exifTiff(1, false)));
    for (const char* target : {"bmp", "png"}) {
        for (const char* folder : {"plain", "one"}) {
            const ToolRun run =
                runTool(kTool, {QStringLiteral("-out"), QString::fromLatin1(target),
                                dir.file(QString::fromLatin1(folder) + QStringLiteral("/p.jpg"))});
            // Every conversion must succeed before any output is compared, or a missing file could
            // compare equal to another missing file.
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        }
        const QString name = QStringLiteral("/p.") + QString::fromLatin1(target);
        const QByteArray before = fileBytes(dir.file(QStringLiteral("plain") + name));
        // A non-empty first output keeps two empty reads from passing the equality check below.
        EXPECT_FALSE(before.isEmpty()) << target;
        EXPECT_EQ(fileBytes(dir.file(QStringLiteral("one") + name)), before) << target;
    }
}

}  // namespace

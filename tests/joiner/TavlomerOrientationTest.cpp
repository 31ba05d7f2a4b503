// The built tavlomer joins photos as they are shown: every JPEG of the eight EXIF
// orientations lands upright, and takes the shown size in the layout, both ways;
// one without orientation, or with orientation 1, gives the same file as before.
#include "ToolTestSupport.h"
#include "imaging/OrientedPictures.h"
#include "support/SandboxDir.h"

using namespace picturetest;
using namespace tooltest;

namespace {

// The tool name that every run in this file passes to runTool.
const QString kTool = QStringLiteral("tavlomer");

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Joins the pictures listed, one a line, into `output`.
ToolRun join(const SandboxDir& dir, const char* mode, const QStringList& paths,
             const QString& output) {
    // The list is rewritten at the same path on every call, so each run reads only the paths given
    // to it. Paths are joined by LF with no final line end.
    writeBytes(dir.file(QStringLiteral("list.txt")), paths.join(QLatin1Char('\n')).toUtf8());
    return runTool(kTool,
                   {QString::fromLatin1(mode), dir.file(QStringLiteral("list.txt")), output});
}

// The parameter is the mode string, passed to the tool as is. Any value other than "horizontal" is
// expected to stack the pictures vertically.
class TavlomerOrientationTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TavlomerOrientationTest, EveryOrientationLandsUprightAtItsShownSize) {
    SandboxDir dir;
    const bool horizontal = std::string(GetParam()) == "horizontal";
    QStringList paths;
    for (const OrientationCase& c : kOrientationCases) {
        // There is one file per case, named by its orientation number, so the list order and the
        // slot order follow kOrientationCases.
        paths << dir.file(QStringLiteral("photo-%1.jpg").arg(c.orientation));
        // The flag passed to orientedJpeg is true for even orientations and false for odd ones, so
        // both settings are used across the cases.
        writeFileBytes(paths.back().toStdString(), orientedJpeg(c, c.orientation % 2 == 0));
    }
    const QString output = dir.file(QStringLiteral("joined.png"));
    const ToolRun run = join(dir, GetParam(), paths, output);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    Pixels joined;
    ASSERT_TRUE(readPixels(output.toStdString(), 64, joined).ok());
    // Each picture, once shown upright, is 3 x 2 blocks. Eight cases joined horizontally therefore
    // give 24 x 2 blocks, and joined vertically give 3 x 16 blocks.
    const std::uint32_t width = 3 * kBlock, height = 2 * kBlock;
    const std::uint32_t count = std::size(kOrientationCases);
    ASSERT_EQ(joined.width, horizontal ? width * count : width);
    ASSERT_EQ(joined.height, horizontal ? height : height * count);
    // The i-th slot starts at i*width or i*height in list order. Each slot must show kUpright
    // within a tolerance of 12, and a failure names its orientation.
    for (std::uint32_t i = 0; i < count; ++i)
        EXPECT_TRUE(showsBlocks(
            crop(joined, horizontal ? i * width : 0, horizontal ? 0 : i * height, width, height),
            kUpright, kBlock, 12))
            << "orientation " << kOrientationCases[i].orientation;
}

INSTANTIATE_TEST_SUITE_P(Modes, TavlomerOrientationTest,
                         ::testing::Values("horizontal", "vertical"));

TEST(TavlomerOrientation, WithoutOrientationOrWithOrientationOneTheOutputIsUnchanged) {
    SandboxDir dir;
    // The pixels are encoded once and then written twice, once bare and once with an orientation-1
    // EXIF block, so the two inputs differ only in metadata.
    const Bytes plain = encodeJpeg(blockPicture("CF/BE/AD"));
    const QString plainPath = dir.file(QStringLiteral("plain.jpg"));
    const QString onePath = dir.file(QStringLiteral("one.jpg"));
    writeFileBytes(plainPath.toStdString(), plain);
    writeFileBytes(onePath.toStdString(), withJpegExif(plain, exifTiff(1, true)));
    // A second picture from the test data makes this a real join. In both modes the first picture
    // stays at the origin.
    const QString other = qs(dataPath("pictures/photo-420.jpg"));
    for (const char* mode : {"horizontal", "vertical"}) {
        const QString before = dir.file(QStringLiteral("before.png"));
        const QString after = dir.file(QStringLiteral("after.png"));
        ASSERT_EQ(join(dir, mode, {plainPath, other}, before).exitCode, 0);
        ASSERT_EQ(join(dir, mode, {onePath, other}, after).exitCode, 0);
        // The outputs must match byte for byte, not just in pixels, so any extra handling of
        // orientation 1 would show here.
        EXPECT_EQ(fileBytes(before), fileBytes(after)) << mode;
        Pixels joined;
        ASSERT_TRUE(readPixels(before.toStdString(), 64, joined).ok());
        // The first picture sits at (0,0) in both modes. Its region is checked against the same
        // block description it was built from.
        EXPECT_TRUE(showsBlocks(crop(joined, 0, 0, 2 * kBlock, 3 * kBlock), "CF/BE/AD", kBlock, 12))
            << mode;
    }
}

}  // namespace

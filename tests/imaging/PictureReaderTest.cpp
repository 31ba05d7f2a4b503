// Our picture readers against Qt's: every valid PngSuite picture (all colour types,
// bit depths 1 to 16, palettes with transparency, interlaced) and the JPEG and WebP
// fixtures decode to the same RGBA pixels, whatever the number of rows asked at once.
#include "imaging/PictureTestSupport.h"

#include "imaging/PictureReader.h"
#include "support/SandboxDir.h"

#include <spng.h>

#include <cmath>

using namespace picturetest;

namespace {

// Qt misreads a 16-bit truecolour PNG whose transparency chunk names a colour: it
// shows that colour neither transparent nor as stored (ImageMagick and libvips make
// those pixels transparent, as the PNG format says). For such a file the judge is
// libspng's plain 16-bit samples, rounded, with the named colour made transparent
// here. Returns false for every other file.
bool colourKeyJudge(const std::string& path, Pixels& judge) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    spng_set_png_file(ctx.get(), file.get());
    spng_ihdr header{};
    spng_trns trns{};
    if (spng_get_ihdr(ctx.get(), &header) != 0 || header.bit_depth != 16 ||
        header.color_type != SPNG_COLOR_TYPE_TRUECOLOR || spng_get_trns(ctx.get(), &trns) != 0)
        return false;
    std::vector<std::uint16_t> wide(std::size_t{header.width} * header.height * 4);
    if (spng_decode_image(ctx.get(), wide.data(), wide.size() * 2, SPNG_FMT_RGBA16, 0) != 0)
        return false;
    judge = blankPixels(header.width, header.height);
    for (std::size_t i = 0; i < wide.size(); i += 4) {
        const bool key =
            wide[i] == trns.red && wide[i + 1] == trns.green && wide[i + 2] == trns.blue;
        for (int s = 0; s < 3; ++s)
            judge.rgba[i + s] = static_cast<std::uint8_t>(std::lround(wide[i + s] / 257.0));
        judge.rgba[i + 3] = key ? 0 : 255;
    }
    return true;
}

struct DecodeCase {
    std::string file;  // under the test data folder
    int tolerance;
    std::uint32_t bandRows;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.file << " in bands of " << c.bandRows;
}

std::vector<DecodeCase> pngSuiteCases() {
    std::vector<DecodeCase> cases;
    const std::uint32_t bands[] = {1, 7, 32, 1000};
    for (const std::string& name : dataFiles("pngsuite", [](const std::string& n) {
             return n.ends_with(".png") && !n.starts_with("x");
         })) {
        // Qt rounds 16-bit samples to 8 bits by a cheaper formula than ours (which is
        // round(v * 255 / 65535)): they may differ by one.
        const int tolerance = name.find("16") != std::string::npos ? 1 : 0;
        cases.push_back({"pngsuite/" + name, tolerance, bands[cases.size() % 4]});
    }
    return cases;
}

class PictureDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PictureDecodeTest, MatchesQt) {
    const DecodeCase& c = GetParam();
    const std::string path = dataPath(c.file);
    Pixels ours;
    const Status status = readPixels(path, c.bandRows, ours);
    ASSERT_TRUE(status.ok()) << status.message();
    Pixels judge;
    if (!colourKeyJudge(path, judge)) judge = qtPixels(path);
    EXPECT_TRUE(samePixels(ours, judge, c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(PngSuite, PictureDecodeTest, ::testing::ValuesIn(pngSuiteCases()));

INSTANTIATE_TEST_SUITE_P(Fixtures, PictureDecodeTest,
                         ::testing::Values(DecodeCase{"pictures/photo.jpg", 0, 5},
                                           DecodeCase{"pictures/photo-progressive.jpg", 0, 32},
                                           DecodeCase{"pictures/photo-grey.jpg", 0, 1},
                                           // Inverted (Adobe) inks; Qt converts them by a slightly
                                           // different rounding.
                                           DecodeCase{"pictures/photo-cmyk.jpg", 1, 9},
                                           DecodeCase{"pictures/photo-lossy.webp", 0, 4},
                                           DecodeCase{"pictures/alpha-lossless.webp", 0, 20}));

TEST(PictureReader, LosslessWebpKeepsEveryPixelOfItsSource) {
    Pixels webp;
    ASSERT_TRUE(readPixels(dataPath("pictures/alpha-lossless.webp"), 3, webp).ok());
    EXPECT_TRUE(samePixels(webp, qtPixels(dataPath("pictures/alpha.png"))));
}

TEST(PictureReader, InfoGivesFormatAndSizeWithoutPixels) {
    struct Case {
        const char* file;
        PictureFormat format;
        std::uint32_t width, height;
    } const cases[] = {
        {"pngsuite/basi6a16.png", PictureFormat::Png, 32, 32},
        {"pngsuite/s35n3p04.png", PictureFormat::Png, 35, 35},
        {"pictures/photo.jpg", PictureFormat::Jpeg, 48, 32},
        {"pictures/alpha-lossless.webp", PictureFormat::Webp, 24, 20},
    };
    for (const Case& c : cases) {
        PictureInfo info;
        const Status status = PictureReader::readInfo(dataPath(c.file), info);
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(info.format, c.format) << c.file;
        EXPECT_EQ(info.width, c.width) << c.file;
        EXPECT_EQ(info.height, c.height) << c.file;
    }
}

TEST(PictureReader, RefusesMoreRowsThanAreLeft) {
    std::unique_ptr<PictureReader> reader;
    ASSERT_TRUE(PictureReader::open(dataPath("pngsuite/basn2c08.png"), reader).ok());
    std::vector<std::uint8_t> rows(32 * 4 * 33);
    EXPECT_EQ(reader->readRows(rows.data(), 32 * 4, 33).kind(), StatusKind::Internal);
    ASSERT_TRUE(reader->readRows(rows.data(), 32 * 4, 32).ok());
    EXPECT_EQ(reader->rowsLeft(), 0u);
    EXPECT_EQ(reader->readRows(rows.data(), 32 * 4, 1).kind(), StatusKind::Internal);
}

TEST(PictureReader, FormatIsToldByContentNotName) {
    // A PNG named .jpg and a JPEG named .png still read as what they are.
    const struct {
        const char* source;
        const char* disguise;
        PictureFormat format;
    } cases[] = {{"pngsuite/basn6a08.png", "looks-like.jpg", PictureFormat::Png},
                 {"pictures/photo.jpg", "looks-like.png", PictureFormat::Jpeg}};
    SandboxDir sandbox;
    const std::filesystem::path folder = sandbox.path().toStdString();
    for (const auto& c : cases) {
        const std::filesystem::path copy = folder / c.disguise;
        std::filesystem::copy_file(dataPath(c.source), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        PictureInfo info;
        ASSERT_TRUE(PictureReader::readInfo(copy.string(), info).ok()) << c.disguise;
        EXPECT_EQ(info.format, c.format) << c.disguise;
        Pixels ours;
        ASSERT_TRUE(readPixels(copy.string(), 8, ours).ok());
        EXPECT_TRUE(samePixels(ours, qtPixels(dataPath(c.source))));
    }
}

}  // namespace

// PNG pictures written row by row read back, through libspng, exactly as given.
#include "PngDecodeForTest.h"
#include "WriterTestSupport.h"

#include "imaging/PngRowWriter.h"
#include "support/SandboxDir.h"

#include <zlib.h>

using namespace writertest;

namespace {

struct RoundTrip {
    const char* desc;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t rowsPerCall;  // how the rows are handed over
    int threads;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.desc; }

class PngRoundTripTest : public ::testing::TestWithParam<RoundTrip> {
protected:
    SandboxDir m_dir;
};

TEST_P(PngRoundTripTest, DecodesToTheSamePixels) {
    const RoundTrip& c = GetParam();
    const std::string path = m_dir.path().toStdString() + "/joined.png";
    const auto pixels = mixedPicture(c.width, c.height, c.width * 31 + c.height);

    PngRowWriter writer;
    Status status = writer.open(path, c.width, c.height, PngEncodeOptions{c.threads});
    ASSERT_TRUE(status.ok()) << status.message();
    for (std::uint32_t y = 0; y < c.height; y += c.rowsPerCall) {
        const std::uint32_t rows = std::min(c.rowsPerCall, c.height - y);
        status = writer.writeRows(pixels.data() + std::size_t{y} * c.width * 4, rows);
        ASSERT_TRUE(status.ok()) << status.message();
    }
    status = writer.finish();
    ASSERT_TRUE(status.ok()) << status.message();

    const DecodedPng decoded = decodePng(readFile(path));
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.colourType, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
    EXPECT_EQ(decoded.bitDepth, 8);
    EXPECT_TRUE(decoded.rgba == pixels) << "pixels differ";
    EXPECT_EQ(namesIn(m_dir.path().toStdString()), std::set<std::string>{"joined.png"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTripTest,
                         ::testing::Values(RoundTrip{"one pixel", 1, 1, 1, 2},
                                           RoundTrip{"one column", 1, 257, 3, 2},
                                           RoundTrip{"one row", 613, 1, 1, 2},
                                           RoundTrip{"odd width, row by row", 37, 13, 1, 2},
                                           RoundTrip{"odd width, all at once", 37, 13, 13, 2},
                                           RoundTrip{"uneven batches", 101, 77, 10, 2},
                                           RoundTrip{"several IDAT chunks", 401, 300, 64, 2},
                                           RoundTrip{"one worker", 129, 65, 7, 1}));

// Reads the zlib data of all IDAT chunks and returns the filter type of each row.
std::vector<int> rowFilters(const std::vector<std::uint8_t>& file, std::uint32_t w,
                            std::uint32_t h) {
    std::vector<std::uint8_t> compressed;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = (std::uint32_t{file[at]} << 24) | (file[at + 1] << 16) |
                                     (file[at + 2] << 8) | file[at + 3];
        if (std::string(file.begin() + static_cast<long>(at) + 4,
                        file.begin() + static_cast<long>(at) + 8) == "IDAT")
            compressed.insert(compressed.end(), file.begin() + static_cast<long>(at) + 8,
                              file.begin() + static_cast<long>(at) + 8 + length);
        at += 12 + length;
    }
    const std::size_t stride = std::size_t{w} * 4 + 1;
    std::vector<std::uint8_t> raw(stride * h);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, compressed.data(), compressed.size()), Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    std::vector<int> filters;
    for (std::uint32_t y = 0; y < h; ++y) filters.push_back(raw[y * stride]);
    return filters;
}

// Flat areas, gradients and noise call for different filters; every one of the five
// must then undo exactly, which only a reader that applies them can show.
TEST(PngRowWriterTest, MixedContentUsesEveryFilterAndStillDecodesExactly) {
    SandboxDir dir;
    const std::string path = dir.path().toStdString() + "/mixed.png";
    const std::uint32_t w = 64, h = 160;
    std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
    std::mt19937 random(7);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[(std::size_t{y} * w + x) * 4];
            for (std::uint32_t c = 0; c < 4; ++c) {
                switch ((y / 8) % 5) {
                    case 0:
                        p[c] = static_cast<std::uint8_t>(random() % 3 + 255);
                        break;  // -1, 0 or 1
                    case 1:
                        p[c] = static_cast<std::uint8_t>(x * 4 + c * 60 + random() % 3);
                        break;
                    case 2:
                        p[c] = static_cast<std::uint8_t>(y * 5 + c * 60 + random() % 3);
                        break;
                    case 3: {  // each value near the mean of its left and upper neighbours
                        const unsigned left = x > 0 ? (p - 4)[c] : 0;
                        const unsigned up = (p - std::size_t{w} * 4)[c];
                        p[c] = static_cast<std::uint8_t>(((left + up) >> 1) + random() % 3 - 1);
                        break;
                    }
                    default:
                        p[c] = static_cast<std::uint8_t>(((x + y) * 2 + random() % 4) + c * 60);
                        break;
                }
            }
        }
    }
    PngRowWriter writer;
    ASSERT_TRUE(writer.open(path, w, h).ok());
    ASSERT_TRUE(writer.writeRows(pixels.data(), h).ok());
    ASSERT_TRUE(writer.finish().ok());

    const std::vector<std::uint8_t> file = readFile(path);
    const std::vector<int> filters = rowFilters(file, w, h);
    EXPECT_EQ(std::set<int>(filters.begin(), filters.end()), (std::set<int>{0, 1, 2, 3, 4}));
    const DecodedPng decoded = decodePng(file);
    ASSERT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.rgba == pixels);
}

TEST(PngRowWriterTest, SidesBeyondWhatPngStoresAreRefused) {
    SandboxDir dir;
    const std::string path = dir.path().toStdString() + "/huge.png";
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {0x80000000u, 1}, {1, 0x80000000u}, {0xffffffffu, 0xffffffffu}};
    for (const auto& [w, h] : sizes) {
        PngRowWriter writer;
        const Status status = writer.open(path, w, h);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.message(), "cannot write '" + path +
                                        "': the picture is too large for PNG (" +
                                        std::to_string(w) + " x " + std::to_string(h) + " pixels)");
    }
    EXPECT_TRUE(namesIn(dir.path().toStdString()).empty());
}

}  // namespace

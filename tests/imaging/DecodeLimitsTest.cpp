// Pictures just within the decoding limits open: the limits refuse only what asks for
// more than a picture may take (the refusals are in BrokenPictureTest). Where that is
// cheap, every row is read as well and its pixels checked.
#include "imaging/PictureTestSupport.h"

#include "imaging/PictureReader.h"

using namespace picturetest;

namespace {

struct WithinCase {
    std::string file;
    std::uint32_t width;
    std::uint32_t height;
    // Every pixel of a picture whose rows are read; empty: only opened.
    std::vector<std::uint8_t> pixel;
};

void PrintTo(const WithinCase& c, std::ostream* os) { *os << c.file; }

class WithinLimitsTest : public ::testing::TestWithParam<WithinCase> {};

TEST_P(WithinLimitsTest, Opens) {
    const WithinCase& c = GetParam();
    std::unique_ptr<PictureReader> reader;
    const Status opened = PictureReader::open(dataPath(c.file), reader);
    ASSERT_TRUE(opened.ok()) << opened.message();
    EXPECT_EQ(reader->info().width, c.width);
    EXPECT_EQ(reader->info().height, c.height);
    if (c.pixel.empty()) return;

    const std::size_t stride = std::size_t{c.width} * 4;
    std::vector<std::uint8_t> band(stride * 4096);
    std::uint32_t y = 0;
    while (reader->rowsLeft() > 0) {
        const std::uint32_t rows = std::min(4096u, reader->rowsLeft());
        const Status s = reader->readRows(band.data(), stride, rows);
        ASSERT_TRUE(s.ok()) << s.message();
        for (std::size_t i = 0; i < stride * rows; i += 4)
            ASSERT_TRUE(std::equal(c.pixel.begin(), c.pixel.end(), band.begin() + i))
                << "pixel " << i / 4 % c.width << ", " << y + i / stride;
        y += rows;
    }
    EXPECT_EQ(y, c.height);
}

INSTANTIATE_TEST_SUITE_P(Files, WithinLimitsTest,
                         ::testing::Values(
                             // Empty coefficients: the grey of level 128.
                             WithinCase{"limits/jpeg-100-scans.jpg", 64, 64, {128, 128, 128, 255}},
                             WithinCase{"limits/png-1x1048576.png", 1, 1048576, {0, 0, 0, 255}},
                             WithinCase{
                                 "limits/jpeg-progressive-13376x13376.jpg", 13376, 13376, {}},
                             WithinCase{"limits/webp-lossless-11585x11585.webp", 11585, 11585, {}},
                             WithinCase{"limits/webp-lossy-16383x16383.webp", 16383, 16383, {}},
                             WithinCase{"limits/bmp-rle8-16384x16384.bmp", 16384, 16384, {}}));

}  // namespace

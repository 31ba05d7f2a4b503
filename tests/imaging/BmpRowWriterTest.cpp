// Bitmaps written row by row: the header a reader relies on, the pixels in BGRA
// order top-down, and Qt's own reader seeing the same colours and alpha.
#include "WriterTestSupport.h"

#include "imaging/BmpRowWriter.h"
#include "support/SandboxDir.h"

#include <QImage>

using namespace writertest;

namespace {

// Little-endian reads; the top byte is widened to 32 bits before the shift by 24, which in int
// would carry a byte of 128 or more into the sign bit.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct Size {
    const char* desc;
    std::uint32_t width;
    std::uint32_t height;
};

void PrintTo(const Size& c, std::ostream* os) { *os << c.desc; }

class BmpRoundTripTest : public ::testing::TestWithParam<Size> {
protected:
    // Writes one file per case before each test; a failing ASSERT here stops SetUp early, and
    // googletest then skips the test body.
    void SetUp() override {
        const Size& c = GetParam();
        m_path = m_dir.path().toStdString() + "/joined.bmp";
        m_pixels = mixedPicture(c.width, c.height, c.width * 7 + c.height);
        BmpRowWriter writer;
        Status status = writer.open(m_path, c.width, c.height);
        ASSERT_TRUE(status.ok()) << status.message();
        // Rows in batches of 1, 2, 3, ... so batch edges fall everywhere.
        std::uint32_t y = 0;
        // Batch sizes grow by one and the last is cut to the rows left: 13 rows go as 1, 2, 3, 4
        // and then 3.
        for (std::uint32_t batch = 1; y < c.height; ++batch) {
            const std::uint32_t rows = std::min(batch, c.height - y);
            status = writer.writeRows(m_pixels.data() + std::size_t{y} * c.width * 4, rows);
            ASSERT_TRUE(status.ok()) << status.message();
            y += rows;
        }
        status = writer.finish();
        ASSERT_TRUE(status.ok()) << status.message();
    }

    SandboxDir m_dir;
    std::string m_path;
    std::vector<std::uint8_t> m_pixels;
};

TEST_P(BmpRoundTripTest, HeaderAndPixelsAreWhatAReaderExpects) {
    const Size& c = GetParam();
    const std::vector<std::uint8_t> file = readFile(m_path);
    // The 14-byte file header plus the 108-byte version 4 header, with no palette, so pixels begin
    // at byte 122.
    const std::uint32_t offset = 14 + 108;
    // Four bytes a pixel need no row padding, so the file is exactly header plus width*height*4
    // bytes.
    ASSERT_EQ(file.size(), offset + std::size_t{c.width} * c.height * 4);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), file.size());
    EXPECT_EQ(le32(file, 10), offset);
    EXPECT_EQ(le32(file, 14), 108u);
    EXPECT_EQ(le32(file, 18), c.width);
    // The height field holds minus the height, which marks top-down rows.
    EXPECT_EQ(static_cast<std::int32_t>(le32(file, 22)), -static_cast<std::int32_t>(c.height));
    EXPECT_EQ(le16(file, 26), 1);
    EXPECT_EQ(le16(file, 28), 32);
    EXPECT_EQ(le32(file, 30), 3u);  // bit fields
    EXPECT_EQ(le32(file, 34), file.size() - offset);
    // Masks start at 54, just past the 40 standard header bytes, in order red, green, blue, alpha;
    // read as little-endian they lay each pixel out as blue, green, red, alpha bytes.
    EXPECT_EQ(le32(file, 54), 0x00ff0000u);
    EXPECT_EQ(le32(file, 58), 0x0000ff00u);
    EXPECT_EQ(le32(file, 62), 0x000000ffu);
    EXPECT_EQ(le32(file, 66), 0xff000000u);
    std::size_t differing = 0;
    // Mismatches are counted so a failure reports one number rather than one line per pixel.
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
        const std::uint8_t* bgra = &file[offset + i];
        const std::uint8_t* rgba = &m_pixels[i];
        // File bytes are blue, green, red, alpha, against the source's red, green, blue, alpha.
        if (bgra[0] != rgba[2] || bgra[1] != rgba[1] || bgra[2] != rgba[0] || bgra[3] != rgba[3])
            ++differing;
    }
    EXPECT_EQ(differing, 0u);
}

TEST_P(BmpRoundTripTest, QtReadsTheSameColoursAndAlpha) {
    const Size& c = GetParam();
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(m_path), "BMP"));
    EXPECT_TRUE(image.hasAlphaChannel());
    ASSERT_EQ(image.width(), static_cast<int>(c.width));
    ASSERT_EQ(image.height(), static_cast<int>(c.height));
    // RGBA8888 gives red, green, blue, alpha bytes with unpremultiplied alpha, so each scan line
    // compares byte for byte with the source row.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::size_t differing = 0;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        const std::uint8_t* line = rgba.constScanLine(static_cast<int>(y));
        if (!std::equal(line, line + std::size_t{c.width} * 4,
                        m_pixels.data() + std::size_t{y} * c.width * 4))
            ++differing;
    }
    EXPECT_EQ(differing, 0u) << "rows that differ";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpRoundTripTest,
                         ::testing::Values(Size{"one pixel", 1, 1}, Size{"one column", 1, 90},
                                           Size{"one row", 77, 1}, Size{"odd width", 37, 13},
                                           Size{"larger than the write buffer", 333, 250}));

// 40000 x 30000 x 4 bytes is 4,800,000,000, above the 4,294,967,296 a 32-bit size field can count.
TEST(BmpRowWriterTest, PicturesOverFourGibibytesAreRefused) {
    SandboxDir dir;
    const std::string path = dir.path().toStdString() + "/huge.bmp";
    BmpRowWriter writer;
    const Status status = writer.open(path, 40000, 30000);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(),
              "cannot write '" + path +
                  "': the picture is too large for a bitmap file of at most 4 GiB "
                  "(40000 x 30000 pixels)");
    EXPECT_EQ(status.kind(), StatusKind::TooLarge);
    // The refused open leaves no file in the directory.
    EXPECT_TRUE(namesIn(dir.path().toStdString()).empty());

    // The largest square that still fits is accepted (nothing is allocated up front).
    BmpRowWriter fits;
    // 32767 squared times 4 is 4,294,705,156 bytes, still below 2^32 with the 122 header bytes;
    // 32768 squared times 4 would be exactly 2^32.
    EXPECT_TRUE(fits.open(path, 32767, 32767).ok());

    // Asked to, it writes one beyond 4 GiB, as tall as a bitmap's header can say.
    BmpRowWriter beyond;
    // The fourth argument lifts the 4 GiB limit; height is then bounded by the signed 32-bit field
    // holding minus the height, so 0x7fffffff is accepted while 0x80000000 cannot be negated.
    EXPECT_TRUE(beyond.open(path, 40000, 30000, true).ok());
    BmpRowWriter tallest;
    EXPECT_TRUE(tallest.open(path, 1, 0x7fffffffu, true).ok());
    BmpRowWriter taller;
    EXPECT_EQ(taller.open(path, 1, 0x80000000u, true).kind(), StatusKind::TooLarge);
}

}  // namespace

// Bitmaps in their many layouts, written here byte by byte from known pixels, read
// back by our bitmap reader.
#include "imaging/PictureTestSupport.h"

#include "imaging/BmpRowWriter.h"
#include "imaging/BmpTestSupport.h"
#include "imaging/PictureReader.h"
#include "support/SandboxDir.h"

#include <bit>
#include <cmath>
#include <fstream>

using namespace picturetest;
using namespace bmptest;

namespace {

// One bitmap layout for buildBmp, each field choosing a branch there. Any headerBytes other than
// 12 gets the longer header's fields, then padded with zeros or cut to headerBytes, so 16 keeps
// only size, width, height, planes and bit count (4+4+4+2+2 bytes).
struct BmpCase {
    const char* desc;
    unsigned headerBytes;  // 12, 40, 108; 16 or 64 for OS/2 2.x
    unsigned bits;
    bool topDown;
    bool bitFields;
    std::uint32_t masks[4];  // red, green, blue, alpha (bitFields only)
    bool alphaInFourthByte;  // 32 bits without masks: alpha there, or zeros
    unsigned paletteSize;    // 1-, 2-, 4- and 8-bit pictures
};

// googletest calls this to name each case, so a failure shows desc instead of the struct's raw
// bytes.
void PrintTo(const BmpCase& c, std::ostream* os) { *os << c.desc; }

constexpr std::uint32_t kWidth = 5;  // odd, so rows need padding
constexpr std::uint32_t kHeight = 3;

// A fixed byte per pixel and channel, wrapped to 0..255 by the cast, so neighbouring pixels and
// channels differ: x=1, y=0, c=0 gives 53+13 = 66.
std::uint8_t sample(std::uint32_t x, std::uint32_t y, int c) {
    return static_cast<std::uint8_t>(x * 53 + y * 97 + c * 71 + 13);
}

// The file for `c`, and the pixels a reader must give for it.
std::string buildBmp(const BmpCase& c, Pixels& expected) {
    expected = blankPixels(kWidth, kHeight);
    const bool palette = c.bits <= 8;
    // Row bytes are rounded up to whole 32-bit words: 24 bits gives (120+31)/32*4 = 16 bytes for
    // 15 of data, and 1 bit gives (5+31)/32*4 = 4 bytes for one.
    const std::uint64_t stride = (kWidth * c.bits + 31) / 32 * 4;
    std::string rows;
    for (std::uint32_t row = 0; row < kHeight; ++row) {
        // File rows are built in storage order; a bottom-up file stores the picture's last row
        // first, so file row 0 is y=2 unless topDown.
        const std::uint32_t y = c.topDown ? row : kHeight - 1 - row;
        std::string stored;
        std::uint32_t bitBuffer = 0;
        unsigned bitCount = 0;
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint8_t* e = expected.at(x, y);
            if (palette) {
                // The index cycles through the palette by pixel position, so with 7 colours the
                // sequence wraps inside a row and every entry is used.
                const unsigned index = (x + y * kWidth) % c.paletteSize;
                const auto colour = paletteColour(index);
                std::copy(colour.begin(), colour.end(), e);
                // Indices are packed high bits first; bitCount reaches exactly 8 because the
                // palette cases use 1, 2, 4 or 8 bits.
                bitBuffer = (bitBuffer << c.bits) | index;
                bitCount += c.bits;
                if (bitCount == 8) {
                    stored.push_back(static_cast<char>(bitBuffer));
                    bitBuffer = bitCount = 0;
                }
                continue;
            }
            // All four channels start sampled; the branches below overwrite those the layout
            // cannot carry.
            for (int s = 0; s < 4; ++s) e[s] = sample(x, y, s);
            // 24-bit pixels carry no alpha, so the reader must give opaque; the value holds blue
            // in its low byte and red in its third, the byte order bitmap pixels keep.
            if (c.bits == 24) {
                e[3] = 255;
                put(stored, e[2] | (e[1] << 8) | (e[0] << 16), 3);
            } else if (!c.bitFields && c.bits == 32) {
                // A zero fourth byte must come back opaque, not transparent, so the expected alpha
                // is 255 and the sampled alpha is dropped.
                if (!c.alphaInFourthByte) e[3] = 255;
                put(stored,
                    e[2] | (e[1] << 8) | (e[0] << 16) |
                        (std::uint32_t{c.alphaInFourthByte ? e[3] : 0u} << 24),
                    4);
            } else {
                // Each channel scaled to its mask's width, and what a reader gives back.
                const std::uint32_t* masks = c.masks;
                // The 5-5-5 layout with no alpha that 16-bit pixels without masks are expected to
                // have.
                const std::uint32_t defaults[4] = {0x7c00, 0x03e0, 0x001f, 0};
                if (!c.bitFields) masks = defaults;
                std::uint32_t value = 0;
                for (int s = 0; s < 4; ++s) {
                    // A zero mask means the file has no such channel; in these cases only alpha
                    // masks are zero, and the reader must then give 255.
                    if (masks[s] == 0) {
                        e[s] = 255;
                        continue;
                    }
                    // The channel is scaled to the mask's bit count, shifted to the mask's lowest
                    // bit, then scaled back to 8 bits, so the expected value carries the rounding
                    // loss: with 5 bits 66 becomes 8 and back 66, with the 2-bit alpha 100 becomes
                    // 1 and back 85.
                    const unsigned width = std::popcount(masks[s]);
                    const double most = std::pow(2.0, width) - 1;
                    const auto scaled = static_cast<std::uint32_t>(std::lround(e[s] * most / 255));
                    value |= scaled << std::countr_zero(masks[s]);
                    e[s] = static_cast<std::uint8_t>(std::lround(scaled * 255 / most));
                }
                // 2 bytes for 16-bit pixels, 4 for 32-bit ones.
                put(stored, value, static_cast<int>(c.bits / 8));
            }
        }
        // A partial last byte is moved to its high bits: 1 bit and 5 pixels leave 5 bits, shifted
        // left by 3.
        if (bitCount > 0) stored.push_back(static_cast<char>(bitBuffer << (8 - bitCount)));
        // Pads with zeros to the 32-bit stride: 8-bit rows of 5 bytes grow to 8.
        stored.resize(stride, '\0');
        rows += stored;
    }

    std::string info;
    // The 12-byte header holds width and height in 16 bits, has no compression, size or
    // colour-count fields, and is followed by 3-byte palette entries.
    const bool core = c.headerBytes == 12;
    if (core) {
        put(info, 12, 4);
        put(info, kWidth, 2);
        put(info, kHeight, 2);
        put(info, 1, 2);
        put(info, c.bits, 2);
    } else {
        put(info, c.headerBytes, 4);
        put(info, kWidth, 4);
        // A negative height marks top-down rows; -3 is written as its 32-bit two's complement.
        put(info, static_cast<std::uint32_t>(c.topDown ? -std::int32_t{kHeight} : kHeight), 4);
        put(info, 1, 2);
        put(info, c.bits, 2);
        // Compression 3 says bit-field masks follow; 0 means uncompressed.
        put(info, c.bitFields ? 3 : 0, 4);
        put(info, rows.size(), 4);
        put(info, 2835, 4);
        put(info, 2835, 4);
        // Colours used, zero for direct-colour layouts; the next field, important colours, is
        // zero.
        put(info, palette ? c.paletteSize : 0, 4);
        put(info, 0, 4);
        if (c.bitFields) {
            // A 40-byte header takes three masks right after it and no alpha; the 108-byte header
            // holds all four at its bytes 40 to 55.
            for (int s = 0; s < (c.headerBytes == 40 ? 3 : 4); ++s) put(info, c.masks[s], 4);
        }
        // The 40-byte header with masks keeps its 12 mask bytes, 108 and 64 pad the rest with
        // zeros, and 16 cuts the 40 written bytes down.
        info.resize(c.headerBytes + (c.bitFields && c.headerBytes == 40 ? 12 : 0), '\0');
    }
    for (unsigned i = 0; palette && i < c.paletteSize; ++i) {
        const auto colour = paletteColour(i);
        // Entries are blue, green, red, with a zero fourth byte except under the 12-byte header.
        put(info, colour[2] | (colour[1] << 8) | (colour[0] << 16), core ? 3 : 4);
    }
    // The 14-byte file header: signature, total size, a reserved zero and the offset of the pixel
    // rows; for 24 bits under a 40-byte header that is 14+40+48 = 102 bytes with rows at 54.
    std::string file = "BM";
    put(file, 14 + info.size() + rows.size(), 4);
    put(file, 0, 4);
    put(file, 14 + info.size(), 4);
    return file + info + rows;
}

class BmpReaderTest : public ::testing::TestWithParam<BmpCase> {
protected:
    SandboxDir m_dir;
};

TEST_P(BmpReaderTest, GivesThePixelsItWasWrittenWith) {
    const BmpCase& c = GetParam();
    Pixels expected;
    const std::string path = m_dir.path().toStdString() + "/picture.bmp";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(path, std::ios::binary) << buildBmp(c, expected);
    // The same file read with readPixels' second argument at 1, 2 and 3, the last being the
    // picture's whole height.
    for (std::uint32_t band : {1u, 2u, 3u}) {
        Pixels ours;
        const Status status = readPixels(path, band, ours);
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_TRUE(samePixels(ours, expected)) << "bands of " << band;
    }
}

// Mask sets in BmpCase's order red, green, blue, alpha; kBgra puts blue in the low byte, kRgba
// puts red there.
constexpr std::uint32_t kBgra[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
constexpr std::uint32_t kRgba[4] = {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
constexpr std::uint32_t kBgrx[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0};
constexpr std::uint32_t k565[4] = {0xf800, 0x07e0, 0x001f, 0};
constexpr std::uint32_t k4444[4] = {0x0f00, 0x00f0, 0x000f, 0xf000};
// Red, green and blue get 10 bits each from bits 20, 10 and 0, and alpha the top 2 bits.
constexpr std::uint32_t kWide[4] = {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000};

INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpReaderTest,
    ::testing::Values(
        BmpCase{"24 bits bottom-up", 40, 24, false, false, {}, false, 0},
        BmpCase{"24 bits top-down", 40, 24, true, false, {}, false, 0},
        BmpCase{"24 bits with the oldest header", 12, 24, false, false, {}, false, 0},
        BmpCase{"32 bits with alpha in the fourth byte", 40, 32, false, false, {}, true, 0},
        BmpCase{
            "32 bits with zeros in the fourth byte are opaque", 40, 32, true, false, {}, false, 0},
        BmpCase{"32 bits BGRA masks in a version 4 header",
                108,
                32,
                true,
                true,
                {kBgra[0], kBgra[1], kBgra[2], kBgra[3]},
                false,
                0},
        BmpCase{"32 bits RGBA masks in a version 4 header",
                108,
                32,
                false,
                true,
                {kRgba[0], kRgba[1], kRgba[2], kRgba[3]},
                false,
                0},
        BmpCase{"32 bits masks without alpha are opaque",
                40,
                32,
                false,
                true,
                {kBgrx[0], kBgrx[1], kBgrx[2], kBgrx[3]},
                false,
                0},
        BmpCase{"32 bits with 10-bit channels and 2-bit alpha",
                108,
                32,
                false,
                true,
                {kWide[0], kWide[1], kWide[2], kWide[3]},
                false,
                0},
        BmpCase{"16 bits 5-5-5 without masks", 40, 16, false, false, {}, false, 0},
        BmpCase{
            "16 bits 5-6-5 masks", 40, 16, true, true, {k565[0], k565[1], k565[2], 0}, false, 0},
        BmpCase{"16 bits 4-4-4-4 masks with alpha",
                108,
                16,
                false,
                true,
                {k4444[0], k4444[1], k4444[2], k4444[3]},
                false,
                0},
        BmpCase{"8-bit palette", 40, 8, false, false, {}, false, 256},
        BmpCase{"8-bit palette of 7 colours", 40, 8, true, false, {}, false, 7},
        BmpCase{"4-bit palette", 40, 4, false, false, {}, false, 16},
        BmpCase{"2-bit palette", 40, 2, false, false, {}, false, 4},
        BmpCase{"1-bit palette", 40, 1, false, false, {}, false, 2},
        BmpCase{"8-bit palette with the oldest header", 12, 8, false, false, {}, false, 256},
        // OS/2 2.x: the first fields of the 40-byte header, the rest (or less) zeros.
        BmpCase{
            "8-bit palette with an OS/2 header of 64 bytes", 64, 8, false, false, {}, false, 256},
        BmpCase{"24 bits with an OS/2 header of 64 bytes", 64, 24, false, false, {}, false, 0},
        BmpCase{
            "4-bit palette with an OS/2 header of 16 bytes", 16, 4, false, false, {}, false, 16}));

// What BmpRowWriter writes is checked through the reader rather than byte by byte, with 37 pixels
// making rows of 148 bytes.
TEST(BmpReader, ReadsWhatTheBitmapWriterWrote) {
    SandboxDir dir;
    const std::string path = dir.path().toStdString() + "/written.bmp";
    Pixels source = blankPixels(37, 300);  // taller than one band of the writer's rows
    for (std::uint32_t y = 0; y < source.height; ++y)
        for (std::uint32_t x = 0; x < source.width; ++x)
            for (int c = 0; c < 4; ++c) source.at(x, y)[c] = sample(x, y, c);
    BmpRowWriter writer;
    ASSERT_TRUE(writer.open(path, source.width, source.height).ok());
    ASSERT_TRUE(writer.writeRows(source.rgba.data(), source.height).ok());
    ASSERT_TRUE(writer.finish().ok());
    Pixels ours;
    // 64 over 300 rows gives four full bands and a last one of 44.
    ASSERT_TRUE(readPixels(path, 64, ours).ok());
    EXPECT_TRUE(samePixels(ours, source));
}

}  // namespace

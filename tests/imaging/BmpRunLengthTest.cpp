// Run-length compressed bitmaps (8- and 4-bit palette indices), written here byte by
// byte from a stream of runs and escapes, read back by our bitmap reader: whole
// streams, damaged ones (clipped, cut short) and refused ones. One file written by
// ImageMagick is checked against Qt's reader.
#include "imaging/PictureTestSupport.h"

#include "imaging/BmpTestSupport.h"
#include "imaging/PictureReader.h"
#include "support/SandboxDir.h"

#include <fstream>

using namespace picturetest;
using namespace bmptest;

namespace {

// Escapes begin with a zero count byte: 0 then 0 ends a row, 0 then 1 ends the bitmap, 0 then 2
// jumps right and up by the next two bytes, and 0 then 3 or more starts an absolute run of that
// many indices.
constexpr std::uint8_t kEndOfRow[] = {0, 0};
constexpr std::uint8_t kEndOfBitmap[] = {0, 1};

// Field order matters: rle8, rle4 and the refused cases fill it by brace initialisation.
struct RunLengthBitmap {
    unsigned compression = 1;  // 1: 8-bit indices, 2: 4-bit
    unsigned bits = 8;
    std::uint32_t width = 0;
    std::int32_t height = 0;  // negative: top-down
    unsigned paletteSize = 0;
    std::vector<std::uint8_t> stream;
};

// A 40-byte header, the palette and the stream.
std::string buildFile(const RunLengthBitmap& b) {
    std::string info;
    put(info, 40, 4);
    put(info, b.width, 4);
    // A negative height goes out as its 32-bit two's complement, so a top-down file can be built
    // for the refusal cases.
    put(info, static_cast<std::uint32_t>(b.height), 4);
    put(info, 1, 2);
    put(info, b.bits, 2);
    put(info, b.compression, 4);
    // The image size field is the stream's length in bytes.
    put(info, b.stream.size(), 4);
    put(info, 2835, 4);
    put(info, 2835, 4);
    put(info, b.paletteSize, 4);
    put(info, 0, 4);
    // Each palette entry takes four bytes: blue, green, red and a zero.
    for (unsigned i = 0; i < b.paletteSize; ++i) {
        const auto colour = paletteColour(i);
        put(info, colour[2] | (colour[1] << 8) | (colour[0] << 16), 4);
    }
    std::string file = "BM";
    put(file, 14 + info.size() + b.stream.size(), 4);
    put(file, 0, 4);
    // The stream starts right after the palette: with 2 colours that is 14+40+8 = 62, the offset
    // the "no stream at all" case names.
    put(file, 14 + info.size(), 4);
    // Nothing follows the stream, so a stream cut short also ends the file, which the truncated
    // cases rely on.
    return file + info + std::string(b.stream.begin(), b.stream.end());
}

struct DecodeCase {
    const char* desc;
    RunLengthBitmap bitmap;
    // Top row first, a character a pixel: a palette index in base 36, '#' for black
    // (an index beyond the palette), '.' for a pixel the stream never sets.
    std::vector<std::string> expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.desc; }

// Rows are given top first, so rows[0] sets y=0; a letter is a base-36 digit, 'a' being 10 and 'f'
// 15; '.' stays all zero, fully transparent, and '#' is opaque black.
Pixels expectedPixels(const std::vector<std::string>& rows) {
    Pixels pixels = blankPixels(static_cast<std::uint32_t>(rows.front().size()),
                                static_cast<std::uint32_t>(rows.size()));
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
        for (std::uint32_t x = 0; x < pixels.width; ++x) {
            const char c = rows[y][x];
            std::array<std::uint8_t, 4> colour = {0, 0, 0, 0};
            if (c == '#')
                colour = {0, 0, 0, 255};
            else if (c != '.')
                colour =
                    paletteColour(static_cast<unsigned>(std::stoi(std::string(1, c), nullptr, 36)));
            std::copy(colour.begin(), colour.end(), pixels.at(x, y));
        }
    }
    return pixels;
}

class RunLengthDecodeTest : public ::testing::TestWithParam<DecodeCase> {
protected:
    SandboxDir m_dir;
};

TEST_P(RunLengthDecodeTest, GivesThePixelsOfTheStream) {
    const DecodeCase& c = GetParam();
    const std::string path = m_dir.path().toStdString() + "/picture.bmp";
    std::ofstream(path, std::ios::binary) << buildFile(c.bitmap);
    const Pixels expected = expectedPixels(c.expected);
    // Bands of 1 and 2 rows and of the whole height.
    for (std::uint32_t band : {1u, 2u, expected.height}) {
        Pixels ours;
        const Status status = readPixels(path, band, ours);
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_TRUE(samePixels(ours, expected)) << "bands of " << band;
    }
}

// 36 colours give every base-36 digit in the expected rows an entry; rle4's 16 give every nibble
// one.
RunLengthBitmap rle8(std::uint32_t width, std::int32_t height, std::vector<std::uint8_t> stream,
                     unsigned paletteSize = 36) {
    return {1, 8, width, height, paletteSize, std::move(stream)};
}

RunLengthBitmap rle4(std::uint32_t width, std::int32_t height, std::vector<std::uint8_t> stream,
                     unsigned paletteSize = 16) {
    return {2, 4, width, height, paletteSize, std::move(stream)};
}

// First case traced: the bottom row takes 3 of index 1 and 2 of index 2, giving 11122, the middle
// row 5 of index 3, and the top row 1 of index 4 and 4 of index 5, giving 45555. In the early-end
// case the bytes 4, 3 after the end mark are never used.
INSTANTIATE_TEST_SUITE_P(
    Streams, RunLengthDecodeTest,
    ::testing::Values(
        DecodeCase{"8 bits: runs fill each row, bottom row first",
                   rle8(5, 3, {3, 1, 2, 2, 0, 0, 5, 3, 0, 0, 1, 4, 4, 5, 0, 1}),
                   {"45555", "33333", "11122"}},
        DecodeCase{"8 bits: absolute runs of odd length are padded, of even length not",
                   rle8(7, 2, {0, 3, 1, 2, 3, 0, 0, 4, 4, 5, 6, 7, 0, 0,  //
                               0, 5, 9, 8, 7, 6, 5, 0, 2, 1, 0, 1}),
                   {"9876511", "1234567"}},
        DecodeCase{"4 bits: a run alternates its two indices, an odd count ends on the first",
                   rle4(7, 2, {5, 0x12, 2, 0x34, 0, 0, 7, 0xab, 0, 1}),
                   {"abababa", "1212134"}},
        DecodeCase{"4 bits: absolute runs are padded to an even number of bytes",
                   rle4(8, 2, {0, 3, 0x12, 0x30, 0,    5,    0x45, 0x67, 0x80, 0, 0, 0,  //
                               0, 7, 0xfe, 0xdc, 0xba, 0x90, 1,    0x55, 0,    1}),
                   {"fedcba95", "12345678"}},
        DecodeCase{"the end of a row leaves its rest transparent",
                   rle8(5, 3, {2, 1, 0, 0, 0, 0, 3, 2, 0, 1}),
                   {"222..", ".....", "11..."}},
        DecodeCase{"jumps move right and up, leaving what they pass transparent",
                   rle8(6, 4, {1, 1, 0, 2, 2, 1, 2, 2, 0, 0, 0, 2, 1, 1, 1, 3, 0, 1}),
                   {".3....", "......", "...22.", "1....."}},
        DecodeCase{"an early end of the bitmap leaves the rest transparent",
                   rle8(4, 3, {4, 1, 0, 0, 2, 2, 0, 1, 4, 3}),
                   {"....", "22..", "1111"}},
        DecodeCase{"no end-of-bitmap mark is needed after the top row's end",
                   rle8(3, 2, {3, 1, 0, 0, 3, 2, 0, 0}),
                   {"222", "111"}},
        DecodeCase{"no mark at all is needed once the top row is full",
                   rle8(3, 2, {3, 1, 0, 0, 1, 2, 2, 3}),
                   {"233", "111"}},
        DecodeCase{"runs beyond the right edge are clipped, not carried into the next row",
                   rle8(4, 3, {9, 1, 2, 2, 0, 0, 0, 6, 3, 3, 3, 4, 4, 4, 0, 0, 1, 5, 0, 1}),
                   {"5...", "3334", "1111"}},
        DecodeCase{"4 bits: an absolute run beyond the right edge is clipped",
                   rle4(3, 2, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 4, 0x66, 0, 1}),
                   {"666", "123"}},
        DecodeCase{"a jump beyond the right edge is clipped, one beyond the top ends the picture",
                   rle8(4, 3, {2, 1, 0, 2, 200, 0, 3, 9, 0, 0, 1, 2, 0, 2, 0, 5, 4, 7, 0, 1}),
                   {"....", "2...", "11.."}},
        DecodeCase{"8 bits: indices beyond the palette show black",
                   rle8(3, 2, {2, 9, 1, 3, 0, 0, 0, 3, 200, 1, 4, 0, 0, 1}, 4),
                   {"#1#", "##3"}},
        DecodeCase{"4 bits: indices beyond the palette show black",
                   rle4(3, 2, {3, 0x2e, 0, 0, 0, 3, 0x0f, 0x10, 0, 1}, 3),
                   {"0#1", "2#2"}}));

// A stream far longer than the block the reader takes from the file at a time.
TEST(RunLengthBitmap, StreamLongerThanOneBlockOfTheFile) {
    // A 300-pixel row needs two absolute runs because one count byte reaches only 255.
    constexpr std::uint32_t kSide = 300;
    RunLengthBitmap bitmap = rle8(kSide, kSide, {}, 256);
    Pixels expected = blankPixels(kSide, kSide);
    for (std::uint32_t y = 0; y < kSide; ++y) {
        // Two absolute runs, 255 and 45 indices (the second padded), then a row end.
        auto index = [y](std::uint32_t x) { return static_cast<std::uint8_t>(x * 7 + y * 3); };
        for (const auto& [from, count] : {std::pair{0u, 255u}, std::pair{255u, 45u}}) {
            bitmap.stream.push_back(0);
            bitmap.stream.push_back(static_cast<std::uint8_t>(count));
            // The index x*7+y*3 wraps in a byte, and every value has an entry in the 256-colour
            // palette.
            for (std::uint32_t x = from; x < from + count; ++x) bitmap.stream.push_back(index(x));
            // An odd run is padded to an even byte count: 255 and 45 each get one zero byte.
            if (count % 2 == 1) bitmap.stream.push_back(0);
        }
        bitmap.stream.insert(bitmap.stream.end(), std::begin(kEndOfRow), std::end(kEndOfRow));
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const auto colour = paletteColour(index(x));
            // Stream rows go bottom-up, so stream row y is picture row 299-y.
            std::copy(colour.begin(), colour.end(), expected.at(x, kSide - 1 - y));
        }
    }
    bitmap.stream.insert(bitmap.stream.end(), std::begin(kEndOfBitmap), std::end(kEndOfBitmap));
    // Each row takes 2+255+1 + 2+45+1 + 2 = 308 bytes, 92,400 for 300 rows plus the 2-byte end,
    // past the 65,536 checked here.
    ASSERT_GT(bitmap.stream.size(), std::size_t{64} << 10);
    SandboxDir dir;
    const std::string path = dir.path().toStdString() + "/long.bmp";
    std::ofstream(path, std::ios::binary) << buildFile(bitmap);
    Pixels ours;
    // Bands of 64 rows, so band edges fall inside a stream longer than one band.
    const Status status = readPixels(path, 64, ours);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(samePixels(ours, expected));
}

// A file the reader must refuse on open; reason is matched against the message's tail after the
// quoted path.
struct RefusedCase {
    const char* desc;
    RunLengthBitmap bitmap;
    std::string reason;  // a part of the message
    StatusKind kind;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.desc; }

class RunLengthRefusedTest : public ::testing::TestWithParam<RefusedCase> {
protected:
    SandboxDir m_dir;
};

// Refused when opened, before any row is asked for, with the file's name.
TEST_P(RunLengthRefusedTest, IsRefusedWhenOpened) {
    const RefusedCase& c = GetParam();
    const std::string path = m_dir.path().toStdString() + "/damaged.bmp";
    std::ofstream(path, std::ios::binary) << buildFile(c.bitmap);
    std::unique_ptr<PictureReader> reader;
    // Only open is called, so each refusal must come from the header and stream checks made there.
    const Status status = PictureReader::open(path, reader);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "cannot read picture '" + path + "': " + c.reason);
    EXPECT_EQ(status.kind(), c.kind);
}

// The message for a stream that ends before every row is decoded.
const std::string kTruncated =
    "the file is truncated: its run-length data ends before the end of the bitmap";

// "No stream at all" uses a palette of 2, so the stream would start at 14+40+8 = 62, the file's
// whole size. The 4-bit case ending 1 pixel short of the top row is refused, while a full top row
// with no mark is accepted among the decode cases.
INSTANTIATE_TEST_SUITE_P(
    Damaged, RunLengthRefusedTest,
    ::testing::Values(
        RefusedCase{"top-down", rle8(4, -2, {4, 1, 0, 0, 4, 2, 0, 1}),
                    "a run-length compressed bitmap must be stored bottom-up, but its height "
                    "is -2",
                    StatusKind::Damaged},
        RefusedCase{"8-bit compression of 4-bit pixels",
                    {1, 4, 4, 2, 16, {4, 1, 0, 0, 4, 2, 0, 1}},
                    "run-length compression of 8-bit indices needs 8 bits a pixel, not 4",
                    StatusKind::Damaged},
        RefusedCase{"4-bit compression of 8-bit pixels",
                    {2, 8, 4, 2, 16, {4, 1, 0, 0, 4, 2, 0, 1}},
                    "run-length compression of 4-bit indices needs 4 bits a pixel, not 8",
                    StatusKind::Damaged},
        RefusedCase{"no stream at all", rle8(4, 2, {}, 2),
                    "the file is truncated: its run-length data would start at offset 62, but "
                    "the file has only 62 bytes",
                    StatusKind::Truncated},
        RefusedCase{"the stream stops after a run", rle8(4, 2, {4, 1}), kTruncated,
                    StatusKind::Truncated},
        RefusedCase{"the stream stops inside a pair", rle8(4, 2, {4, 1, 0, 0, 4}), kTruncated,
                    StatusKind::Truncated},
        RefusedCase{"the stream stops inside a jump", rle8(4, 2, {0, 2, 1}), kTruncated,
                    StatusKind::Truncated},
        RefusedCase{"the stream stops inside an absolute run", rle8(4, 2, {0, 4, 1, 2}), kTruncated,
                    StatusKind::Truncated},
        RefusedCase{"4 bits: the stream stops short of the top row's end",
                    rle4(4, 2, {4, 0x11, 0, 0, 3, 0x22}), kTruncated, StatusKind::Truncated}));

// The file is whole when opened, so the cut can only show once rows are decoded.
TEST(RunLengthBitmap, FileCutAfterOpeningIsRefusedWhenItsRowsAreRead) {
    SandboxDir dir;
    const std::string path = dir.path().toStdString() + "/shrinking.bmp";
    const std::string whole = buildFile(rle8(4, 3, {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 1}));
    std::ofstream(path, std::ios::binary) << whole;
    std::unique_ptr<PictureReader> reader;
    ASSERT_TRUE(PictureReader::open(path, reader).ok());
    // A new ofstream empties the file and writes it 6 bytes shorter, dropping 0,0 then 4,3 then
    // 0,1, so the top row is never reached.
    std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() - 6);
    std::vector<std::uint8_t> rows(4 * 4 * 3);
    const Status status = reader->readRows(rows.data(), 4 * 4, 1);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "cannot read picture '" + path + "': " + kTruncated);
    EXPECT_EQ(status.kind(), StatusKind::Truncated);
    // After the failure rowsLeft is 0, so the reader offers no further rows.
    EXPECT_EQ(reader->rowsLeft(), 0u);
}

// tests/data/pictures/palette-rle8.bmp was written by ImageMagick 6.9 with
//   convert -size 11x23 gradient:yellow-navy -rotate 90 -fill green
//       -draw 'rectangle 3,2 15,5' -fill white -draw 'point 20,8' -colors 40 PNG8:src.png
//   convert src.png -type Palette -compress RLE BMP3:palette-rle8.bmp
// (the first command on one line).
TEST(RunLengthBitmap, ReadsLikeQtAFileImageMagickWrote) {
    // Qt's reading supplies the expected pixels; a width of 23 rather than 11 follows from the
    // 90-degree rotation in the commands above.
    const std::string path = dataPath("pictures/palette-rle8.bmp");
    const Pixels judge = qtPixels(path);
    ASSERT_EQ(judge.width, 23u) << "Qt cannot read the file";
    // Bands of 1 and 5 rows over the picture's 11, so the last band of 5 is short.
    for (std::uint32_t band : {1u, 5u}) {
        Pixels ours;
        const Status status = readPixels(path, band, ours);
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_TRUE(samePixels(ours, judge)) << "bands of " << band;
    }
}

}  // namespace

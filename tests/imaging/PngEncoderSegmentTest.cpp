// A segment's rows are filtered (smallest sums) and compressed by the fast compressor;
// when that is small against the rows, they are filtered anew (fewest pairs) and
// compressed by the strong compressor at the level asked for, and the smaller piece
// is kept. The piece must hold exactly the version kept, with matching checksums.
#include "imaging/DeflatePiece.h"
#include "imaging/PngEncoderRowFilter.h"
#include "imaging/PngEncoderSegment.h"
#include "imaging/StrongDeflatePiece.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t width = 120;
constexpr std::uint32_t height = 40;

// Lines of a few glyphs repeated on white: the same bytes recur all along a line.
Bytes textRows() {
    std::mt19937 random(21);
    std::uint8_t glyphs[6][10][6];
    for (auto& glyph : glyphs)
        for (auto& line : glyph)
            for (auto& value : line) value = random() % 3 == 0 ? 0 : 255;
    Bytes rows(std::size_t{width} * height * 4, 255);
    for (std::uint32_t top = 0; top + 10 <= height; top += 12)
        for (std::uint32_t left = 0; left + 6 <= width; left += 7) {
            const auto& glyph = glyphs[random() % 6];
            for (std::uint32_t y = 0; y < 10; ++y)
                for (std::uint32_t x = 0; x < 6; ++x)
                    for (int c = 0; c < 3; ++c)
                        rows[((top + y) * width + left + x) * 4 + c] = glyph[y][x];
        }
    return rows;
}

// A smooth colour field with a little noise, as in a photo.
Bytes photoRows() {
    std::mt19937 random(22);
    Bytes rows(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t c = 0; c < 4; ++c)
                rows[(y * width + x) * 4 + c] =
                    static_cast<std::uint8_t>(x * (c + 1) + y * 2 + random() % 5);
    return rows;
}

Bytes inflateRaw(const std::uint8_t* data, std::size_t size, std::size_t expected) {
    z_stream z{};
    inflateInit2(&z, -15);
    Bytes out(expected + 16);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// The rows filtered the way `choice` picks filters.
Bytes filterAll(const Bytes& rows, PngEncoderRowFilter::Choice choice) {
    const std::size_t rowBytes = std::size_t{width} * 4, stride = rowBytes + 1;
    Bytes filtered(stride * height);
    PngEncoderRowFilter filter(rowBytes);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = &rows[y * rowBytes];
        filter.filter(row, y == 0 ? nullptr : row - rowBytes, &filtered[y * stride], choice);
    }
    return filtered;
}

TEST(PngEncoderSegmentTest, StrongCompressorOnlyWhereTheRowsCompressWell) {
    const std::size_t rowBytes = std::size_t{width} * 4;
    const Bytes text = textRows();
    const Bytes photo = photoRows();
    for (const Bytes* rowsAt : {&text, &photo}) {
        const Bytes& rows = *rowsAt;
        const Bytes bySum = filterAll(rows, PngEncoderRowFilter::Choice::SmallestSum);
        const Bytes byPairs = filterAll(rows, PngEncoderRowFilter::Choice::FewestPairs);
        DeflatePiece deflate;
        Bytes scratch;
        const std::size_t fastSize = deflate.compress(bySum.data(), bySum.size(), true, scratch);
        // Text compresses to a few per cent of its rows and goes through the strong
        // compressor; this photo keeps more than a quarter and stays with the fast one.
        const bool compressible = fastSize * 4 < bySum.size();
        EXPECT_EQ(compressible, &rows == &text)
            << "compressed to " << fastSize << " of " << bySum.size();
        for (int level : {0, 6, 10}) {
            SCOPED_TRACE("level " + std::to_string(level));
            std::size_t strongSize = 0;
            if (level > 0) {
                StrongDeflatePiece strong(level);
                strongSize = strong.compress(byPairs.data(), byPairs.size(), true, scratch);
            }
            const bool strongKept = compressible && level > 0 && strongSize < fastSize;
            if (compressible && level > 0) {
                EXPECT_TRUE(strongKept) << "the strong compressor should win on text";
            }
            const Bytes& expected = strongKept ? byPairs : bySum;

            PngEncoderSegment encoder(rowBytes, level);
            PngEncoderSegment::Piece piece;
            ASSERT_TRUE(encoder.encode(rows.data(), height, PngEncoderSegment::Above::None, nullptr,
                                       true, piece));
            EXPECT_EQ(piece.size, strongKept ? strongSize : fastSize);
            EXPECT_TRUE(inflateRaw(piece.deflate.data(), piece.size, expected.size()) == expected);
            EXPECT_EQ(piece.filteredBytes, expected.size());
            EXPECT_EQ(piece.adler, adler32(1, expected.data(), static_cast<uInt>(expected.size())));
            EXPECT_EQ(piece.crc, crc32(0, piece.deflate.data(), static_cast<uInt>(piece.size)));
        }
    }
}

}  // namespace

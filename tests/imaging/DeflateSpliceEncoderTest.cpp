// Separately compressed pieces, made spliceable, must inflate as one stream to the
// pieces' data in order, whatever kinds of blocks the compressor chose.
#include "imaging/DeflateSplice.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Compressor = std::function<Bytes(const Bytes&)>;

// Output is sized by libdeflate's bound and trimmed to the returned length. Level 0 stores the
// data, 12 is the strongest level.
Bytes withLibdeflate(const Bytes& data, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(compressor, data.size()));
    out.resize(
        libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// deflateBound is large enough for the single Z_FINISH call to finish the raw stream.
Bytes withZlib(const Bytes& data, int level, int strategy) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy);
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Unlike the reports in the piece test, leftover input after the stream's end is checked here
// directly, as a test failure.
Bytes inflateRaw(const Bytes& stream, std::size_t expected, int& result) {
    z_stream z{};
    inflateInit2(&z, -15);
    Bytes out(expected + 16);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    EXPECT_EQ(z.avail_in, 0u) << "bytes left after the end of the stream";
    inflateEnd(&z);
    return out;
}

// Pieces of different character: runs, noise, repeated text, a single byte, and a
// long piece that compressors cut into several blocks.
std::vector<Bytes> pieces() {
    // One generator with seed 11 feeds the noise, the text and the mixed piece in that order, so
    // reordering the steps changes all three.
    std::mt19937 random(11);
    Bytes runs(70000);
    for (std::size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<std::uint8_t>(i / 900);
    Bytes noise(40000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    Bytes text;
    const std::string words[] = {"join ", "picture ", "canvas ", "row ", "alpha "};
    while (text.size() < 30000)
        for (char ch : words[random() % 5]) text.push_back(static_cast<std::uint8_t>(ch));
    // 600000 bytes. Stretches of 5000 where (i / 5000) % 3 is 0 hold random values 0 to 6, and the
    // others hold a pattern. For example, bytes 0 to 4999 are random and bytes 5000 to 14999
    // follow the pattern.
    Bytes mixed;
    for (int i = 0; i < 600000; ++i)
        mixed.push_back(
            static_cast<std::uint8_t>((i / 5000) % 3 == 0 ? random() % 7 : (i % 251) ^ (i / 777)));
    // Index 4, the mixed piece, is what the refusal test compresses.
    return {runs, noise, text, Bytes{42}, mixed};
}

struct Case {
    const char* desc;
    Compressor compress;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.desc; }

class DeflateSpliceTest : public ::testing::TestWithParam<Case> {};

TEST_P(DeflateSpliceTest, SplicedPiecesInflateAsOneStream) {
    const std::vector<Bytes> data = pieces();
    Bytes stream;
    Bytes expected;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Each piece is compressed alone, as if it were a whole stream ending in its own final
        // block.
        Bytes piece = GetParam().compress(data[i]);
        // spliceable gets the piece itself, and the stream takes the piece as it stands after the
        // call. The last piece is left as compressed, so its final block ends the stream.
        if (i + 1 < data.size()) {
            ASSERT_TRUE(DeflateSplice::spliceable(piece)) << "piece " << i;
        }
        stream.insert(stream.end(), piece.begin(), piece.end());
        expected.insert(expected.end(), data[i].begin(), data[i].end());
    }
    int result = Z_OK;
    const Bytes inflated = inflateRaw(stream, expected.size(), result);
    EXPECT_EQ(result, Z_STREAM_END);
    EXPECT_TRUE(inflated == expected)
        << "inflated " << inflated.size() << " of " << expected.size() << " bytes";
}

// Seven settings, so the pieces end in stored, fixed-code, dynamic-code and runs-only blocks.
INSTANTIATE_TEST_SUITE_P(
    Compressors, DeflateSpliceTest,
    ::testing::Values(
        Case{"libdeflate stored", [](const Bytes& d) { return withLibdeflate(d, 0); }},
        Case{"libdeflate 1", [](const Bytes& d) { return withLibdeflate(d, 1); }},
        Case{"libdeflate 6", [](const Bytes& d) { return withLibdeflate(d, 6); }},
        Case{"libdeflate 12", [](const Bytes& d) { return withLibdeflate(d, 12); }},
        Case{"zlib fixed codes", [](const Bytes& d) { return withZlib(d, 6, Z_FIXED); }},
        Case{"zlib stored", [](const Bytes& d) { return withZlib(d, 0, Z_DEFAULT_STRATEGY); }},
        Case{"zlib runs only", [](const Bytes& d) { return withZlib(d, 6, Z_RLE); }}));

TEST(DeflateSpliceTest, WhatIsNotACompleteStreamIsRefusedAndLeftAlone) {
    const Bytes whole = withLibdeflate(pieces()[4], 6);
    // 0x07 means final, type 3. 0x01 opens a final stored block whose LEN of 5 needs NLEN 0xfffa,
    // but NLEN is 0.
    const Bytes cases[] = {
        Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)),  // cut short
        Bytes{0x07},                          // final block of the reserved type
        Bytes{0x01, 0x05, 0x00, 0x00, 0x00},  // stored block whose length check fails
        Bytes{},
    };
    for (const Bytes& bad : cases) {
        // Each bad input is refused on a copy, and the copy must come back unchanged.
        Bytes copy = bad;
        EXPECT_FALSE(DeflateSplice::spliceable(copy)) << bad.size() << " bytes";
        EXPECT_TRUE(copy == bad);
    }
}

// The first block takes 7 bytes: header, LEN 2, NLEN 0xfffd and "ab". So the final header is at
// bit 56, and the stream ends at byte 13, bit 104.
TEST(DeflateSpliceTest, WalkFindsTheLastBlockAndTheEnd) {
    // Two stored blocks: "ab" (not final) then "c" (final).
    const Bytes stream = {0x00, 0x02, 0x00, 0xfd, 0xff, 'a', 'b',
                          0x01, 0x01, 0x00, 0xfe, 0xff, 'c'};
    DeflateSplice::Blocks blocks;
    ASSERT_TRUE(DeflateSplice::walk(stream.data(), stream.size(), blocks));
    EXPECT_EQ(blocks.finalBlockBit, 7u * 8);
    EXPECT_EQ(blocks.endBit, stream.size() * 8);
}

}  // namespace

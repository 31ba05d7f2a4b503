// Pieces compressed one by one, on separate compressors as the workers do, must
// inflate as one stream to the pieces' data in order, whatever their content and
// whichever compressor, fast or strong (at either level, whole or in parts), made each
// piece.
#include "imaging/DeflateBlockWalk.h"
#include "imaging/DeflatePiece.h"
#include "imaging/StrongDeflatePiece.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Inflates the raw stream (window bits -15: no zlib header or trailer) in a single Z_FINISH call.
// The buffer holds 16 bytes more than expected, so a little surplus output still shows up as a
// size mismatch instead of being cut off. The inflate result and the count of unread input bytes
// come back through `result` and `left`.
Bytes inflateRaw(const Bytes& stream, std::size_t expected, int& result, uInt& left) {
    z_stream z{};
    inflateInit2(&z, -15);
    Bytes out(expected + 16);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    left = z.avail_in;
    inflateEnd(&z);
    return out;
}

// 70000 bytes in runs of 900 equal values: byte i is i / 900, so the values go from 0 to 77 (69999
// / 900). This compresses very well.
Bytes runs() {
    Bytes data(70000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i / 900);
    return data;
}

// A fixed seed gives the same bytes on every run. Each byte is the low byte of one 32-bit draw, so
// the data is close to incompressible.
Bytes noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes data(size);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    return data;
}

// Words drawn with seed 5 until there are at least 300000 bytes. The last word can overshoot by up
// to 7 bytes, because "picture " is 8 characters long.
Bytes text() {
    std::mt19937 random(5);
    const std::string words[] = {"join ", "picture ", "canvas ", "row ", "alpha "};
    Bytes data;
    while (data.size() < 300000)
        for (char ch : words[random() % 5]) data.push_back(static_cast<std::uint8_t>(ch));
    return data;
}

// `desc` is what PrintTo shows as the parameter in gtest output.
struct Case {
    const char* desc;
    std::vector<Bytes> pieces;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.desc; }

// Which compressor makes piece i.
enum class Makers { Fast, Strong, Alternating };

// Each content case runs with each way of choosing compressors: 6 cases times 3 makers gives 18
// instances.
class DeflatePieceTest : public ::testing::TestWithParam<std::tuple<Case, Makers>> {};

TEST_P(DeflatePieceTest, PiecesInflateAsOneStream) {
    const std::vector<Bytes>& data = std::get<0>(GetParam()).pieces;
    const Makers makers = std::get<1>(GetParam());
    // There are two compressors of each kind, picked by i % 2, so neighbouring pieces come from
    // different objects and each object is reused for piece i + 2.
    DeflatePiece fast[2];
    // Both strong levels the writer uses; data over 128 KiB goes through them in parts.
    StrongDeflatePiece strong[2] = {StrongDeflatePiece(6), StrongDeflatePiece(10)};
    Bytes stream;
    Bytes expected;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Only the first `size` bytes returned by compress count; the 0xee filler makes any stale
        // byte visible.
        Bytes out(3, 0xee);  // smaller than needed: the piece grows it
        // Only the last piece is marked last. Inflate must reach Z_STREAM_END there, so the
        // earlier pieces must leave the stream open.
        const bool last = i + 1 == data.size();
        // Under Alternating only odd i use a strong compressor, so it is always strong[1] (level
        // 10) and the even pieces always use fast[0]. Under Strong, levels 6 and 10 alternate.
        const bool useStrong =
            makers == Makers::Strong || (makers == Makers::Alternating && i % 2 == 1);
        const std::size_t size =
            useStrong ? strong[i % 2].compress(data[i].data(), data[i].size(), last, out)
                      : fast[i % 2].compress(data[i].data(), data[i].size(), last, out);
        ASSERT_GT(size, 0u) << "piece " << i;
        // Pieces are appended byte for byte with no padding in between, so each piece must start
        // exactly where the previous one ended.
        stream.insert(stream.end(), out.begin(), out.begin() + static_cast<long>(size));
        expected.insert(expected.end(), data[i].begin(), data[i].end());
    }
    int result = Z_OK;
    uInt left = 0;
    const Bytes inflated = inflateRaw(stream, expected.size(), result, left);
    // Z_STREAM_END means a final block was reached. A zero `left` means nothing follows it.
    EXPECT_EQ(result, Z_STREAM_END);
    EXPECT_EQ(left, 0u) << "bytes after the end of the stream";
    EXPECT_TRUE(inflated == expected)
        << "inflated " << inflated.size() << " of " << expected.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DeflatePieceTest,
    ::testing::Combine(
        ::testing::Values(Case{"one byte alone", {Bytes{42}}}, Case{"single piece", {text()}},
                          Case{"runs, noise, text, one byte, noise",
                               {runs(), noise(40000, 1), text(), Bytes{42}, noise(3, 2)}},
                          Case{"incompressible pieces", {noise(200000, 3), noise(150000, 4)}},
                          Case{"many small pieces",
                               std::vector<Bytes>(40, Bytes{1, 2, 3, 4, 5, 6, 7})},
                          // Codes that end on every bit of a byte before the empty block.
                          Case{"pieces of 1 to 12 bytes",
                               {Bytes{1}, Bytes{1, 2}, Bytes(3, 7), Bytes{9, 8, 7, 6},
                                Bytes{1, 2, 3, 4, 5}, Bytes(6, 0), noise(7, 5), noise(8, 6),
                                noise(9, 7), noise(10, 8), noise(11, 9), noise(12, 10)}}),
        ::testing::Values(Makers::Fast, Makers::Strong, Makers::Alternating)));

// Raw deflate streams made by zlib, of every block type and of several blocks.
Bytes deflateWith(const Bytes& data, int level, int strategy) {
    // Raw deflate with memory level 8. Level 0 gives stored blocks, Z_FIXED gives fixed codes and
    // Z_RLE gives runs only. The deflateBound size plus 64 bytes lets one Z_FINISH call finish the
    // stream.
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The bit at `bit` of the stream.
bool bitAt(const Bytes& stream, std::uint64_t bit) { return (stream[bit / 8] >> (bit % 8)) & 1u; }

// The final-flag bit must be set, come before endBit, and end in the last byte. For the empty
// input, zlib's two bytes 0x03 0x00 give headerBit 0 and endBit 10, and (10 + 7) / 8 is 2.
TEST(DeflateBlockWalkTest, FindsTheFinalBlockOfEveryKindOfStream) {
    struct Stream {
        const char* desc;
        Bytes bytes;
    };
    // About 400000 bytes of text followed by noise at level 9, so zlib ends one block and starts
    // others.
    Bytes bigText = text();
    Bytes more = noise(100000, 11);
    bigText.insert(bigText.end(), more.begin(), more.end());
    // 70000 bytes at level 0 exceed the 65535-byte limit of one stored block, so there are at
    // least two blocks.
    const Stream streams[] = {
        {"stored blocks", deflateWith(noise(70000, 12), 0, Z_DEFAULT_STRATEGY)},
        {"fixed codes", deflateWith(text(), 6, Z_FIXED)},
        {"dynamic codes", deflateWith(text(), 6, Z_DEFAULT_STRATEGY)},
        {"runs only", deflateWith(runs(), 9, Z_RLE)},
        {"several blocks of text then noise", deflateWith(bigText, 9, Z_DEFAULT_STRATEGY)},
        {"nothing", deflateWith(Bytes{}, 6, Z_DEFAULT_STRATEGY)},
    };
    for (const Stream& s : streams) {
        DeflateFinalBlock found;
        ASSERT_TRUE(findFinalDeflateBlock(s.bytes.data(), s.bytes.size(), found)) << s.desc;
        EXPECT_TRUE(bitAt(s.bytes, found.headerBit)) << s.desc << ": the final flag is set";
        EXPECT_LT(found.headerBit, found.endBit) << s.desc;
        EXPECT_EQ((found.endBit + 7) / 8, s.bytes.size()) << s.desc << ": it ends in the last byte";
    }
}

TEST(DeflateBlockWalkTest, RefusesStreamsThatAreNotWhole) {
    const Bytes whole = deflateWith(text(), 6, Z_DEFAULT_STRATEGY);
    // Dropping the last 3 bytes cuts off the end of the final block.
    Bytes cut(whole.begin(), whole.end() - 3);
    Bytes trailing = whole;
    trailing.push_back(0);
    Bytes reservedType = whole;
    // Bits 1 and 2 of the first byte are the first block's type; OR-ing 0x06 sets both.
    reservedType[0] |= 0x06;  // block type 3
    DeflatePiece fast;
    Bytes notLast;
    const Bytes data = text();
    // notLast starts empty and compress grows it. It is then trimmed to the returned size, leaving
    // a piece with no final block.
    notLast.resize(fast.compress(data.data(), data.size(), false, notLast));
    // The cases hold references, which stay valid because the vectors outlive the loop.
    const struct {
        const char* desc;
        const Bytes& bytes;
    } cases[] = {{"cut short", cut},
                 {"a byte after the end", trailing},
                 {"a reserved block type", reservedType},
                 {"a piece without a final block", notLast}};
    for (const auto& c : cases) {
        DeflateFinalBlock found;
        EXPECT_FALSE(findFinalDeflateBlock(c.bytes.data(), c.bytes.size(), found)) << c.desc;
    }
}

}  // namespace

namespace {

// levelFor returns 6 up to and including 256 · 2^20 = 268435456 pixels, and 0 from one pixel more,
// as does 800000000.
TEST(StrongDeflatePieceTest, LevelByPictureSize) {
    const std::uint64_t mega = std::uint64_t{1} << 20;
    const std::pair<std::uint64_t, int> cases[] = {
        {1, 6},          {1920 * 1080 * 8, 6}, {32 * mega + 1, 6},   {8000 * 6000, 6},
        {256 * mega, 6}, {256 * mega + 1, 0},  {2000ull * 400000, 0}};
    for (const auto& [pixels, level] : cases)
        EXPECT_EQ(StrongDeflatePiece::levelFor(pixels), level) << pixels << " pixels";
}

}  // namespace

// Pieces compressed one by one, on separate compressors as the workers do, must
// inflate as one stream to the pieces' data in order, whatever their content.
#include "imaging/DeflatePiece.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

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

Bytes runs() {
    Bytes data(70000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i / 900);
    return data;
}

Bytes noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes data(size);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    return data;
}

Bytes text() {
    std::mt19937 random(5);
    const std::string words[] = {"join ", "picture ", "canvas ", "row ", "alpha "};
    Bytes data;
    while (data.size() < 300000)
        for (char ch : words[random() % 5]) data.push_back(static_cast<std::uint8_t>(ch));
    return data;
}

struct Case {
    const char* desc;
    std::vector<Bytes> pieces;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.desc; }

class DeflatePieceTest : public ::testing::TestWithParam<Case> {};

TEST_P(DeflatePieceTest, PiecesInflateAsOneStream) {
    const std::vector<Bytes>& data = GetParam().pieces;
    DeflatePiece compressors[2];
    Bytes stream;
    Bytes expected;
    for (std::size_t i = 0; i < data.size(); ++i) {
        Bytes out(3, 0xee);  // smaller than needed: the piece grows it
        const std::size_t size =
            compressors[i % 2].compress(data[i].data(), data[i].size(), i + 1 == data.size(), out);
        ASSERT_GT(size, 0u) << "piece " << i;
        stream.insert(stream.end(), out.begin(), out.begin() + static_cast<long>(size));
        expected.insert(expected.end(), data[i].begin(), data[i].end());
    }
    int result = Z_OK;
    uInt left = 0;
    const Bytes inflated = inflateRaw(stream, expected.size(), result, left);
    EXPECT_EQ(result, Z_STREAM_END);
    EXPECT_EQ(left, 0u) << "bytes after the end of the stream";
    EXPECT_TRUE(inflated == expected)
        << "inflated " << inflated.size() << " of " << expected.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DeflatePieceTest,
    ::testing::Values(Case{"one byte alone", {Bytes{42}}}, Case{"single piece", {text()}},
                      Case{"runs, noise, text, one byte, noise",
                           {runs(), noise(40000, 1), text(), Bytes{42}, noise(3, 2)}},
                      Case{"incompressible pieces", {noise(200000, 3), noise(150000, 4)}},
                      Case{"many small pieces",
                           std::vector<Bytes>(40, Bytes{1, 2, 3, 4, 5, 6, 7})}));

}  // namespace

// The row filter against a plain, byte-by-byte statement of the five PNG filters and
// the smallest-sum choice, over widths that leave every possible tail after the
// 16-byte blocks, and contents that make each filter win.
#include "imaging/PngEncoderRowFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The best of the filters 0 .. lastType.
Bytes referenceFilter(const Bytes& row, const Bytes& up, int lastType = 4) {
    const std::size_t n = row.size();
    Bytes best;
    long bestCost = -1;
    for (int type = 0; type <= lastType; ++type) {
        Bytes out(n + 1, static_cast<std::uint8_t>(type));
        long cost = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0;
            int predicted = 0;
            if (type == 1) predicted = a;
            if (type == 2) predicted = b;
            if (type == 3) predicted = (a + b) / 2;
            if (type == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            }
            out[i + 1] = static_cast<std::uint8_t>(row[i] - predicted);
            const int value = static_cast<std::int8_t>(out[i + 1]);
            cost += std::abs(value);
        }
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = out;
        }
    }
    return best;
}

enum class Content { Noise, SmallNoise, Ramp, Plane, Smooth };

Bytes makeRow(Content content, std::size_t n, std::mt19937& random, const Bytes& up) {
    Bytes row(n);
    for (std::size_t i = 0; i < n; ++i) {
        switch (content) {
            case Content::Noise:
                row[i] = static_cast<std::uint8_t>(random());
                break;
            case Content::SmallNoise:
                row[i] = static_cast<std::uint8_t>(random() % 3 + 255);
                break;
            case Content::Ramp:
                row[i] = static_cast<std::uint8_t>(i * 3 + random() % 2);
                break;
            case Content::Plane:
                row[i] = static_cast<std::uint8_t>(up[i] + 5 + random() % 2);
                break;
            case Content::Smooth:
                row[i] = static_cast<std::uint8_t>(((i >= 4 ? row[i - 4] : 0) + up[i]) / 2 +
                                                   random() % 3);
                break;
        }
    }
    return row;
}

TEST(PngEncoderRowFilterTest, MatchesThePlainFiltersAndChoice) {
    std::mt19937 random(3);
    std::vector<std::size_t> widths;
    for (std::size_t w = 1; w <= 21; ++w) widths.push_back(w);
    widths.push_back(37);
    widths.push_back(1000);
    int chosen[5] = {};
    for (std::size_t width : widths) {
        const std::size_t n = width * 4;
        PngEncoderRowFilter filter(n);
        for (Content content : {Content::Noise, Content::SmallNoise, Content::Ramp, Content::Plane,
                                Content::Smooth}) {
            for (bool first : {true, false}) {
                const Bytes up =
                    first ? Bytes(n, 0) : makeRow(Content::Noise, n, random, Bytes(n, 0));
                const Bytes row = makeRow(content, n, random, up);
                Bytes out(n + 1, 0xee);
                filter.filter(row.data(), first ? nullptr : up.data(), out.data());
                const Bytes expected = referenceFilter(row, up);
                ASSERT_EQ(out, expected)
                    << "width " << width << ", content " << static_cast<int>(content)
                    << (first ? ", first row" : "");
                ++chosen[out[0]];
            }
        }
    }
    for (int type = 0; type < 5; ++type)
        EXPECT_GT(chosen[type], 0) << "filter " << type << " never chosen";
}

// A row filtered without the row above must decode to itself whatever row a reader
// has above it: only None and Sub qualify, and the cheaper of the two is kept.
TEST(PngEncoderRowFilterTest, WithoutTheRowAboveOnlyNoneOrSub) {
    std::mt19937 random(5);
    int chosen[2] = {};
    for (std::size_t width : {1u, 3u, 4u, 5u, 17u, 37u, 1000u}) {
        const std::size_t n = width * 4;
        PngEncoderRowFilter filter(n);
        for (Content content : {Content::Noise, Content::Ramp, Content::Plane, Content::Smooth}) {
            const Bytes row =
                makeRow(content, n, random, makeRow(Content::Noise, n, random, Bytes(n, 0)));
            Bytes out(n + 1, 0xee);
            filter.filterWithoutAbove(row.data(), out.data());
            ASSERT_EQ(out, referenceFilter(row, Bytes(n, 0), 1))
                << "width " << width << ", content " << static_cast<int>(content);
            ASSERT_LE(out[0], 1);
            ++chosen[out[0]];
        }
    }
    EXPECT_GT(chosen[0], 0) << "None never chosen";
    EXPECT_GT(chosen[1], 0) << "Sub never chosen";
}

}  // namespace

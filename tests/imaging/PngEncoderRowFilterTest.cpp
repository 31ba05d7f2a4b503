// The row filter against a plain, byte-by-byte statement of the five PNG filters (each
// applied as asked, and as chosen) and of both choices (smallest sum, fewest different byte pairs),
// over widths that leave every possible tail after the 16-byte blocks, and contents that make each
// filter win.
#include "imaging/PngEncoderRowFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The row filtered with `type`, after its type byte.
Bytes filteredWith(int type, const Bytes& row, const Bytes& up) {
    // Neighbours are taken 4 bytes back, one RGBA pixel. In the first pixel a and c are 0, and a
    // first row is given an all-zero `up`, which matches how PNG reads a missing row above.
    const std::size_t n = row.size();
    Bytes out(n + 1, static_cast<std::uint8_t>(type));
    for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0;
        int predicted = 0;
        if (type == 1) predicted = a;
        if (type == 2) predicted = b;
        // Average rounds down: a = 255 and b = 2 predict 128.
        if (type == 3) predicted = (a + b) / 2;
        if (type == 4) {
            // Ties go to a, then b, then c. Example: a = 10, b = 20, c = 15 gives p = 15, pa = 5,
            // pb = 5, pc = 0, so c is predicted.
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                      pc = std::abs(p - c);
            predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        }
        // The difference wraps modulo 256: a byte of 3 with a prediction of 10 is stored as 249.
        out[i + 1] = static_cast<std::uint8_t>(row[i] - predicted);
    }
    return out;
}

// Counts distinct ordered pairs of neighbouring data bytes. Starting at index 2 keeps the type
// byte out. A row of one repeated byte gives 1; a one-byte row gives 0.
std::size_t differentPairs(const Bytes& filtered) {
    std::set<std::pair<int, int>> pairs;
    for (std::size_t i = 2; i < filtered.size(); ++i) pairs.insert({filtered[i - 1], filtered[i]});
    return pairs.size();
}

// The best of the filters 0 .. lastType.
Bytes referenceFilter(const Bytes& row, const Bytes& up, int lastType = 4) {
    Bytes best;
    long bestCost = -1;
    for (int type = 0; type <= lastType; ++type) {
        const Bytes out = filteredWith(type, row, up);
        long cost = 0;
        for (std::size_t i = 1; i < out.size(); ++i)
            cost += std::abs(static_cast<int>(static_cast<std::int8_t>(out[i])));
        // The strict comparison keeps the lowest type on equal cost. A bestCost of -1 only marks
        // that nothing has been costed yet.
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = out;
        }
    }
    return best;
}

// The filter with the fewest different pairs of neighbouring bytes; on a tie the one
// of smallest sum, then the lowest type.
Bytes referenceFewestPairs(const Bytes& row, const Bytes& up, int lastType = 4) {
    // Starts from the smallest-sum winner and replaces it only on strictly fewer pairs, trying
    // types in order. A type that ties the current count never displaces it, so among equal counts
    // the earlier holder stays.
    Bytes best = referenceFilter(row, up, lastType);
    std::size_t fewest = differentPairs(best);
    for (int type = 0; type <= lastType; ++type) {
        const Bytes out = filteredWith(type, row, up);
        if (differentPairs(out) < fewest) {
            fewest = differentPairs(out);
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
                // Noise fills each byte from the generator's low 8 bits, so no filter has much to
                // gain.
                row[i] = static_cast<std::uint8_t>(random());
                break;
            case Content::SmallNoise:
                // 255 + 0, 1 or 2 is stored as 255, 0 or 1: bytes just either side of zero, cheap
                // as signed sums whatever the filter.
                row[i] = static_cast<std::uint8_t>(random() % 3 + 255);
                break;
            case Content::Ramp:
                // The value wraps past 255. Neighbours 4 bytes apart differ by 12 give or take 1,
                // which favours Sub.
                row[i] = static_cast<std::uint8_t>(i * 3 + random() % 2);
                break;
            case Content::Plane:
                // Each byte is the one above plus 5 or 6, so Up leaves only 5s and 6s.
                row[i] = static_cast<std::uint8_t>(up[i] + 5 + random() % 2);
                break;
            case Content::Smooth:
                // row[i - 4] is already written by this loop. The average of left and above, plus
                // 0 to 2, leaves Average residues of 0 to 2.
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
    // Widths 1 to 21 give rows of 4 to 84 bytes. 37 and 1000 add a middling row and a long row.
    for (std::size_t w = 1; w <= 21; ++w) widths.push_back(w);
    widths.push_back(37);
    widths.push_back(1000);
    // Tallies the type each chosen row got, so the end can require that every content mix made
    // each filter win somewhere.
    int chosen[5] = {};
    for (std::size_t width : widths) {
        const std::size_t n = width * 4;
        PngEncoderRowFilter filter(n);
        for (Content content : {Content::Noise, Content::SmallNoise, Content::Ramp, Content::Plane,
                                Content::Smooth}) {
            for (bool first : {true, false}) {
                // A first row is filtered with nullptr above, while the reference gets zeros. The
                // two must agree, which ties nullptr to an all-zero row above.
                const Bytes up =
                    first ? Bytes(n, 0) : makeRow(Content::Noise, n, random, Bytes(n, 0));
                const Bytes row = makeRow(content, n, random, up);
                // The 0xee fill, type byte included, shows any byte the filter leaves unwritten.
                Bytes out(n + 1, 0xee);
                filter.filter(row.data(), first ? nullptr : up.data(), out.data());
                const Bytes expected = referenceFilter(row, up);
                ASSERT_EQ(out, expected)
                    << "width " << width << ", content " << static_cast<int>(content)
                    << (first ? ", first row" : "");
                // out[0] is a valid index here because the assertion above matched it to the
                // reference, whose type is 0 to 4.
                ++chosen[out[0]];
                for (int type = 0; type < 5; ++type) {
                    // Each type is also applied on request, into the same buffer, so filterAs must
                    // rewrite every byte, its type byte included.
                    filter.filterAs(type, row.data(), first ? nullptr : up.data(), out.data());
                    ASSERT_EQ(out, filteredWith(type, row, up))
                        << "filter " << type << ", width " << width << ", content "
                        << static_cast<int>(content) << (first ? ", first row" : "");
                }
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
            // The row is built over a random row above that filterWithoutAbove never sees. The
            // reference uses zeros instead, which neither None nor Sub reads.
            const Bytes row =
                makeRow(content, n, random, makeRow(Content::Noise, n, random, Bytes(n, 0)));
            Bytes out(n + 1, 0xee);
            filter.filterWithoutAbove(row.data(), out.data());
            ASSERT_EQ(out, referenceFilter(row, Bytes(n, 0), 1))
                << "width " << width << ", content " << static_cast<int>(content);
            // The type must be None or Sub, so out[0] fits the two-entry tally.
            ASSERT_LE(out[0], 1);
            ++chosen[out[0]];
        }
    }
    EXPECT_GT(chosen[0], 0) << "None never chosen";
    EXPECT_GT(chosen[1], 0) << "Sub never chosen";
}

}  // namespace

namespace {

// A row of a flat screenshot area with a few anti-aliased edges: few pairs after one
// filter, many after another, while the sums may point elsewhere.
Bytes screenRow(std::size_t n, std::mt19937& random, const Bytes& up) {
    Bytes row(n);
    // The shade is one of 0, 60, 120 or 180. About one byte in nine is an edge near the byte
    // above, so most neighbouring pairs repeat.
    const std::uint8_t shade = static_cast<std::uint8_t>(random() % 4 * 60);
    for (std::size_t i = 0; i < n; ++i) {
        const bool edge = random() % 9 == 0;
        row[i] = edge ? static_cast<std::uint8_t>(up[i] + random() % 5) : shade;
    }
    return row;
}

TEST(PngEncoderRowFilterTest, FewestPairsMatchesThePlainChoice) {
    std::mt19937 random(7);
    int chosen[5] = {};
    int differsFromSum = 0;
    for (std::size_t width : {1u, 2u, 3u, 4u, 5u, 17u, 37u, 300u}) {
        const std::size_t n = width * 4;
        PngEncoderRowFilter filter(n);
        // Contents 0 to 4 are the Content values in order; 5 is a screenRow.
        for (int content = 0; content < 6; ++content) {
            for (bool first : {true, false}) {
                const Bytes up =
                    first ? Bytes(n, 0) : makeRow(Content::Smooth, n, random, Bytes(n, 0));
                const Bytes row = content == 5
                                      ? screenRow(n, random, up)
                                      : makeRow(static_cast<Content>(content), n, random, up);
                Bytes out(n + 1, 0xee);
                filter.filter(row.data(), first ? nullptr : up.data(), out.data(),
                              PngEncoderRowFilter::Choice::FewestPairs);
                ASSERT_EQ(out, referenceFewestPairs(row, up))
                    << "width " << width << ", content " << content << (first ? ", first row" : "");
                ++chosen[out[0]];
                // Counts rows where the two choices pick different bytes. At least one such row
                // must occur, or this test could not tell them apart.
                if (out != referenceFilter(row, up)) ++differsFromSum;
                // The same from the row the smallest sum gave (the writer's second pass).
                Bytes refined(n + 1, 0xee);
                filter.filter(row.data(), first ? nullptr : up.data(), refined.data());
                // refineByPairs starts from the smallest-sum output, in place, and must end where
                // a direct FewestPairs filter does.
                filter.refineByPairs(row.data(), first ? nullptr : up.data(), refined.data());
                ASSERT_EQ(refined, out) << "refined: width " << width << ", content " << content;

                Bytes withoutAbove(n + 1, 0xee);
                filter.filterWithoutAbove(row.data(), withoutAbove.data(),
                                          PngEncoderRowFilter::Choice::FewestPairs);
                // lastType 1 limits the reference to None and Sub, as filterWithoutAbove allows.
                ASSERT_EQ(withoutAbove, referenceFewestPairs(row, Bytes(n, 0), 1))
                    << "without the row above: width " << width << ", content " << content;
                filter.filterWithoutAbove(row.data(), refined.data());
                filter.refineByPairsWithoutAbove(row.data(), refined.data());
                ASSERT_EQ(refined, withoutAbove)
                    << "refined without the row above: width " << width << ", content " << content;
            }
        }
    }
    EXPECT_GT(differsFromSum, 0) << "the two choices never differed";
    for (int type = 0; type < 5; ++type)
        EXPECT_GT(chosen[type], 0) << "filter " << type << " never chosen";
}

// The counts are marked with a 16-bit generation that goes round after 65,535 rows:
// rows filtered after that must still be counted from nothing.
TEST(PngEncoderRowFilterTest, FewestPairsStaysRightOverManyRows) {
    std::mt19937 random(8);
    // Three pixels a row keep each row cheap, so 70,000 rows run past the 65,536 rows after which
    // the generation wraps.
    const std::size_t n = 12;
    PngEncoderRowFilter filter(n);
    Bytes up(n, 0);
    for (int y = 0; y < 70000; ++y) {
        const Bytes row =
            y % 2 ? makeRow(Content::Plane, n, random, up) : makeRow(Content::Ramp, n, random, up);
        Bytes out(n + 1);
        filter.filter(row.data(), up.data(), out.data(), PngEncoderRowFilter::Choice::FewestPairs);
        // The slow reference is checked on every 997th row and on rows 65,530 to 65,540, which
        // straddle the wrap.
        if (y % 997 == 0 || (y >= 65530 && y <= 65540)) {
            ASSERT_EQ(out, referenceFewestPairs(row, up)) << "row " << y;
        }
        // Each row becomes the row above the next, as in a real picture.
        up = row;
    }
}

}  // namespace

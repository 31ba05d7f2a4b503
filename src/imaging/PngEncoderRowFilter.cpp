/*
 * Chooses and applies a PNG row filter for 4-byte pixels, writing each row to `out` as a
 * filter-type byte followed by the filtered bytes. Each candidate filter costs the sum of its
 * bytes' magnitudes read as signed values. That sum is counted with SSE2 over whole 16-byte blocks
 * where the compiler offers it, and byte by byte for the rest, and the smallest sum wins. With
 * Choice::FewestPairs, the winner is then weighed against the other candidates by how many
 * distinct adjacent byte pairs each filtered row holds. A missing row above is read as a zero row,
 * and the pair table and candidate buffer persist between calls, so calls on one object must not
 * overlap.
 */
#include "imaging/PngEncoderRowFilter.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes per pixel, which is also the distance to the left neighbour. The filters look back exactly
// one pixel.
constexpr std::size_t pixelBytes = 4;
// The five PNG filter types: 0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth. Callers pass the highest
// type they allow.
constexpr int filterCount = 5;
using Costs = std::array<std::uint64_t, filterCount>;

// One filtered byte of type `type` from the byte `x`, its left neighbour `a`, the byte
// above `b` and the one above-left `c`.
inline std::uint8_t filterByte(int type, int x, int a, int b, int c) {
    switch (type) {
        case 0:
            return static_cast<std::uint8_t>(x);
        case 1:
            return static_cast<std::uint8_t>(x - a);
        case 2:
            return static_cast<std::uint8_t>(x - b);
        case 3:
            return static_cast<std::uint8_t>(x - ((a + b) >> 1));
        default: {
            const int toA = std::abs(b - c);
            const int toB = std::abs(a - c);
            const int toC = std::abs(a + b - 2 * c);
            // On ties Paeth prefers a, then b, then c. The vector version keeps the same order, so
            // both paths give identical bytes.
            const int predicted = (toA <= toB && toA <= toC) ? a : (toB <= toC ? b : c);
            return static_cast<std::uint8_t>(x - predicted);
        }
    }
}

// A filtered byte read as signed, with its absolute value taken. For example, 200 is -56 and costs
// 56, while 128 costs 128.
inline unsigned magnitude(std::uint8_t value) { return value < 128 ? value : 256u - value; }

// The neighbours of byte i: left, above, above-left (zero left of the first pixel).
struct Neighbours {
    int a, b, c;
};
inline Neighbours neighbours(const std::uint8_t* row, const std::uint8_t* up, std::size_t i) {
    return {i >= pixelBytes ? row[i - pixelBytes] : 0, up[i],
            i >= pixelBytes ? up[i - pixelBytes] : 0};
}

void scalarCosts(const std::uint8_t* row, const std::uint8_t* up, std::size_t from, std::size_t to,
                 Costs& costs) {
    for (std::size_t i = from; i < to; ++i) {
        const Neighbours n = neighbours(row, up, i);
        for (int type = 0; type < filterCount; ++type)
            costs[static_cast<std::size_t>(type)] +=
                magnitude(filterByte(type, row[i], n.a, n.b, n.c));
    }
}

void scalarApply(int type, const std::uint8_t* row, const std::uint8_t* up, std::size_t from,
                 std::size_t to, std::uint8_t* out) {
    for (std::size_t i = from; i < to; ++i) {
        const Neighbours n = neighbours(row, up, i);
        out[i] = filterByte(type, row[i], n.a, n.b, n.c);
    }
}

#if defined(__SSE2__)

struct Vectors {
    __m128i x, a, b, c;
};

// Bytes i .. i+15 and their neighbours; the first block shifts its own bytes to get
// the left ones, so nothing before the row is read.
inline Vectors load(const std::uint8_t* row, const std::uint8_t* up, std::size_t i) {
    const auto at = [](const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    // The left and above-left members are filled below, because the first block cannot read four
    // bytes before the row.
    Vectors v{at(row + i), {}, at(up + i), {}};
    if (i == 0) {
        // The shift brings in zero bytes, matching the zeros that neighbours() gives left of the
        // first pixel.
        v.a = _mm_slli_si128(v.x, pixelBytes);
        v.c = _mm_slli_si128(v.b, pixelBytes);
    } else {
        v.a = at(row + i - pixelBytes);
        v.c = at(up + i - pixelBytes);
    }
    return v;
}

// The Paeth predictor of 8 bytes widened to 16-bit lanes.
inline __m128i paethHalf(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bc = _mm_sub_epi16(b, c);
    const __m128i ac = _mm_sub_epi16(a, c);
    const __m128i abc = _mm_add_epi16(ac, bc);
    // The absolute value is the larger of v and -v. The lanes are 16-bit, so the differences of
    // bytes, from -510 to 510, fit.
    const __m128i toA = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
    const __m128i toB = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
    const __m128i toC = _mm_max_epi16(abc, _mm_sub_epi16(zero, abc));
    // a where toA <= toB and toA <= toC; else b where toB <= toC; else c.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(toA, toB), _mm_cmpgt_epi16(toA, toC));
    const __m128i notB = _mm_cmpgt_epi16(toB, toC);
    const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
    return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
}

inline __m128i paeth(const Vectors& v) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = paethHalf(_mm_unpacklo_epi8(v.a, zero), _mm_unpacklo_epi8(v.b, zero),
                                  _mm_unpacklo_epi8(v.c, zero));
    const __m128i high = paethHalf(_mm_unpackhi_epi8(v.a, zero), _mm_unpackhi_epi8(v.b, zero),
                                   _mm_unpackhi_epi8(v.c, zero));
    // Each predictor is one of a, b or c, which are 0..255, so the saturating pack never clips.
    return _mm_sub_epi8(v.x, _mm_packus_epi16(low, high));
}

inline __m128i average(const Vectors& v) {
    // _mm_avg_epu8 rounds up; the filter rounds down.
    const __m128i roundedUp = _mm_avg_epu8(v.a, v.b);
    // The rounded-up average is corrected by the low bit of a xor b. For a=3, b=4 the rounded-up
    // average is 4 and the odd bit is 1, giving 3, which is floor(3.5). For a=2, b=4 it gives 3 -
    // 0 = 3.
    const __m128i odd = _mm_and_si128(_mm_xor_si128(v.a, v.b), _mm_set1_epi8(1));
    return _mm_sub_epi8(v.x, _mm_sub_epi8(roundedUp, odd));
}

inline __m128i filterVector(int type, const Vectors& v) {
    switch (type) {
        case 0:
            return v.x;
        case 1:
            return _mm_sub_epi8(v.x, v.a);
        case 2:
            return _mm_sub_epi8(v.x, v.b);
        case 3:
            return average(v);
        default:
            return paeth(v);
    }
}

// Sum of the bytes' magnitudes as signed values, min(v, -v) read unsigned.
inline __m128i magnitudeSum(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    // For example, v=200 gives -v=56, and the minimum is 56. The sad instruction then adds the
    // eight bytes of each half into a 64-bit lane.
    return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero);
}

std::size_t vectorCosts(const std::uint8_t* row, const std::uint8_t* up, std::size_t n,
                        Costs& costs) {
    __m128i sums[filterCount];
    for (auto& sum : sums) sum = _mm_setzero_si128();
    std::size_t i = 0;
    // Only whole 16-byte blocks are taken. The return value tells scalarCosts where to go on, so a
    // row shorter than 16 bytes is counted entirely by scalarCosts.
    for (; i + 16 <= n; i += 16) {
        const Vectors v = load(row, up, i);
        sums[0] = _mm_add_epi64(sums[0], magnitudeSum(v.x));
        sums[1] = _mm_add_epi64(sums[1], magnitudeSum(_mm_sub_epi8(v.x, v.a)));
        sums[2] = _mm_add_epi64(sums[2], magnitudeSum(_mm_sub_epi8(v.x, v.b)));
        sums[3] = _mm_add_epi64(sums[3], magnitudeSum(average(v)));
        sums[4] = _mm_add_epi64(sums[4], magnitudeSum(paeth(v)));
    }
    // Each sum holds two 64-bit halves, one per eight bytes; adding them gives the filter's total
    // for the blocks.
    for (int type = 0; type < filterCount; ++type) {
        alignas(16) std::uint64_t halves[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums[type]);
        costs[static_cast<std::size_t>(type)] += halves[0] + halves[1];
    }
    return i;
}

std::size_t vectorApply(int type, const std::uint8_t* row, const std::uint8_t* up, std::size_t n,
                        std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), filterVector(type, load(row, up, i)));
    return i;
}

#else

// Without SSE2 no byte is done here, so the scalar loops cover the whole row.
std::size_t vectorCosts(const std::uint8_t*, const std::uint8_t*, std::size_t, Costs&) { return 0; }
std::size_t vectorApply(int, const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*) {
    return 0;
}

#endif

}  // namespace

// The zero row stands in for the row above when there is none, as PNG reads the row before the
// first one.
PngEncoderRowFilter::PngEncoderRowFilter(std::size_t rowBytes)
    : m_rowBytes(rowBytes), m_zeros(rowBytes, 0) {}

void PngEncoderRowFilter::filter(const std::uint8_t* row, const std::uint8_t* previous,
                                 std::uint8_t* out, Choice choice) {
    // With no row above, PNG decodes against zeros, so all five filters stay valid.
    apply(row, previous ? previous : m_zeros.data(), filterCount - 1, choice, out);
}

void PngEncoderRowFilter::filterWithoutAbove(const std::uint8_t* row, std::uint8_t* out,
                                             Choice choice) {
    // Only None and Sub leave out the row above. Their bytes therefore decode correctly whatever
    // row precedes them in the file.
    apply(row, m_zeros.data(), 1, choice, out);  // None (0) or Sub (1)
}

void PngEncoderRowFilter::refineByPairs(const std::uint8_t* row, const std::uint8_t* previous,
                                        std::uint8_t* filtered) {
    refine(row, previous ? previous : m_zeros.data(), filterCount - 1, filtered);
}

void PngEncoderRowFilter::refineByPairsWithoutAbove(const std::uint8_t* row,
                                                    std::uint8_t* filtered) {
    refine(row, m_zeros.data(), 1, filtered);
}

void PngEncoderRowFilter::filterAs(int type, const std::uint8_t* row, const std::uint8_t* previous,
                                   std::uint8_t* out) const {
    // The type byte is written after the row, as apply() also does; `out` must hold rowBytes + 1
    // bytes.
    applyType(type, row, previous ? previous : m_zeros.data(), out + 1);
    out[0] = static_cast<std::uint8_t>(type);
}

std::size_t PngEncoderRowFilter::pairCount(const std::uint8_t* bytes, std::size_t limit) {
    // The table of 65536 marks, one per byte pair, is allocated on first use.
    if (m_pairSeen.empty()) m_pairSeen.assign(std::size_t{1} << 16, 0);
    // Each call uses a new mark value, so the table need not be cleared. It is cleared only when
    // the counter wraps to 0.
    if (++m_pairCounting == 0) {  // the marks went round: clear them
        std::fill(m_pairSeen.begin(), m_pairSeen.end(), std::uint16_t{0});
        m_pairCounting = 1;
    }
    std::size_t count = 0;
    // A row of n bytes has n - 1 pairs. For bytes 1,2,1,2 the pairs are (1,2),(2,1),(1,2), giving
    // a count of 2.
    for (std::size_t i = 1; i < m_rowBytes; ++i) {
        std::uint16_t& seen = m_pairSeen[std::size_t{bytes[i - 1]} << 8 | bytes[i]];
        if (seen == m_pairCounting) continue;
        seen = m_pairCounting;
        // Counting stops at `limit`, so the result is at most `limit`, and at least 1 when a pair
        // exists.
        if (++count >= limit) break;
    }
    return count;
}

// Chooses among the filters 0 .. lastType the one of smallest cost, and applies it.
void PngEncoderRowFilter::apply(const std::uint8_t* row, const std::uint8_t* up, int lastType,
                                Choice choice, std::uint8_t* out) {
    Costs costs{};
    const std::size_t vectorDone = vectorCosts(row, up, m_rowBytes, costs);
    scalarCosts(row, up, vectorDone, m_rowBytes, costs);
    int best = 0;
    // Comparing with strict less-than means that on equal costs the lower type number wins.
    for (int type = 1; type <= lastType; ++type)
        if (costs[static_cast<std::size_t>(type)] < costs[static_cast<std::size_t>(best)])
            best = type;
    applyType(best, row, up, out + 1);
    out[0] = static_cast<std::uint8_t>(best);
    // refine() reads the chosen type from out[0], so the type byte must already be written.
    if (choice == Choice::FewestPairs) refine(row, up, lastType, out);
}

void PngEncoderRowFilter::applyType(int type, const std::uint8_t* row, const std::uint8_t* up,
                                    std::uint8_t* to) const {
    const std::size_t applied = vectorApply(type, row, up, m_rowBytes, to);
    scalarApply(type, row, up, applied, m_rowBytes, to);
}

// Replaces the smallest-sum row in `out` by the filter of fewest pairs.
void PngEncoderRowFilter::refine(const std::uint8_t* row, const std::uint8_t* up, int lastType,
                                 std::uint8_t* out) {
    // A row of one byte or none has no pairs to compare.
    if (m_rowBytes <= 1) return;
    // The smallest sum first: it is often the answer, and then bounds the counts of
    // the others, which stop as soon as they reach it.
    const int first = out[0];
    int best = first;
    // The limit of m_rowBytes can never be reached, so this gives the row's full count.
    std::size_t fewest = pairCount(out + 1, m_rowBytes);
    m_candidate.resize(m_rowBytes);
    for (int type = 0; type <= lastType; ++type) {
        if (type == first) continue;
        applyType(type, row, up, m_candidate.data());
        // The count stops at `fewest`, so a candidate that only ties it is not taken and the
        // earlier choice stays.
        const std::size_t count = pairCount(m_candidate.data(), fewest);
        if (count < fewest) {
            fewest = count;
            best = type;
            std::copy(m_candidate.begin(), m_candidate.end(), out + 1);
        }
    }
    out[0] = static_cast<std::uint8_t>(best);
}

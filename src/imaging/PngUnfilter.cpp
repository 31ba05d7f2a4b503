/*
 * Reverses the PNG filter of one row in place, adding back to each byte, modulo 256, the
 * prediction the filter took away. Up needs only the byte above, so it handles 16 bytes per SSE2
 * step. Sub, Average and Paeth depend on the pixel just rebuilt to their left, so they go pixel by
 * pixel, with that pixel's samples in parallel lanes. Without SSE2, one scalar loop handles those
 * three types.
 */
#include "imaging/PngUnfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void unfilterUp(std::uint8_t* row, const std::uint8_t* above, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
    }
#endif
    // This loop handles the last n mod 16 bytes, or every byte without SSE2, using the same
    // wrapping addition.
    for (; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
}

#if defined(__SSE2__)

// One pixel of B bytes in the low bytes of a register, and back.
template <unsigned B>
inline __m128i loadPixel(const std::uint8_t* p) {
    // For B = 3 the fourth byte stays zero, and storePixel writes back only B bytes, so nothing
    // past the pixel is touched.
    std::uint32_t v = 0;
    std::memcpy(&v, p, B);
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <unsigned B>
inline void storePixel(std::uint8_t* p, __m128i v) {
    const auto bits = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &bits, B);
}

template <unsigned B>
void unfilterSub(std::uint8_t* row, std::size_t n) {
    // `a` carries the rebuilt pixel to the left; it is zero for the first pixel, as the filter
    // requires.
    __m128i a = _mm_setzero_si128();
    // Bytes past the last whole pixel are left alone; a row made of whole pixels has none.
    for (std::size_t i = 0; i + B <= n; i += B) {
        a = _mm_add_epi8(loadPixel<B>(row + i), a);
        storePixel<B>(row + i, a);
    }
}

template <unsigned B>
void unfilterAverage(std::uint8_t* row, const std::uint8_t* above, std::size_t n) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (std::size_t i = 0; i + B <= n; i += B) {
        const __m128i b = loadPixel<B>(above + i);
        // _mm_avg_epu8 rounds up; the filter rounds down.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(loadPixel<B>(row + i), mean);
        storePixel<B>(row + i, a);
    }
}

inline __m128i absolute16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

template <unsigned B>
void unfilterPaeth(std::uint8_t* row, const std::uint8_t* above, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;  // left, up-left: 16-bit lanes
    __m128i c = zero;
    for (std::size_t i = 0; i + B <= n; i += B) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel<B>(above + i), zero);
        // The lanes are 16 bits wide because the differences reach ±255 and toC's sum reaches
        // ±510. With p = a + b − c, toA is |p − a|, toB is |p − b| and toC is |p − c|.
        const __m128i toA = absolute16(_mm_sub_epi16(b, c));
        const __m128i toB = absolute16(_mm_sub_epi16(a, c));
        const __m128i toC = absolute16(_mm_add_epi16(_mm_sub_epi16(a, c), _mm_sub_epi16(b, c)));
        // a where toA <= toB and toA <= toC; else b where toB <= toC; else c.
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(toA, toB), _mm_cmpgt_epi16(toA, toC));
        const __m128i notB = _mm_cmpgt_epi16(toB, toC);
        const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
        const __m128i predicted =
            _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
        // The prediction is always one of a, b or c, each within 0 to 255, so packing it back to
        // bytes never saturates.
        const __m128i x = _mm_add_epi8(loadPixel<B>(row + i), _mm_packus_epi16(predicted, zero));
        storePixel<B>(row + i, x);
        // The rebuilt pixel becomes the next left neighbour, and this pixel from the row above
        // becomes the next upper-left one.
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
}

template <unsigned B>
void unfilterPixels(std::uint8_t type, std::uint8_t* row, const std::uint8_t* above,
                    std::size_t n) {
    // Only types 1, 3 and 4 are passed here.
    if (type == 1) unfilterSub<B>(row, n);
    if (type == 3) unfilterAverage<B>(row, above, n);
    if (type == 4) unfilterPaeth<B>(row, above, n);
}

#else

// One byte at a time, for processors without SSE2.
template <unsigned B>
void unfilterPixels(std::uint8_t type, std::uint8_t* row, const std::uint8_t* above,
                    std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // The first pixel's left and upper-left neighbours count as zero; Sub keeps `predicted =
        // a`.
        const int a = i >= B ? row[i - B] : 0;
        const int b = above[i];
        const int c = i >= B ? above[i - B] : 0;
        int predicted = a;
        if (type == 3) predicted = (a + b) >> 1;
        if (type == 4) {
            const int toA = std::abs(b - c), toB = std::abs(a - c), toC = std::abs(a + b - 2 * c);
            predicted = (toA <= toB && toA <= toC) ? a : (toB <= toC ? b : c);
        }
        row[i] = static_cast<std::uint8_t>(row[i] + predicted);
    }
}

#endif

}  // namespace

bool unfilterRow(std::uint8_t type, std::uint8_t* row, const std::uint8_t* above,
                 std::size_t rowBytes, unsigned pixelBytes) {
    switch (type) {
        case 0:
            return true;
        case 2:
            unfilterUp(row, above, rowBytes);
            return true;
        case 1:
        case 3:
        case 4:
            // Any pixelBytes other than 4 is handled as 3.
            if (pixelBytes == 4)
                unfilterPixels<4>(type, row, above, rowBytes);
            else
                unfilterPixels<3>(type, row, above, rowBytes);
            return true;
        default:
            return false;
    }
}

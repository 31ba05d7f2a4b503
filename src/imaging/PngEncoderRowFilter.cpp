#include "imaging/PngEncoderRowFilter.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t pixelBytes = 4;

inline unsigned magnitude(std::uint8_t value) { return value < 128 ? value : 256u - value; }

inline std::uint8_t paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<std::uint8_t>(left);
    if (toUp <= toUpLeft) return static_cast<std::uint8_t>(up);
    return static_cast<std::uint8_t>(upLeft);
}

// Each function fills `out` with one filter's bytes and returns their cost.
using FilterFunction = unsigned long long (*)(const std::uint8_t*, const std::uint8_t*, std::size_t,
                                              std::uint8_t*);

unsigned long long filterNone(const std::uint8_t* row, const std::uint8_t*, std::size_t n,
                              std::uint8_t* out) {
    unsigned long long cost = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = row[i];
        cost += magnitude(out[i]);
    }
    return cost;
}

unsigned long long filterSub(const std::uint8_t* row, const std::uint8_t*, std::size_t n,
                             std::uint8_t* out) {
    unsigned long long cost = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        out[i] = static_cast<std::uint8_t>(row[i] - left);
        cost += magnitude(out[i]);
    }
    return cost;
}

unsigned long long filterUp(const std::uint8_t* row, const std::uint8_t* up, std::size_t n,
                            std::uint8_t* out) {
    unsigned long long cost = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - up[i]);
        cost += magnitude(out[i]);
    }
    return cost;
}

unsigned long long filterAverage(const std::uint8_t* row, const std::uint8_t* up, std::size_t n,
                                 std::uint8_t* out) {
    unsigned long long cost = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        out[i] = static_cast<std::uint8_t>(row[i] - ((left + up[i]) >> 1));
        cost += magnitude(out[i]);
    }
    return cost;
}

unsigned long long filterPaeth(const std::uint8_t* row, const std::uint8_t* up, std::size_t n,
                               std::uint8_t* out) {
    unsigned long long cost = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int upLeft = i >= pixelBytes ? up[i - pixelBytes] : 0;
        out[i] = static_cast<std::uint8_t>(row[i] - paeth(left, up[i], upLeft));
        cost += magnitude(out[i]);
    }
    return cost;
}

constexpr FilterFunction filters[] = {filterNone, filterSub, filterUp, filterAverage, filterPaeth};

}  // namespace

PngEncoderRowFilter::PngEncoderRowFilter(std::size_t rowBytes)
    : m_rowBytes(rowBytes), m_zeros(rowBytes, 0), m_candidate(rowBytes) {}

void PngEncoderRowFilter::filter(const std::uint8_t* row, const std::uint8_t* previous,
                                 std::uint8_t* out) {
    const std::uint8_t* up = previous ? previous : m_zeros.data();
    unsigned long long best = ~0ull;
    for (std::size_t type = 0; type < std::size(filters); ++type) {
        // The best so far stays in `out`; a better candidate is swapped in.
        const unsigned long long cost = filters[type](row, up, m_rowBytes, m_candidate.data());
        if (cost < best) {
            best = cost;
            out[0] = static_cast<std::uint8_t>(type);
            std::memcpy(out + 1, m_candidate.data(), m_rowBytes);
        }
    }
}

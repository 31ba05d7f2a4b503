#pragma once

// Pieces for writing bitmaps byte by byte in the bitmap reader tests.

#include <array>
#include <cstdint>
#include <string>

namespace bmptest {

// `value` as `bytes` little-endian bytes, as bitmap headers store numbers.
inline void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The RGBA colour the test bitmaps give palette entry `index`: every entry differs.
inline std::array<std::uint8_t, 4> paletteColour(unsigned index) {
    return {static_cast<std::uint8_t>(index * 37), static_cast<std::uint8_t>(255 - index * 11),
            static_cast<std::uint8_t>(index * 5 + 1), 255};
}

}  // namespace bmptest

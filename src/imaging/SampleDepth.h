#pragma once

#include <cstddef>
#include <cstdint>

// A 16-bit sample rounded to the nearest 8-bit one: round(v * 255 / 65535).
inline std::uint8_t reduceSample(std::uint16_t value) {
    return static_cast<std::uint8_t>((std::uint32_t{value} * 255 + 32895) >> 16);
}

inline void reduceSamples(const std::uint16_t* wide, std::uint8_t* narrow, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) narrow[i] = reduceSample(wide[i]);
}

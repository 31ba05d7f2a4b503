#pragma once

#include <cstddef>
#include <cstdint>

// Undoes the PNG filter of one row of 8-bit samples in place: `type` 0 to 4 (None,
// Sub, Up, Average, Paeth), `above` the unfiltered row before it (zeros for the
// first), `pixelBytes` 3 (RGB) or 4 (RGBA). False for an unknown filter type.
// Sub, Average and Paeth go one pixel at a time, its samples side by side in one
// vector register; Up goes 16 bytes at a time.
bool unfilterRow(std::uint8_t type, std::uint8_t* row, const std::uint8_t* above,
                 std::size_t rowBytes, unsigned pixelBytes);

#pragma once

#include "imaging/InputFile.h"
#include "imaging/Status.h"

#include <array>
#include <cstdint>
#include <vector>

// Where a bitmap's pixels are and how to turn them into RGBA, as its headers say.
struct BmpLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool bottomUp = true;
    unsigned bitsPerPixel = 0;  // 1, 4, 8 (palette), 16, 24 or 32
    // Pixels stored as runs of palette indices (4 or 8 bits), always bottom-up; they
    // start at pixelOffset and run on to their end-of-bitmap mark.
    bool runLength = false;
    std::uint64_t pixelOffset = 0;
    std::uint64_t fileStride = 0;  // bytes of one stored row, padded to 4 (uncompressed)
    // 16- and 32-bit pixels: where each channel sits; alphaMask 0 means opaque.
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    // 32 bits without masks: the fourth byte is alpha, unless it is 0 everywhere
    // (writers that leave it unused write zeros).
    bool alphaInUnusedByte = false;
    std::vector<std::array<std::uint8_t, 4>> palette;  // RGBA

    // The colour of a palette index; an index beyond the palette shows black.
    const std::array<std::uint8_t, 4>& colour(unsigned index) const {
        static constexpr std::array<std::uint8_t, 4> kBlack = {0, 0, 0, 255};
        return index < palette.size() ? palette[index] : kBlack;
    }
};

// Reads and checks the file header, the information header, the channel masks and
// the palette: uncompressed 1-, 4-, 8-, 16-, 24- and 32-bit bitmaps, bottom-up or
// top-down, and run-length compressed 4- and 8-bit ones (bottom-up), with the Windows
// 2.x/3.x/4/5 headers. Everything else is refused with a message. Uncompressed pixel
// data must lie inside the file; compressed data must at least start there.
Status readBmpLayout(InputFile& file, BmpLayout& layout);

#include "imaging/OrientedRows.h"

#include <cstring>

namespace {

// Where the shown pixel (x, y) is stored, column sx and row sy of the stored picture.
struct Mapping {
    bool fromRight;   // sx counts from the right edge
    bool fromBottom;  // sy counts from the bottom edge
    bool swapped;     // sx follows y and sy follows x
};

Mapping mappingOf(std::uint16_t orientation) {
    switch (orientation) {
        case 2:
            return {true, false, false};
        case 3:
            return {true, true, false};
        case 4:
            return {false, true, false};
        case 5:
            return {false, false, true};
        case 6:
            return {false, true, true};
        case 7:
            return {true, true, true};
        case 8:
            return {true, false, true};
        default:
            return {false, false, false};
    }
}

}  // namespace

void copyOrientedRows(const WholePicture& stored, std::uint32_t width, std::uint32_t height,
                      std::uint16_t orientation, std::uint32_t firstRow, std::uint8_t* rgba,
                      std::size_t stride, std::uint32_t rowCount) {
    const Mapping m = mappingOf(orientation);
    const std::ptrdiff_t pixel = 4;
    const auto row = static_cast<std::ptrdiff_t>(stored.stride());
    // Steps through the stored picture for one pixel to the right in a shown row,
    // and for one shown row down.
    const std::ptrdiff_t across = m.fromRight ? -pixel : pixel;
    const std::ptrdiff_t down = m.fromBottom ? -row : row;
    const std::ptrdiff_t stepX = m.swapped ? down : across;
    const std::ptrdiff_t stepY = m.swapped ? across : down;
    const std::ptrdiff_t origin =
        (m.fromRight ? static_cast<std::ptrdiff_t>(width - 1) * pixel : 0) +
        (m.fromBottom ? static_cast<std::ptrdiff_t>(height - 1) * row : 0);
    const std::uint32_t shownWidth = m.swapped ? height : width;

    const std::uint8_t* pixels = stored.data();
    if (!m.swapped) {
        for (std::uint32_t r = 0; r < rowCount; ++r) {
            std::ptrdiff_t at = origin + static_cast<std::ptrdiff_t>(firstRow + r) * stepY;
            std::uint8_t* to = rgba + r * stride;
            if (stepX == pixel) {
                std::memcpy(to, pixels + at, std::size_t{shownWidth} * 4);
                continue;
            }
            for (std::uint32_t x = 0; x < shownWidth; ++x, at += stepX, to += 4)
                std::memcpy(to, pixels + at, 4);
        }
        return;
    }
    // A shown row runs down a stored column: taken in stretches of kStretch pixels for
    // all the rows asked at once, so that the stored rows they cross stay in the
    // cache while the neighbouring columns are read.
    constexpr std::uint32_t kStretch = 64;
    for (std::uint32_t x0 = 0; x0 < shownWidth; x0 += kStretch) {
        const std::uint32_t x1 = x0 + kStretch < shownWidth ? x0 + kStretch : shownWidth;
        for (std::uint32_t r = 0; r < rowCount; ++r) {
            std::ptrdiff_t at = origin + static_cast<std::ptrdiff_t>(firstRow + r) * stepY +
                                static_cast<std::ptrdiff_t>(x0) * stepX;
            std::uint8_t* to = rgba + r * stride + std::size_t{x0} * 4;
            for (std::uint32_t x = x0; x < x1; ++x, at += stepX, to += 4)
                std::memcpy(to, pixels + at, 4);
        }
    }
}

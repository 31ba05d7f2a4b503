#pragma once

#include <cstddef>
#include <cstdint>

// How a camera or phone says its picture is to be turned for showing: the EXIF
// orientation tag (0x0112) of the first image directory. Values as EXIF numbers them:
// 1 stored upright, 2 mirrored left to right, 3 turned half round, 4 mirrored top to
// bottom, 5 mirrored along the top-left to bottom-right diagonal, 6 to be turned a
// quarter clockwise, 7 mirrored along the other diagonal, 8 to be turned a quarter
// anticlockwise.
namespace ExifOrientation {

inline constexpr std::uint16_t kUpright = 1;

// The orientation in an EXIF block: a TIFF header ("II*\0" or "MM\0*") and its
// directories, with or without the "Exif\0\0" that precedes it in a JPEG. Only the
// bytes given are read, and only the first directory's entries: offsets that point
// outside the block, entry counts larger than the block and values that are no
// orientation all give kUpright, the picture as stored.
std::uint16_t read(const std::uint8_t* data, std::size_t size);

// The picture's sides are exchanged when it is shown (orientations 5 to 8).
inline bool swapsSides(std::uint16_t orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace ExifOrientation

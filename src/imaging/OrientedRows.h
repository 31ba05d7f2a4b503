#pragma once

#include "imaging/WholePicture.h"

#include <cstddef>
#include <cstdint>

// Rows of a picture decoded whole as it is shown once its EXIF orientation is
// applied (see ExifOrientation.h). `stored` holds the picture as the file stores it,
// `width` x `height`; the rows handed out are those of the shown picture, which is
// `height` wide and `width` high when the orientation exchanges the sides. Row r of
// the request goes to rgba + r * stride.
void copyOrientedRows(const WholePicture& stored, std::uint32_t width, std::uint32_t height,
                      std::uint16_t orientation, std::uint32_t firstRow, std::uint8_t* rgba,
                      std::size_t stride, std::uint32_t rowCount);

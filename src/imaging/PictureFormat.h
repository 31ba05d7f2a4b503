#pragma once

#include <cstddef>
#include <cstdint>

enum class PictureFormat { Unknown, Png, Jpeg, Webp, Bmp };

// How many leading bytes detectPictureFormat() needs to tell every format apart.
inline constexpr std::size_t kFormatSignatureBytes = 12;

// Tells the format by the file's first bytes; the file name plays no part.
PictureFormat detectPictureFormat(const std::uint8_t* bytes, std::size_t size);

const char* pictureFormatName(PictureFormat format);

#pragma once

#include <cstddef>
#include <cstdint>

// How large a picture the readers accept. Sizes are checked against these before any
// pixel buffer is allocated, so a header that claims more than fits is refused with a
// message instead of exhausting memory.
namespace DecodeLimits {

// The largest width or height a PNG may have; the joined picture obeys it too.
inline constexpr std::uint32_t kMaxDimension = 0x7fffffffu;

// A picture that has to be decoded whole before its rows are handed out (JPEG, WebP,
// interlaced PNG) may take at most this much memory as 8-bit RGBA: 1 GiB, for example
// 16384 x 16384 pixels.
inline constexpr std::uint64_t kMaxWholePictureBytes = std::uint64_t{1} << 30;

// A picture read row by row (non-interlaced PNG, bitmaps) may be of any height up to
// kMaxDimension; one of its rows, as 8-bit RGBA, may take at most this much.
inline constexpr std::uint64_t kMaxRowBytes = std::uint64_t{1} << 30;

// Whole files are read into memory for JPEG and WebP; larger files are refused.
inline constexpr std::uint64_t kMaxEncodedFileBytes = std::uint64_t{1} << 30;

// Ancillary PNG chunks (text, profiles, EXIF) are parsed but never used: one may be
// at most this large, and all of them together at most kMaxPngChunkCache.
inline constexpr std::size_t kMaxPngChunkBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxPngChunkCache = std::size_t{64} << 20;

}  // namespace DecodeLimits

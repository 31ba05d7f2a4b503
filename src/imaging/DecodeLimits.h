#pragma once

#include <cstddef>
#include <cstdint>

// How large a picture the readers accept. Every picture read (an input of a join or
// of a conversion) is checked against these from its header, before any pixel buffer
// is allocated, so that a small file cannot make a reader take gigabytes of memory or
// minutes of work: one that claims more is refused with a message naming it. The
// joined picture is not a picture read; it obeys kMaxDimension alone, so a stacked
// join may be far taller than any one of its pictures.
namespace DecodeLimits {

// The largest width or height a PNG may have; the joined picture obeys it too.
inline constexpr std::uint32_t kMaxDimension = 0x7fffffffu;

// The largest width or height of a picture read: 1,048,576 pixels. Pictures read
// row by row cost time for every row even when it is one pixel wide; this keeps that
// time to about a second.
inline constexpr std::uint32_t kMaxSide = std::uint32_t{1} << 20;

// The most pixels a picture read may have: 268,435,456, that is 16384 x 16384, or
// 1 GiB as 8-bit RGBA.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;

// The most memory a reader may take to decode one picture: 1 GiB. It counts the
// pixels of a picture that is decoded whole (WebP, interlaced PNG) and the
// decoder's own working copy where it keeps one (the coefficients of a progressive
// JPEG, the pixels of a lossless WebP, the 16-bit samples of a PNG).
inline constexpr std::uint64_t kMaxDecodeBytes = std::uint64_t{1} << 30;

// A JPEG's scans: the decoder passes over the picture's coefficients once for each.
// Ordinary progressive pictures have about ten.
inline constexpr std::uint32_t kMaxJpegScans = 100;

// Whole files are read into memory for WebP; a JPEG's markers are walked from end to
// end when it is opened. Larger files are refused.
inline constexpr std::uint64_t kMaxEncodedFileBytes = std::uint64_t{1} << 30;

// Ancillary PNG chunks (text, profiles, EXIF) are parsed but never used: one may be
// at most this large, and all of them together at most kMaxPngChunkCache.
inline constexpr std::size_t kMaxPngChunkBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxPngChunkCache = std::size_t{64} << 20;

}  // namespace DecodeLimits

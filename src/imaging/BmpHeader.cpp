/*
 * Parses a bitmap's file header, information header, channel masks and palette into a BmpLayout,
 * refusing what it cannot read with a message. readBmpLayout first reads just enough to learn the
 * information header's size, then reads that header into the same zeroed buffer, so fields a short
 * header lacks read as 0. It then checks size, bit depth and compression, and takes masks from the
 * file or defaults. Next it reads the palette and tracks where all this ends, so the pixel offset
 * and, for uncompressed data, the rows can be checked against the file's size.
 */
#include "imaging/BmpHeader.h"

#include <bit>
#include <string>

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
// OS/2 2.x: the 40-byte header's fields followed by its own, in 64 bytes, or only
// the first four fields in 16.
constexpr std::uint32_t kOs2HeaderBytes = 64;
constexpr std::uint32_t kShortOs2HeaderBytes = 16;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitFields = 6,
};

// Little-endian reads; the top byte is widened to 32 bits before its shift of 24, so the result
// never passes through the sign bit of int.
std::uint32_t get16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t get32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

// A mask must be one run of set bits inside the pixel.
bool validMask(std::uint32_t mask, unsigned bitsPerPixel) {
    if (mask == 0) return false;
    // Set bits above the pixel's width are refused; at 32 bits the test is skipped, since shifting
    // a 32-bit value by 32 is undefined.
    if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) return false;
    // Shifting off the trailing zeros puts the run at bit 0, and it is unbroken exactly when
    // adding 1 carries through it: 0x03e0 gives 0x1f, and 0x1f & 0x20 is 0, while 0x0500 gives 5,
    // and 5 & 6 is 4.
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

Status compressionFailure(const InputFile& file, std::uint32_t compression) {
    // JPEG and PNG get a message of their own; any other value is reported by its number.
    switch (compression) {
        case kJpeg:
        case kPng:
            return file.failure(StatusKind::Unsupported,
                                "bitmaps that hold JPEG or PNG data are not supported");
        default:
            break;
    }
    return file.failure(StatusKind::Unsupported,
                        "unknown bitmap compression " + std::to_string(compression));
}

}  // namespace

Status readBmpLayout(InputFile& file, BmpLayout& layout) {
    // Room for the file header plus the largest accepted information header, 124 bytes. Masks read
    // after a 40-byte header land at offset 54, still inside.
    std::uint8_t header[kFileHeaderBytes + 124] = {};
    // The 14-byte file header and the 4-byte size that opens the information header, which decides
    // how much more is read.
    if (Status s = file.readAt(0, header, kFileHeaderBytes + 4); !s) return s;
    layout.pixelOffset = get32(header + 10);
    const std::uint32_t infoBytes = get32(header + kFileHeaderBytes);
    const bool core = infoBytes == kCoreHeaderBytes;
    const bool os2 = infoBytes == kOs2HeaderBytes || infoBytes == kShortOs2HeaderBytes;
    if (!core && !os2 && infoBytes != kInfoHeaderBytes && infoBytes != 52 && infoBytes != 56 &&
        infoBytes != 108 && infoBytes != 124)
        return file.failure(
            StatusKind::Unsupported,
            "bitmap header of " + std::to_string(infoBytes) + " bytes is not supported");
    // The information header is read again whole, its size included, so offsets from info match
    // the format's field offsets.
    if (Status s = file.readAt(kFileHeaderBytes, header + kFileHeaderBytes, infoBytes); !s)
        return s;
    const std::uint8_t* info = header + kFileHeaderBytes;

    std::int64_t width = 0, height = 0;
    std::uint32_t compression = kRgb, coloursUsed = 0;
    // The 12-byte core header has 16-bit unsigned sizes and no compression field, so compression
    // stays kRgb.
    if (core) {
        width = get16(info + 4);
        height = get16(info + 6);
        layout.bitsPerPixel = get16(info + 10);
    } else {
        // Later headers hold signed 32-bit sizes; a negative height, say -480, gives 480 rows
        // stored top-down.
        width = static_cast<std::int32_t>(get32(info + 4));
        height = static_cast<std::int32_t>(get32(info + 8));
        layout.bitsPerPixel = get16(info + 14);
        // What a short header leaves out reads as zeros: no compression, a full palette.
        compression = get32(info + 16);
        coloursUsed = get32(info + 32);
    }
    // OS/2 gives compressions 3 and 4 other meanings than Windows' channel masks and JPEG.
    if (os2 && (compression == 3 || compression == 4))
        return file.failure(StatusKind::Unsupported,
                            "OS/2 bitmaps compressed with Huffman codes or 24-bit runs are not "
                            "supported");
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return file.failure(StatusKind::Damaged, "the bitmap claims " + std::to_string(width) +
                                                     " x " + std::to_string(height) + " pixels");
    layout.bottomUp = height > 0;
    layout.width = static_cast<std::uint32_t>(width);
    layout.height = static_cast<std::uint32_t>(height > 0 ? height : -height);

    const unsigned bits = layout.bitsPerPixel;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return file.failure(StatusKind::Unsupported, "bitmaps with " + std::to_string(bits) +
                                                         " bits a pixel are not supported");
    layout.runLength = compression == kRle8 || compression == kRle4;
    if (layout.runLength) {
        const unsigned needed = compression == kRle8 ? 8 : 4;
        if (bits != needed)
            return file.failure(StatusKind::Damaged,
                                "run-length compression of " + std::to_string(needed) +
                                    "-bit indices needs " + std::to_string(needed) +
                                    " bits a pixel, not " + std::to_string(bits));
        // Its rows, and the jumps between them, run upwards from the bottom row.
        if (!layout.bottomUp)
            return file.failure(StatusKind::Damaged,
                                "a run-length compressed bitmap must be stored bottom-up, "
                                "but its height is " +
                                    std::to_string(height));
    } else if (!layout.bottomUp && compression != kRgb && compression != kBitFields &&
               compression != kAlphaBitFields) {
        return compressionFailure(file, compression);
    }

    // Where the header ends: masks after a 40-byte header, then the palette.
    std::uint64_t headerEnd = kFileHeaderBytes + infoBytes;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (bits != 16 && bits != 32)
            return file.failure(
                StatusKind::Damaged,
                "channel masks need 16 or 32 bits a pixel, not " + std::to_string(bits));
        const std::uint32_t maskBytes = compression == kAlphaBitFields ? 16 : 12;
        // Only a 40-byte header keeps its masks outside it; they are read to just after it, so
        // info + 40 reaches them as it does inside the larger headers.
        if (infoBytes == kInfoHeaderBytes) {
            if (Status s = file.readAt(headerEnd, header + headerEnd, maskBytes); !s) return s;
            headerEnd += maskBytes;
        }
        layout.redMask = get32(info + 40);
        layout.greenMask = get32(info + 44);
        layout.blueMask = get32(info + 48);
        // Alpha is read when four masks are declared or the header, at 56 bytes or more, holds the
        // field; otherwise it is 0, meaning opaque.
        const bool alphaGiven = compression == kAlphaBitFields || infoBytes >= 56;
        layout.alphaMask = alphaGiven ? get32(info + 52) : 0;
        if (!validMask(layout.redMask, bits) || !validMask(layout.greenMask, bits) ||
            !validMask(layout.blueMask, bits) ||
            (layout.alphaMask != 0 && !validMask(layout.alphaMask, bits)))
            return file.failure(StatusKind::Damaged, "the bitmap's channel masks are not valid");
    } else if (compression != kRgb && !layout.runLength) {
        return compressionFailure(file, compression);
    } else if (bits == 16) {
        layout.redMask = 0x7c00;
        layout.greenMask = 0x03e0;
        layout.blueMask = 0x001f;
    } else if (bits == 32) {
        layout.redMask = 0x00ff0000;
        layout.greenMask = 0x0000ff00;
        layout.blueMask = 0x000000ff;
        layout.alphaInUnusedByte = true;
    }

    if (bits <= 8) {
        // A count of 0, or one beyond what the bits can index, means a full palette: 4 bits give
        // 16 entries, and 8 bits with 300 claimed give 256. Core entries take 3 bytes, others 4,
        // both blue first.
        const std::uint32_t most = 1u << bits;
        const std::uint32_t count = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
        const unsigned entryBytes = core ? 3 : 4;
        std::uint8_t entries[256 * 4] = {};
        if (Status s = file.readAt(headerEnd, entries, count * entryBytes); !s) return s;
        layout.palette.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = entries + i * entryBytes;
            layout.palette[i] = {e[2], e[1], e[0], 255};
        }
        headerEnd += std::uint64_t{count} * entryBytes;
    }

    // headerEnd now spans headers, masks and palette, so a smaller pixel offset would overlap
    // them.
    if (layout.pixelOffset < headerEnd)
        return file.failure(StatusKind::Damaged, "the bitmap's pixel data offset " +
                                                     std::to_string(layout.pixelOffset) +
                                                     " points into its header");
    const std::uint64_t size = file.size();
    // Compressed data has no size to check beforehand: its reader stops at the file's end.
    if (layout.runLength) {
        if (layout.pixelOffset >= size)
            return file.failure(StatusKind::Truncated,
                                "the file is truncated: its run-length data would start at "
                                "offset " +
                                    std::to_string(layout.pixelOffset) +
                                    ", but the file has only " + std::to_string(size) + " bytes");
        return Status::success();
    }
    // Each stored row is padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, rounded
    // up to 96, so 12 bytes, of which the last row needs only 9.
    layout.fileStride = (std::uint64_t{layout.width} * bits + 31) / 32 * 4;
    // The last row may lack its padding. Divisions keep the sums from overflowing.
    const std::uint64_t lastRowBytes = (std::uint64_t{layout.width} * bits + 7) / 8;
    // Passes when height - 1 padded rows and one unpadded row fit after the offset: with 1000
    // bytes, offset 54 and those 3-pixel rows, (1000 - 54 - 9) / 12 is 78, so up to 79 rows fit.
    // The first two tests keep the subtractions from going below 0, and the stride is at least 4.
    if (layout.pixelOffset > size || lastRowBytes > size - layout.pixelOffset ||
        layout.height - 1 > (size - layout.pixelOffset - lastRowBytes) / layout.fileStride)
        return file.failure(StatusKind::Truncated,
                            "the file is truncated: its header claims " +
                                std::to_string(layout.width) + " x " +
                                std::to_string(layout.height) + " pixels from offset " +
                                std::to_string(layout.pixelOffset) + ", more than its " +
                                std::to_string(size) + " bytes hold");
    return Status::success();
}

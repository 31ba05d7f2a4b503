/*
 * Turns the layout from readBmpLayout into RGBA rows. readHeader reads and size-checks the layout.
 * For run-length files it walks the compressed stream once with no target, to refuse a broken one
 * early. It also derives each channel's shift and width from its mask. Uncompressed bands are read
 * in one piece by decodeRows and converted row by row by convertRow, after decideAlpha has run
 * once; run-length files go to WholePictureReader::decodeRows, and decodeWhole decodes them into
 * one full RGBA buffer.
 */
#include "imaging/BmpReader.h"

#include "imaging/BmpRunLengthDecoder.h"

#include <algorithm>
#include <bit>
#include <new>

namespace {

// Assembles the 2 or 4 little-endian bytes of one pixel.
std::uint32_t storedPixel(const std::uint8_t* p, unsigned bytes) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value |= std::uint32_t{p[i]} << (8 * i);
    return value;
}

}  // namespace

std::uint8_t BmpReader::Channel::from(std::uint32_t pixel) const {
    const std::uint32_t value = (pixel & mask) >> shift;
    if (bits == 8) return static_cast<std::uint8_t>(value);
    // Scales an n-bit value to 0..255 with rounding, in 64 bits since a 32-bit value times 255
    // would overflow: with 5 bits, 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
    const std::uint64_t most = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((value * std::uint64_t{255} + most / 2) / most);
}

BmpReader::BmpReader(InputFile&& file) : WholePictureReader(std::move(file)) {
    m_info.format = PictureFormat::Bmp;
}

Status BmpReader::readHeader() {
    if (Status s = readBmpLayout(m_file, m_layout); !s) return s;
    if (m_layout.runLength) {
        // Decoded whole: four bytes a pixel. The decoder's block of the file is small
        // beside them, as the other readers' buffers are.
        if (Status s = checkSize(m_layout.width, m_layout.height, 4); !s) return s;
        if (Status s = BmpRunLengthDecoder(m_file, m_layout).decode(nullptr, 0); !s) return s;
    } else if (Status s = checkSize(m_layout.width, m_layout.height, 0); !s) {
        return s;
    }
    // Masks that reach here are one run of bits, so shift and width follow from the trailing zeros
    // and the bit count: 0x03e0 gives shift 5 and 5 bits. A zero mask leaves both 0.
    auto channel = [](std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (mask != 0) {
            c.shift = static_cast<unsigned>(std::countr_zero(mask));
            c.bits = static_cast<unsigned>(std::popcount(mask));
        }
        return c;
    };
    m_red = channel(m_layout.redMask);
    m_green = channel(m_layout.greenMask);
    m_blue = channel(m_layout.blueMask);
    m_alpha = channel(m_layout.alphaMask);
    m_info.width = m_layout.width;
    m_info.height = m_layout.height;
    return Status::success();
}

// A 32-bit bitmap without masks keeps its fourth byte for alpha only by custom:
// it counts as alpha unless every pixel has 0 there.
Status BmpReader::decideAlpha() {
    // Marked first, so later calls never rescan, even after a failed read.
    m_alphaDecided = true;
    if (!m_layout.alphaInUnusedByte) return Status::success();
    const std::uint64_t rowBytes = std::uint64_t{m_layout.width} * 4;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    // Reads only the 4 bytes per pixel of each stored row and stops at the first non-zero fourth
    // byte; if none turns up, m_alpha keeps mask 0 and every pixel stays opaque.
    for (std::uint32_t y = 0; y < m_layout.height; ++y) {
        const std::uint64_t offset = m_layout.pixelOffset + y * m_layout.fileStride;
        if (Status s = m_file.readAt(offset, row.data(), row.size()); !s) return s;
        for (std::size_t i = 3; i < row.size(); i += 4) {
            if (row[i] != 0) {
                m_alpha = Channel{0xff000000u, 24, 8};
                return Status::success();
            }
        }
    }
    return Status::success();
}

void BmpReader::convertRow(const std::uint8_t* stored, std::uint8_t* rgba) const {
    const std::uint32_t width = m_layout.width;
    const unsigned bits = m_layout.bitsPerPixel;
    if (bits == 24) {
        for (std::uint32_t x = 0; x < width; ++x, stored += 3, rgba += 4) {
            rgba[0] = stored[2];
            rgba[1] = stored[1];
            rgba[2] = stored[0];
            rgba[3] = 255;
        }
    } else if (bits == 32 && m_red.mask == 0x00ff0000u && m_green.mask == 0x0000ff00u &&
               m_blue.mask == 0x000000ffu && (m_alpha.mask == 0 || m_alpha.mask == 0xff000000u)) {
        // The common layout, bytes blue, green, red and alpha (or unused): no masks to apply.
        const bool alpha = m_alpha.mask != 0;
        for (std::uint32_t x = 0; x < width; ++x, stored += 4, rgba += 4) {
            rgba[0] = stored[2];
            rgba[1] = stored[1];
            rgba[2] = stored[0];
            rgba[3] = alpha ? stored[3] : 255;
        }
    } else if (bits >= 16) {
        const unsigned bytes = bits / 8;
        for (std::uint32_t x = 0; x < width; ++x, stored += bytes, rgba += 4) {
            const std::uint32_t pixel = storedPixel(stored, bytes);
            rgba[0] = m_red.from(pixel);
            rgba[1] = m_green.from(pixel);
            rgba[2] = m_blue.from(pixel);
            rgba[3] = m_alpha.mask != 0 ? m_alpha.from(pixel) : 255;
        }
    } else {
        // Palette indices, the leftmost pixel in the highest bits of each byte.
        const unsigned perByte = 8 / bits;
        const unsigned most = (1u << bits) - 1;
        for (std::uint32_t x = 0; x < width; ++x, rgba += 4) {
            // With 4 bits two pixels share a byte: x = 0 takes shift 4 and x = 1 shift 0; with 1
            // bit, x = 0 takes shift 7.
            const unsigned shift = 8 - bits * (x % perByte + 1);
            const auto& colour = m_layout.colour((stored[x / perByte] >> shift) & most);
            std::copy(colour.begin(), colour.end(), rgba);
        }
    }
}

Status BmpReader::decodeWhole() {
    if (Status s = m_whole.allocate(m_file, m_info.width, m_info.height); !s) return s;
    if (Status s = BmpRunLengthDecoder(m_file, m_layout).decode(m_whole.data(), m_whole.stride());
        !s) {
        m_whole.release();
        return s;
    }
    // Closed once every pixel is decoded into m_whole.
    m_file.close();
    return Status::success();
}

Status BmpReader::decodeRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) {
    if (m_layout.runLength) return WholePictureReader::decodeRows(rgba, stride, rowCount);
    if (!m_alphaDecided)
        if (Status s = decideAlpha(); !s) return s;
    const std::uint64_t fileStride = m_layout.fileStride;
    // The stored rows of this band lie together in the file: in reverse order when
    // the bitmap is bottom-up. The last stored row may lack its padding.
    const std::uint32_t firstStored =
        m_layout.bottomUp ? m_info.height - m_nextRow - rowCount : m_nextRow;
    const std::uint64_t lastRowBytes =
        (std::uint64_t{m_layout.width} * m_layout.bitsPerPixel + 7) / 8;
    // Only the band's last stored row goes without padding, since it may be the file's last row.
    const std::uint64_t bandBytes = fileStride * (rowCount - 1) + lastRowBytes;
    try {
        // The band buffer only grows and is reused by later requests.
        if (m_band.size() < bandBytes) m_band.resize(static_cast<std::size_t>(bandBytes));
    } catch (const std::bad_alloc&) {
        return failure(StatusKind::OutOfMemory, "not enough memory to read the picture");
    }
    const std::uint64_t offset = m_layout.pixelOffset + firstStored * fileStride;
    if (Status s = m_file.readAt(offset, m_band.data(), static_cast<std::size_t>(bandBytes)); !s)
        return s;
    for (std::uint32_t r = 0; r < rowCount; ++r) {
        // Bottom-up, with 100 rows, m_nextRow 0 and a band of 10, stored rows 90 to 99 were read,
        // and picture row 0 comes from band row 9.
        const std::uint32_t stored = m_layout.bottomUp ? rowCount - 1 - r : r;
        convertRow(m_band.data() + stored * fileStride, rgba + r * stride);
    }
    return Status::success();
}

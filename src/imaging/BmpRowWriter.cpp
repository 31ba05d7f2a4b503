#include "imaging/BmpRowWriter.h"

#include "imaging/AtomicFileRows.h"

#include <new>
#include <vector>

namespace {

// File header (14 bytes) and a BITMAPV4HEADER (108 bytes): 32 bits per pixel with
// bit-field masks that name the alpha byte, which is what makes readers keep alpha.
constexpr std::uint32_t fileHeaderBytes = 14;
constexpr std::uint32_t infoHeaderBytes = 108;
constexpr std::uint32_t pixelOffset = fileHeaderBytes + infoHeaderBytes;
constexpr std::uint32_t bitFields = 3;                 // BI_BITFIELDS
constexpr std::uint32_t colourSpaceSrgb = 0x73524742;  // 'sRGB'

void put16(std::uint8_t*& out, std::uint16_t value) {
    *out++ = static_cast<std::uint8_t>(value);
    *out++ = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t*& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

struct BmpRowWriter::Impl {
    AtomicFileRows rows;
    std::size_t rowBytes = 0;
    std::vector<std::uint8_t> bgra;
};

BmpRowWriter::BmpRowWriter() : m_impl(std::make_unique<Impl>()) {}
BmpRowWriter::~BmpRowWriter() = default;

Status BmpRowWriter::open(const std::string& path, std::uint32_t width, std::uint32_t height,
                          bool beyondFourGiB) {
    m_impl = std::make_unique<Impl>();
    Impl& d = *m_impl;
    if (Status s = d.rows.declare(path, width, height); !s) return s;
    // The file header stores the file size in 32 bits.
    const std::uint64_t imageBytes = std::uint64_t{width} * 4u * height;
    const std::uint64_t fileBytes = imageBytes + pixelOffset;
    const bool sizesFit = fileBytes <= 0xffffffffu;
    // The height is stored negated (top-down) in 32 signed bits.
    if (height > 0x7fffffffu || (!sizesFit && !beyondFourGiB))
        return d.rows.failure(StatusKind::TooLarge,
                              "the picture is too large for a bitmap file of at most 4 GiB (" +
                                  d.rows.sizeText() + ")");
    d.rowBytes = std::size_t{width} * 4u;
    try {
        d.bgra.resize(d.rowBytes);
    } catch (const std::bad_alloc&) {
        return d.rows.failure(StatusKind::OutOfMemory, "not enough memory for a row of " +
                                                           std::to_string(width) + " pixels");
    }

    std::uint8_t header[pixelOffset] = {};
    std::uint8_t* out = header;
    *out++ = 'B';
    *out++ = 'M';
    put32(out, sizesFit ? static_cast<std::uint32_t>(fileBytes) : 0);
    put32(out, 0);  // reserved
    put32(out, pixelOffset);
    put32(out, infoHeaderBytes);
    put32(out, width);
    put32(out, static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)));  // top-down
    put16(out, 1);                                                               // planes
    put16(out, 32);                                                              // bits per pixel
    put32(out, bitFields);
    put32(out, sizesFit ? static_cast<std::uint32_t>(imageBytes) : 0);
    put32(out, 2835);  // 72 dots per inch, in pixels per metre
    put32(out, 2835);
    put32(out, 0);           // colours used
    put32(out, 0);           // important colours
    put32(out, 0x00ff0000);  // red mask
    put32(out, 0x0000ff00);  // green
    put32(out, 0x000000ff);  // blue
    put32(out, 0xff000000);  // alpha
    put32(out, colourSpaceSrgb);
    // The end points and gamma that follow are unused for sRGB and stay zero.

    if (Status s = d.rows.create(); !s) return s;
    if (Status s = d.rows.file().write(header, sizeof header); !s) return d.rows.fail(s);
    return Status::success();
}

Status BmpRowWriter::writeRows(const std::uint8_t* rgba, std::uint32_t rowCount) {
    Impl& d = *m_impl;
    if (Status s = d.rows.admit(rowCount); !s) return s;
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        const std::uint8_t* in = rgba + std::size_t{i} * d.rowBytes;
        std::uint8_t* out = d.bgra.data();
        for (std::size_t x = 0; x < d.rowBytes; x += 4) {
            out[x] = in[x + 2];
            out[x + 1] = in[x + 1];
            out[x + 2] = in[x];
            out[x + 3] = in[x + 3];
        }
        if (Status s = d.rows.file().write(out, d.rowBytes); !s) return d.rows.fail(s);
        d.rows.rowsDone(1);
    }
    return Status::success();
}

Status BmpRowWriter::finish() { return m_impl->rows.commit(); }

#include "imaging/PngImageData.h"

#include "imaging/PngUnfilter.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t inputBytes = std::size_t{64} << 10;
constexpr std::uint32_t largestChunk = 0x7fffffffu;
// Image data beyond the last row that is inflated to reach the stream's checksum;
// past this the rest is left unread.
constexpr std::size_t mostExtraBytes = std::size_t{1} << 20;

std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

}  // namespace

PngImageData::PngImageData() = default;
PngImageData::~PngImageData() = default;

Status PngImageData::start(InputFile& file, std::uint32_t width, unsigned pixelBytes) {
    m_file = &file;
    m_pixelBytes = pixelBytes;
    m_rowBytes = std::size_t{width} * pixelBytes;
    try {
        // A small file needs no larger buffer: a join may hold many of them open.
        m_in.resize(static_cast<std::size_t>(
            std::clamp<std::uint64_t>(file.size(), std::uint64_t{4} << 10, inputBytes)));
        m_inflate = std::make_unique<inflate_state>();
    } catch (const std::bad_alloc&) {
        return file.failure(StatusKind::OutOfMemory, "not enough memory to decode the picture");
    }
    isal_inflate_init(m_inflate.get());
    m_inflate->crc_flag = ISAL_ZLIB;

    // The chunks before the image data are known to be sound: step over them.
    m_offset = 8;
    for (;;) {
        std::uint32_t length = 0;
        bool isImageData = false;
        if (Status s = readChunkHeader(length, isImageData); !s) return s;
        if (isImageData) return Status::success();
        m_offset += std::uint64_t{length} + 4;
    }
}

Status PngImageData::read(void* buffer, std::size_t length) {
    std::size_t got = 0;
    if (Status s = m_file->readSome(m_offset, buffer, length, got); !s) return s;
    if (got < length) {
        m_ranOut = true;
        return m_file->failure(StatusKind::Truncated, "the file is truncated");
    }
    m_offset += length;
    return Status::success();
}

Status PngImageData::readChunkHeader(std::uint32_t& length, bool& isImageData) {
    std::uint8_t header[8];
    if (Status s = read(header, sizeof header); !s) return s;
    length = bigEndian(header);
    if (length > largestChunk)
        return m_file->failure(StatusKind::Damaged, "a chunk claims more than 2 GiB");
    isImageData = std::memcmp(header + 4, "IDAT", 4) == 0;
    if (isImageData) {
        m_chunkLeft = length;
        m_crc = crc32_gzip_refl(0, header + 4, 4);
    }
    return Status::success();
}

// The CRC after the current chunk's data.
Status PngImageData::endChunk() {
    std::uint8_t stored[4];
    if (Status s = read(stored, sizeof stored); !s) return s;
    if (bigEndian(stored) != m_crc)
        return m_file->failure(StatusKind::Damaged, "the image data is damaged (bad CRC)");
    return Status::success();
}

Status PngImageData::refill() {
    while (m_chunkLeft == 0) {
        if (Status s = endChunk(); !s) return s;
        std::uint32_t length = 0;
        bool isImageData = false;
        if (Status s = readChunkHeader(length, isImageData); !s) return s;
        if (!isImageData) {
            m_ranOut = true;
            return m_file->failure(StatusKind::Damaged, "the image data ends before the last row");
        }
    }
    const std::size_t want = std::min<std::size_t>(m_chunkLeft, m_in.size());
    if (Status s = read(m_in.data(), want); !s) return s;
    m_chunkLeft -= static_cast<std::uint32_t>(want);
    m_crc = crc32_gzip_refl(m_crc, m_in.data(), want);
    m_inflate->next_in = m_in.data();
    m_inflate->avail_in = static_cast<std::uint32_t>(want);
    return Status::success();
}

Status PngImageData::inflateInto(std::uint8_t* out, std::uint32_t size, std::uint32_t& filled) {
    inflate_state& z = *m_inflate;
    z.next_out = out;
    z.avail_out = size;
    while (z.avail_out > 0 && z.block_state != ISAL_BLOCK_FINISH) {
        // The inflater may still hold output of its own when its input is used up.
        const bool holdsOutput = z.tmp_out_processed < z.tmp_out_valid;
        if (z.avail_in == 0 && !holdsOutput) {
            if (Status s = refill(); !s) {
                filled = size - z.avail_out;
                return s;
            }
        }
        const std::uint32_t inBefore = z.avail_in, outBefore = z.avail_out;
        const int result = isal_inflate(&z);
        if (result == ISAL_INCORRECT_CHECKSUM)
            return m_file->failure(StatusKind::Damaged, "the image data is damaged (bad checksum)");
        const bool stuck = z.avail_in == inBefore && z.avail_out == outBefore &&
                           z.block_state != ISAL_BLOCK_FINISH && (z.avail_in > 0 || holdsOutput);
        if (result != ISAL_DECOMP_OK || stuck)
            return m_file->failure(StatusKind::Damaged, "the image data is damaged");
    }
    filled = size - z.avail_out;
    return Status::success();
}

Status PngImageData::nextRow(const std::uint8_t*& row) {
    // The rows are taken when the first is read, not when the picture is opened: a
    // join opens every picture once to learn its size, and may refuse to go on.
    if (m_row.empty()) {
        try {
            m_row.assign(m_rowBytes + 1, 0);
            m_previous.assign(m_rowBytes, 0);
        } catch (const std::bad_alloc&) {
            return m_file->failure(StatusKind::OutOfMemory,
                                   "not enough memory to decode the picture");
        }
    }
    const auto size = static_cast<std::uint32_t>(m_row.size());
    std::uint32_t filled = 0;
    if (Status s = inflateInto(m_row.data(), size, filled); !s) return s;
    if (filled < size)
        return m_file->failure(StatusKind::Damaged, "the image data ends before the last row");
    std::uint8_t* pixels = m_row.data() + 1;
    if (!unfilterRow(m_row[0], pixels, m_previous.data(), m_rowBytes, m_pixelBytes))
        return m_file->failure(StatusKind::Damaged, "a row has an unknown filter type (" +
                                                        std::to_string(m_row[0]) + ")");
    std::memcpy(m_previous.data(), pixels, m_rowBytes);
    row = m_previous.data();
    return Status::success();
}

Status PngImageData::finish() {
    std::uint8_t extra[4096];
    std::size_t extraBytes = 0;
    while (m_inflate->block_state != ISAL_BLOCK_FINISH && extraBytes < mostExtraBytes) {
        std::uint32_t filled = 0;
        // A file, or image data, that ends here has given every row.
        if (Status s = inflateInto(extra, sizeof extra, filled); !s)
            return m_ranOut ? Status::success() : s;
        extraBytes += filled;
    }
    // The rest of the last chunk the stream used, and its CRC.
    while (m_chunkLeft > 0) {
        const std::size_t want = std::min<std::size_t>(m_chunkLeft, m_in.size());
        if (Status s = read(m_in.data(), want); !s) return m_ranOut ? Status::success() : s;
        m_chunkLeft -= static_cast<std::uint32_t>(want);
        m_crc = crc32_gzip_refl(m_crc, m_in.data(), want);
    }
    if (Status s = endChunk(); !s) return m_ranOut ? Status::success() : s;
    return Status::success();
}

#include "imaging/PngRowWriter.h"

#include "imaging/AtomicFileRows.h"
#include "imaging/PngEncoderPipeline.h"

#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t largestSide = 0x7fffffffu;  // PNG stores sides as 31-bit numbers
constexpr std::size_t largestChunk = std::size_t{1} << 30;
// zlib stream header: deflate with a 32 KiB window, "fast" level; a multiple of 31.
constexpr std::uint8_t zlibHeader[2] = {0x78, 0x5e};

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    bool crcKnown = false;  // then `crc` is the CRC-32 of these bytes alone
    std::uint32_t crc = 0;
};

void putBigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// One chunk whose data is the parts one after the other.
Status writeChunk(AtomicFile& file, const char* type, std::initializer_list<Bytes> parts) {
    std::size_t size = 0;
    for (const Bytes& part : parts) size += part.size;
    std::uint8_t head[8];
    putBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (Status s = file.write(head, sizeof head); !s) return s;
    for (const Bytes& part : parts) {
        crc = part.crcKnown ? crc32_combine(crc, part.crc, static_cast<z_off_t>(part.size))
                            : crc32_z(crc, part.data, part.size);
        if (Status s = file.write(part.data, part.size); !s) return s;
    }
    std::uint8_t tail[4];
    putBigEndian(tail, static_cast<std::uint32_t>(crc));
    return file.write(tail, sizeof tail);
}

}  // namespace

struct PngRowWriter::Impl {
    AtomicFileRows rows;
    std::size_t rowBytes = 0;
    std::unique_ptr<PngEncoderPipeline> pipeline;
    bool headerWritten = false;
    std::uint32_t adler = 1;

    Status fail(Status status) {
        pipeline.reset();
        return rows.fail(std::move(status));
    }

    // Writes one encoded segment as IDAT chunks, the stream's header before the first
    // and its checksum after the last.
    Status writePiece(const PngEncoderPipeline::Job& job) {
        if (job.failed) return fail(rows.failure(job.error));
        const auto& piece = job.piece;
        adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.filteredBytes));
        std::uint8_t checksum[4];
        putBigEndian(checksum, adler);
        Bytes header = {zlibHeader, headerWritten ? 0u : sizeof zlibHeader};
        headerWritten = true;
        const std::uint8_t* data = piece.deflate.data();
        std::size_t left = piece.size;
        do {
            const std::size_t now = std::min(left, largestChunk);
            left -= now;
            // The worker's CRC serves when the piece fits one chunk, as it nearly always does.
            const Bytes part = {data, now, now == piece.size, piece.crc};
            const Bytes trailer = {checksum, job.last && left == 0 ? sizeof checksum : 0u};
            if (Status s = writeChunk(rows.file(), "IDAT", {header, part, trailer}); !s)
                return fail(s);
            header.size = 0;
            data += now;
        } while (left > 0);
        return Status::success();
    }

    enum class Wait { No, ForOldest, ForAll };

    // Writes the segments that are done, in order, waiting as told.
    Status writeFinished(Wait wait) {
        while (const PngEncoderPipeline::Job* job = pipeline->takeFinished(wait != Wait::No)) {
            if (Status s = writePiece(*job); !s) return s;
            if (wait == Wait::ForOldest) wait = Wait::No;
        }
        return Status::success();
    }
};

PngRowWriter::PngRowWriter() : m_impl(std::make_unique<Impl>()) {}
PngRowWriter::~PngRowWriter() = default;

Status PngRowWriter::open(const std::string& path, std::uint32_t width, std::uint32_t height,
                          const PngEncodeOptions& options) {
    m_impl = std::make_unique<Impl>();
    Impl& d = *m_impl;
    if (Status s = d.rows.declare(path, width, height); !s) return s;
    if (width > largestSide || height > largestSide)
        return d.rows.failure("the picture is too large for PNG (" + d.rows.sizeText() + ")");
    std::size_t rowBytes = 0;
    std::size_t filteredBytes = 0;
    std::uint64_t totalBytes = 0;
    if (__builtin_mul_overflow(std::size_t{width}, std::size_t{4}, &rowBytes) ||
        __builtin_add_overflow(rowBytes, std::size_t{1}, &filteredBytes) ||
        __builtin_mul_overflow(std::uint64_t{filteredBytes}, std::uint64_t{height}, &totalBytes))
        return d.rows.failure("the picture is too large (" + d.rows.sizeText() + ")");
    d.rowBytes = rowBytes;
    const std::size_t segmentRows =
        std::clamp<std::size_t>(options.segmentBytes / rowBytes, 1, height);
    try {
        d.pipeline = std::make_unique<PngEncoderPipeline>(rowBytes, segmentRows, options.threads);
    } catch (const std::bad_alloc&) {
        return d.rows.failure("not enough memory for " + std::to_string(segmentRows) + " rows of " +
                              std::to_string(width) + " pixels");
    }

    if (Status s = d.rows.create(); !s) return s;
    std::uint8_t header[13] = {};
    putBigEndian(header, width);
    putBigEndian(header + 4, height);
    header[8] = 8;  // bits per sample
    header[9] = 6;  // colour type: RGBA
    if (Status s = d.rows.file().write(signature, sizeof signature); !s) return d.fail(s);
    if (Status s = writeChunk(d.rows.file(), "IHDR", {{header, sizeof header}}); !s)
        return d.fail(s);
    return Status::success();
}

Status PngRowWriter::writeRows(const std::uint8_t* rgba, std::uint32_t rowCount) {
    Impl& d = *m_impl;
    if (Status s = d.rows.admit(rowCount); !s) return s;
    PngEncoderPipeline& pipeline = *d.pipeline;
    try {
        while (rowCount > 0) {
            PngEncoderPipeline::Job& job = pipeline.current();
            const std::size_t room = pipeline.segmentRows() - job.rowCount;
            const std::uint32_t now =
                static_cast<std::uint32_t>(std::min<std::size_t>(room, rowCount));
            std::memcpy(job.rows.data() + job.rowCount * d.rowBytes, rgba, now * d.rowBytes);
            job.rowCount += now;
            rgba += now * d.rowBytes;
            rowCount -= now;
            d.rows.rowsDone(now);
            const bool last = d.rows.rowsWritten() == d.rows.height();
            if (job.rowCount == pipeline.segmentRows() || last) {
                if (pipeline.full())
                    if (Status s = d.writeFinished(Impl::Wait::ForOldest); !s) return s;
                pipeline.submit(last);
            }
        }
    } catch (const std::bad_alloc&) {
        return d.fail(d.rows.failure("not enough memory to compress the picture"));
    }
    return d.writeFinished(Impl::Wait::No);
}

Status PngRowWriter::finish() {
    Impl& d = *m_impl;
    if (Status s = d.rows.checkComplete(); !s) return s;
    if (Status s = d.writeFinished(Impl::Wait::ForAll); !s) return s;
    if (Status s = writeChunk(d.rows.file(), "IEND", {}); !s) return d.fail(s);
    d.pipeline.reset();
    return d.rows.commit();
}

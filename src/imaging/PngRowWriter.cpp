/*
 * Encodes rows of 8-bit RGBA pixels into a PNG file as they arrive. The image data is split into
 * segments of whole rows, which a PngEncoderPipeline compresses on worker threads. open() writes
 * the signature and IHDR and plans one part, and divide() may replan it into several parts before
 * any row arrives. writeRows() and writePartRows() copy rows into pipeline jobs through
 * Impl::partRows, and the pipeline hands each finished job back to Impl::writePiece in segment
 * order, which appends it as IDAT chunks and keeps a running Adler-32. finish() waits for every
 * segment, writes IEND and commits the file; every failure goes through AtomicFileRows.
 */
#include "imaging/PngRowWriter.h"

#include "imaging/AtomicFileRows.h"
#include "imaging/PngEncoderPipeline.h"
#include "imaging/StrongDeflatePiece.h"

#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t largestSide = 0x7fffffffu;  // PNG stores sides as 31-bit numbers
// Each IDAT chunk carries at most 1 GiB of compressed data, well below the largest length a PNG
// chunk can declare.
constexpr std::size_t largestChunk = std::size_t{1} << 30;
// zlib stream header: deflate with a 32 KiB window, "fast" level; a multiple of 31.
constexpr std::uint8_t zlibHeader[2] = {0x78, 0x5e};

// A slice of chunk data; writeChunk takes several of them into one chunk without first copying
// them together.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    bool crcKnown = false;  // then `crc` is the CRC-32 of these bytes alone
    std::uint32_t crc = 0;
};

// PNG stores lengths, sizes and CRCs with the most significant byte first.
void putBigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// One chunk whose data is the parts one after the other.
Status writeChunk(AtomicFile& file, const char* type, std::initializer_list<Bytes> parts) {
    // The length field counts only the data bytes, and every caller keeps that total within 32
    // bits: IHDR has 13 bytes, and an IDAT has at most largestChunk plus 6.
    std::size_t size = 0;
    for (const Bytes& part : parts) size += part.size;
    std::uint8_t head[8];
    putBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    // The CRC covers the type and the data but not the length, so it starts from the four type
    // bytes.
    uLong crc = crc32(0, head + 4, 4);
    if (Status s = file.write(head, sizeof head); !s) return s;
    for (const Bytes& part : parts) {
        // A part whose CRC is already known is folded in by crc32_combine from its length alone,
        // without reading its bytes again; any other part is scanned.
        crc = part.crcKnown ? crc32_combine(crc, part.crc, static_cast<z_off_t>(part.size))
                            : crc32_z(crc, part.data, part.size);
        if (Status s = file.write(part.data, part.size); !s) return s;
    }
    std::uint8_t tail[4];
    putBigEndian(tail, static_cast<std::uint32_t>(crc));
    return file.write(tail, sizeof tail);
}

}  // namespace

// State shared by the public methods and the pipeline's callback. It is reached through m_impl on
// the heap, so the callback's reference to it keeps pointing at the same object.
struct PngRowWriter::Impl {
    // Rows handed over by one thread at a time, in order.
    struct Part {
        std::uint32_t height = 0;
        // `given` counts the rows of this part handed over so far; `height` is the part's total.
        std::uint32_t given = 0;
        std::uint64_t nextSegment = 0;           // its place in the file
        PngEncoderPipeline::Job* job = nullptr;  // the segment being filled
        std::vector<std::uint8_t> lastRow;       // the row before the next segment
    };

    AtomicFileRows rows;
    std::size_t rowBytes = 0;
    // segmentRows is fixed by open(); segmentCount counts the segments of all parts together and
    // is set by plan().
    std::size_t segmentRows = 0;
    std::uint64_t segmentCount = 0;
    std::vector<Part> parts;
    std::size_t partFilled = 0;  // writeRows() goes on with this part
    // Declared after the state that its callback writes, so on destruction the pipeline goes
    // before that state does.
    std::unique_ptr<PngEncoderPipeline> pipeline;
    bool headerWritten = false;
    // Running Adler-32 of every filtered byte written so far; 1 is the checksum's starting value.
    std::uint32_t adler = 1;

    // Stops the workers, removes the temporary file, hands `status` back. Only where no
    // other thread is handing rows over.
    Status fail(Status status) {
        pipeline.reset();
        return rows.fail(std::move(status));
    }

    // Sums over the parts on each call, so its cost grows with the number of parts.
    std::uint32_t rowsGiven() const {
        std::uint32_t given = 0;
        for (const Part& part : parts) given += part.given;
        return given;
    }

    // Lays the parts out as segments: each part starts a new one.
    void plan(const std::vector<std::uint32_t>& heights) {
        // Example with segmentRows 32 and heights {100, 50}: part 0 takes segments 0 to 3 (100 /
        // 32 rounded up is 4). Part 1 starts at segment 4 and takes 2, and segmentCount becomes 6.
        parts.assign(heights.size(), Part{});
        segmentCount = 0;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            parts[i].height = heights[i];
            parts[i].nextSegment = segmentCount;
            segmentCount += (heights[i] + segmentRows - 1) / segmentRows;
        }
    }

    // Writes one encoded segment as IDAT chunks, the stream's header before the first
    // and its checksum after the last. Called by the pipeline, in order.
    Status writePiece(const PngEncoderPipeline::Job& job) {
        // A worker's failure becomes the writer's failure here, before any byte of that segment
        // reaches the file.
        if (job.failed) return rows.failure(job.errorKind, job.error);
        const auto& piece = job.piece;
        // The piece's own Adler-32 is joined to the total using the number of filtered bytes it
        // covers, so after the last job `adler` is the checksum of the whole stream.
        adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.filteredBytes));
        std::uint8_t checksum[4];
        putBigEndian(checksum, adler);
        // The two zlib header bytes go in front of the first chunk of the first segment only.
        Bytes header = {zlibHeader, headerWritten ? 0u : sizeof zlibHeader};
        headerWritten = true;
        const std::uint8_t* data = piece.deflate.data();
        std::size_t left = piece.size;
        // Being a do-while, the loop writes at least one chunk even for an empty piece. Example: a
        // 2.5 GiB piece becomes chunks of 1, 1 and 0.5 GiB; the header can only go in the first,
        // and the checksum only in the third.
        do {
            const std::size_t now = std::min(left, largestChunk);
            left -= now;
            // The worker's CRC serves when the piece fits one chunk, as it nearly always does.
            const Bytes part = {data, now, now == piece.size, piece.crc};
            // The Adler-32 trailer ends the last chunk of the last segment and appears nowhere
            // else.
            const Bytes trailer = {checksum, job.last && left == 0 ? sizeof checksum : 0u};
            if (Status s = writeChunk(rows.file(), "IDAT", {header, part, trailer}); !s) return s;
            header.size = 0;
            data += now;
        } while (left > 0);
        return Status::success();
    }

    // Copies rows of part `index` into the part's current job. When the part has no job, it
    // acquires one for the part's next segment. It submits the job once it holds segmentRows rows
    // or the part's last row. Example with segmentRows 32 and a part of 50 rows: one job of 32
    // rows, then one of 18.
    Status partRows(std::size_t index, const std::uint8_t* rgba, std::uint32_t rowCount) {
        Part& part = parts[index];
        PngEncoderPipeline& encoder = *pipeline;
        while (rowCount > 0) {
            if (!part.job) {
                PngEncoderPipeline::Job* job = encoder.acquire(part.nextSegment);
                // A null job ends the call with the pipeline's status.
                if (!job) return encoder.status();
                // Within a part, a new segment is filtered against the stored copy of the previous
                // segment's last row.
                if (part.given > 0) {
                    job->aboveKind = PngEncoderSegment::Above::Given;
                    job->above = part.lastRow;
                } else {
                    // The row above a later part's first is another thread's to read.
                    job->aboveKind = index == 0 ? PngEncoderSegment::Above::None
                                                : PngEncoderSegment::Above::Unknown;
                }
                // Only the last segment of all is marked, and that mark makes writePiece append
                // the checksum.
                job->last = part.nextSegment + 1 == segmentCount;
                part.job = job;
            }
            PngEncoderPipeline::Job& job = *part.job;
            const auto now = static_cast<std::uint32_t>(
                std::min<std::size_t>(segmentRows - job.rowCount, rowCount));
            // The job's buffer holds segmentRows rows, and `now` never exceeds the room left in
            // it.
            std::memcpy(job.rows.data() + job.rowCount * rowBytes, rgba, now * rowBytes);
            job.rowCount += now;
            rgba += now * rowBytes;
            rowCount -= now;
            part.given += now;
            if (job.rowCount == segmentRows || part.given == part.height) {
                // The row above the part's next segment; a finished part keeps none, or
                // a stack of many short, wide pictures would hold a row for each.
                if (part.given < part.height) {
                    const std::uint8_t* last = job.rows.data() + (job.rowCount - 1) * rowBytes;
                    part.lastRow.assign(last, last + rowBytes);
                } else {
                    std::vector<std::uint8_t>().swap(part.lastRow);
                }
                encoder.submit(job);
                part.job = nullptr;
                ++part.nextSegment;
            }
        }
        // Also reports a failure that a worker or another thread raised meanwhile.
        return encoder.status();
    }
};

PngRowWriter::PngRowWriter() : m_impl(std::make_unique<Impl>()) {}
PngRowWriter::~PngRowWriter() = default;

Status PngRowWriter::open(const std::string& path, std::uint32_t width, std::uint32_t height,
                          const PngEncodeOptions& options) {
    // A fresh Impl drops everything left from an earlier open().
    m_impl = std::make_unique<Impl>();
    Impl& d = *m_impl;
    // declare() comes first so that the failure messages below can use rows.sizeText().
    if (Status s = d.rows.declare(path, width, height); !s) return s;
    if (width > largestSide || height > largestSide)
        return d.rows.failure(StatusKind::TooLarge,
                              "the picture is too large for PNG (" + d.rows.sizeText() + ")");
    std::size_t rowBytes = 0;
    std::size_t filteredBytes = 0;
    std::uint64_t totalBytes = 0;
    // Each row is width × 4 bytes plus one filter-type byte, and all rows together must fit in 64
    // bits; any overflow is reported as too large.
    if (__builtin_mul_overflow(std::size_t{width}, std::size_t{4}, &rowBytes) ||
        __builtin_add_overflow(rowBytes, std::size_t{1}, &filteredBytes) ||
        __builtin_mul_overflow(std::uint64_t{filteredBytes}, std::uint64_t{height}, &totalBytes))
        return d.rows.failure(StatusKind::TooLarge,
                              "the picture is too large (" + d.rows.sizeText() + ")");
    d.rowBytes = rowBytes;
    // Example: width 1000 gives rowBytes 4000, and the default 256 KiB gives 65 rows per segment.
    // A row wider than segmentBytes still gets one row per segment, and no segment is taller than
    // the picture.
    d.segmentRows = std::clamp<std::size_t>(options.segmentBytes / rowBytes, 1, height);
    const int strongLevel = options.strongLevel >= 0
                                ? options.strongLevel
                                : StrongDeflatePiece::levelFor(std::uint64_t{width} * height);
    try {
        // One part of the whole height, until divide() replans it.
        d.plan({height});
        d.pipeline = std::make_unique<PngEncoderPipeline>(
            rowBytes, d.segmentRows, options.threads, strongLevel,
            [&d](const PngEncoderPipeline::Job& job) { return d.writePiece(job); });
    } catch (const std::bad_alloc&) {
        d.pipeline.reset();
        return d.rows.failure(StatusKind::OutOfMemory,
                              "not enough memory for " + std::to_string(d.segmentRows) +
                                  " rows of " + std::to_string(width) + " pixels");
    }

    // The file is created only after the pipeline exists; from here on, failures go through
    // fail().
    if (Status s = d.rows.create(); !s) {
        d.pipeline.reset();
        return s;
    }
    std::uint8_t header[13] = {};
    putBigEndian(header, width);
    putBigEndian(header + 4, height);
    header[8] = 8;  // bits per sample
    // Bytes 10 to 12 stay zero: compression method 0, filter method 0 and no interlacing.
    header[9] = 6;  // colour type: RGBA
    if (Status s = d.rows.file().write(signature, sizeof signature); !s) return d.fail(s);
    if (Status s = writeChunk(d.rows.file(), "IHDR", {{header, sizeof header}}); !s)
        return d.fail(s);
    return Status::success();
}

Status PngRowWriter::divide(const std::vector<std::uint32_t>& partHeights) {
    Impl& d = *m_impl;
    if (!d.pipeline) return d.rows.failure(StatusKind::Internal, "the writer is not open");
    // The total is 64-bit, so summing many 32-bit heights cannot wrap before it is compared with
    // the picture's height.
    std::uint64_t total = 0;
    for (std::uint32_t height : partHeights) {
        if (height == 0)
            return d.fail(
                d.rows.failure(StatusKind::Internal, "a part of the picture has no rows"));
        total += height;
    }
    if (total != d.rows.height())
        return d.fail(d.rows.failure(StatusKind::Internal, "parts of " + std::to_string(total) +
                                                               " rows for a picture of " +
                                                               std::to_string(d.rows.height())));
    // Parts can only be replanned while no row has come, since plan() resets every part.
    if (d.rowsGiven() > 0)
        return d.fail(d.rows.failure(StatusKind::Internal, "rows came before the parts"));
    try {
        d.plan(partHeights);
    } catch (const std::bad_alloc&) {
        return d.fail(d.rows.failure(
            StatusKind::OutOfMemory,
            "not enough memory for " + std::to_string(partHeights.size()) + " parts"));
    }
    // writeRows() starts again from the first part.
    d.partFilled = 0;
    return Status::success();
}

Status PngRowWriter::writeRows(const std::uint8_t* rgba, std::uint32_t rowCount) {
    Impl& d = *m_impl;
    if (!d.pipeline) return d.rows.failure(StatusKind::Internal, "the writer is not open");
    // rowsGiven() never exceeds the height, so the subtraction cannot wrap.
    if (rowCount > d.rows.height() - d.rowsGiven())
        return d.fail(d.rows.failure(
            StatusKind::Internal,
            "more rows than the " + std::to_string(d.rows.height()) + " of the picture"));
    try {
        while (rowCount > 0) {
            // Rows fill the parts from top to bottom. A full part is skipped, and partFilled
            // remembers where the next call resumes. The check above ensures a part with room
            // remains while any row does.
            Impl::Part& part = d.parts[d.partFilled];
            if (part.given == part.height) {
                ++d.partFilled;
                continue;
            }
            const std::uint32_t now = std::min(rowCount, part.height - part.given);
            if (Status s = d.partRows(d.partFilled, rgba, now); !s) return d.fail(s);
            rgba += std::size_t{now} * d.rowBytes;
            rowCount -= now;
        }
    } catch (const std::bad_alloc&) {
        return d.fail(
            d.rows.failure(StatusKind::OutOfMemory, "not enough memory to compress the picture"));
    }
    return Status::success();
}

Status PngRowWriter::writePartRows(std::size_t part, const std::uint8_t* rgba,
                                   std::uint32_t rowCount) {
    Impl& d = *m_impl;
    if (!d.pipeline) return d.rows.failure(StatusKind::Internal, "the writer is not open");
    // Other threads may be handing over rows at the same time, so this method stops the pipeline
    // instead of calling fail().
    Status refused = Status::success();
    if (part >= d.parts.size())
        refused = d.rows.failure(StatusKind::Internal,
                                 "there is no part " + std::to_string(part) + " of the picture");
    else if (rowCount > d.parts[part].height - d.parts[part].given)
        refused = d.rows.failure(StatusKind::Internal, "more rows than the " +
                                                           std::to_string(d.parts[part].height) +
                                                           " of part " + std::to_string(part));
    // A Status tests false on failure, so this branch runs only when a check above refused the
    // call.
    if (!refused) {
        d.pipeline->stop(refused);
        return refused;
    }
    try {
        return d.partRows(part, rgba, rowCount);
    } catch (const std::bad_alloc&) {
        Status s =
            d.rows.failure(StatusKind::OutOfMemory, "not enough memory to compress the picture");
        d.pipeline->stop(s);
        return s;
    }
}

void PngRowWriter::abandon() {
    Impl& d = *m_impl;
    // Does nothing on a writer that is not open or is already finished.
    if (d.pipeline)
        d.pipeline->stop(d.rows.failure(StatusKind::Internal, "the picture was abandoned"));
}

Status PngRowWriter::finish() {
    Impl& d = *m_impl;
    if (!d.pipeline) return d.rows.failure(StatusKind::Internal, "the writer is not open");
    // A failure raised by a worker or by another thread shows up here first.
    if (Status s = d.pipeline->status(); !s) return d.fail(s);
    const std::uint32_t given = d.rowsGiven();
    d.rows.rowsDone(given);
    // With rows missing, the pipeline is stopped and the result is left to rows.checkComplete().
    if (given != d.rows.height()) {
        d.pipeline.reset();
        return d.rows.checkComplete();
    }
    // Every segment must be in the file before IEND. Destroying the pipeline afterwards means no
    // callback can write after IEND.
    if (Status s = d.pipeline->waitWritten(d.segmentCount); !s) return d.fail(s);
    d.pipeline.reset();
    if (Status s = writeChunk(d.rows.file(), "IEND", {}); !s) return d.fail(s);
    return d.rows.commit();
}

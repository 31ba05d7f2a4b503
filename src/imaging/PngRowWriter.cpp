#include "imaging/PngRowWriter.h"

#include "imaging/AtomicFileRows.h"
#include "imaging/PngEncoderRowFilter.h"

#include <zlib.h>
#include <new>
#include <vector>

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t largestSide = 0x7fffffffu;  // PNG stores sides as 31-bit numbers
constexpr std::size_t idatCapacity = 1 << 18;

void putBigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

Status writeChunk(AtomicFile& file, const char* type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    putBigEndian(head, static_cast<std::uint32_t>(size));
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<std::uint8_t>(type[i]);
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::uint8_t tail[4];
    putBigEndian(tail, static_cast<std::uint32_t>(crc));
    if (Status s = file.write(head, sizeof head); !s) return s;
    if (size > 0)
        if (Status s = file.write(data, size); !s) return s;
    return file.write(tail, sizeof tail);
}

}  // namespace

struct PngRowWriter::Impl {
    AtomicFileRows rows;
    AtomicFile& file = rows.file();
    std::size_t rowBytes = 0;
    std::vector<std::uint8_t> previousRow;
    std::vector<std::uint8_t> filteredRow;
    std::vector<std::uint8_t> idat;
    std::size_t idatUsed = 0;
    PngEncoderRowFilter filter{0};
    z_stream zlib{};
    bool zlibReady = false;

    ~Impl() {
        if (zlibReady) deflateEnd(&zlib);
    }

    Status fail(Status status) { return rows.fail(std::move(status)); }

    // Runs the compressor over `zlib.next_in` and writes every full IDAT chunk.
    Status deflateInput(int flush) {
        for (;;) {
            zlib.next_out = idat.data() + idatUsed;
            zlib.avail_out = static_cast<uInt>(idat.size() - idatUsed);
            const int result = ::deflate(&zlib, flush);
            idatUsed = idat.size() - zlib.avail_out;
            if (result == Z_STREAM_ERROR) return fail(file.failure("the compressor failed"));
            if (idatUsed == idat.size()) {
                if (Status s = writeChunk(file, "IDAT", idat.data(), idatUsed); !s) return fail(s);
                idatUsed = 0;
                continue;
            }
            if (flush == Z_FINISH ? result == Z_STREAM_END : zlib.avail_in == 0) break;
        }
        return Status::success();
    }

    // zlib counts input in 32-bit units; a very wide row goes in pieces.
    Status deflateRow(const std::uint8_t* data, std::size_t size) {
        constexpr std::size_t piece = std::size_t{1} << 30;
        while (size > 0) {
            const std::size_t now = size < piece ? size : piece;
            zlib.next_in = const_cast<Bytef*>(data);
            zlib.avail_in = static_cast<uInt>(now);
            if (Status s = deflateInput(Z_NO_FLUSH); !s) return s;
            data += now;
            size -= now;
        }
        return Status::success();
    }
};

PngRowWriter::PngRowWriter() : m_impl(std::make_unique<Impl>()) {}
PngRowWriter::~PngRowWriter() = default;

Status PngRowWriter::open(const std::string& path, std::uint32_t width, std::uint32_t height,
                          const PngEncodeOptions& options) {
    (void)options;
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
    try {
        d.previousRow.resize(rowBytes);
        d.filteredRow.resize(filteredBytes);
        d.idat.resize(idatCapacity);
        d.filter = PngEncoderRowFilter(rowBytes);
    } catch (const std::bad_alloc&) {
        return d.rows.failure("not enough memory for a row of " + std::to_string(width) +
                              " pixels");
    }
    d.rowBytes = rowBytes;
    if (deflateInit2(&d.zlib, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return d.rows.failure("the compressor could not start");
    d.zlibReady = true;

    if (Status s = d.rows.create(); !s) return s;
    std::uint8_t header[13] = {};
    putBigEndian(header, width);
    putBigEndian(header + 4, height);
    header[8] = 8;  // bits per sample
    header[9] = 6;  // colour type: RGBA
    if (Status s = d.file.write(signature, sizeof signature); !s) return d.fail(s);
    if (Status s = writeChunk(d.file, "IHDR", header, sizeof header); !s) return d.fail(s);
    return Status::success();
}

Status PngRowWriter::writeRows(const std::uint8_t* rgba, std::uint32_t rowCount) {
    Impl& d = *m_impl;
    if (Status s = d.rows.admit(rowCount); !s) return s;
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        const std::uint8_t* row = rgba + std::size_t{i} * d.rowBytes;
        d.filter.filter(row, d.rows.rowsWritten() == 0 ? nullptr : d.previousRow.data(),
                        d.filteredRow.data());
        std::copy(row, row + d.rowBytes, d.previousRow.begin());
        if (Status s = d.deflateRow(d.filteredRow.data(), d.filteredRow.size()); !s) return s;
        d.rows.rowsDone(1);
    }
    return Status::success();
}

Status PngRowWriter::finish() {
    Impl& d = *m_impl;
    if (Status s = d.rows.checkComplete(); !s) return s;
    d.zlib.next_in = nullptr;
    d.zlib.avail_in = 0;
    if (Status s = d.deflateInput(Z_FINISH); !s) return s;
    if (d.idatUsed > 0)
        if (Status s = writeChunk(d.file, "IDAT", d.idat.data(), d.idatUsed); !s) return d.fail(s);
    if (Status s = writeChunk(d.file, "IEND", nullptr, 0); !s) return d.fail(s);
    return d.rows.commit();
}

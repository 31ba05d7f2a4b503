#include "imaging/PngReader.h"

#include "imaging/DecodeLimits.h"
#include "imaging/ExifOrientation.h"
#include "imaging/SampleDepth.h"

#include <spng.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// A deflate stream cannot shrink its data by more than this factor, so a file
// shorter than its image data divided by it cannot hold the picture its header claims.
constexpr std::uint64_t kBestDeflateRatio = 1032;

std::uint64_t bitsPerPixel(const spng_ihdr& header) {
    unsigned channels = 1;
    switch (header.color_type) {
        case SPNG_COLOR_TYPE_TRUECOLOR:
            channels = 3;
            break;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            channels = 2;
            break;
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
            channels = 4;
            break;
        default:
            break;
    }
    return std::uint64_t{channels} * header.bit_depth;
}

// libspng's errors by kind: the file's own faults are damage unless named here.
StatusKind decodeFailureKind(int error) {
    switch (error) {
        case SPNG_IO_EOF:
        case SPNG_EOF:
            return StatusKind::Truncated;
        case SPNG_IO_ERROR:
        case SPNG_EIO:
            return StatusKind::InputOutput;
        case SPNG_EMEM:
        case SPNG_EZLIB_INIT:
            return StatusKind::OutOfMemory;
        case SPNG_EUSER_WIDTH:
        case SPNG_EUSER_HEIGHT:
        case SPNG_ECHUNK_LIMITS:
        case SPNG_EOVERFLOW:
            return StatusKind::TooLarge;
        case SPNG_ECHUNK_UNKNOWN_CRITICAL:
            return StatusKind::Unsupported;
        case SPNG_EINVAL:
        case SPNG_EBUFSIZ:
        case SPNG_EBUF_SET:
        case SPNG_EBADSTATE:
        case SPNG_EFMT:
        case SPNG_EFLAGS:
        case SPNG_ECHUNKAVAIL:
        case SPNG_ENCODE_ONLY:
        case SPNG_EINTERNAL:
        case SPNG_ECTXTYPE:
        case SPNG_ENOSRC:
        case SPNG_ENODST:
        case SPNG_EOPSTATE:
            return StatusKind::Internal;
        default:
            return StatusKind::Damaged;
    }
}

}  // namespace

void PngReader::ContextFree::operator()(spng_ctx* context) const { spng_ctx_free(context); }

PngReader::PngReader(InputFile&& file) : WholePictureReader(std::move(file)) {
    m_info.format = PictureFormat::Png;
}

PngReader::~PngReader() = default;

Status PngReader::decodeFailure(int error) const {
    const StatusKind kind = decodeFailureKind(error);
    if (error == SPNG_IO_EOF) return failure(kind, "the file is truncated");
    // A read that failed says why (the file replaced while it was read, an error of
    // the disk), not that the file is cut short.
    if (error == SPNG_IO_ERROR) {
        if (Status why = m_file.streamFailure(); !why) return why;
        return failure(kind, "the file could not be read to its end");
    }
    return failure(kind, spng_strerror(error));
}

Status PngReader::readHeader() {
    m_context.reset(spng_ctx_new(0));
    if (!m_context) return failure(StatusKind::OutOfMemory, "not enough memory");
    spng_ctx* context = m_context.get();
    std::rewind(m_file.stream());
    spng_set_image_limits(context, DecodeLimits::kMaxDimension, DecodeLimits::kMaxDimension);
    spng_set_chunk_limits(context, DecodeLimits::kMaxPngChunkBytes,
                          DecodeLimits::kMaxPngChunkCache);
    // A damaged ancillary chunk (text, time, profile) is dropped; damaged image
    // data is an error.
    spng_set_crc_action(context, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    if (int error = spng_set_png_file(context, m_file.stream()); error != 0)
        return decodeFailure(error);

    spng_ihdr header{};
    if (int error = spng_get_ihdr(context, &header); error != 0) return decodeFailure(error);
    m_interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    m_sixteenBit = header.bit_depth == 16;
    const unsigned wholeBytesPerPixel = m_interlaced ? (m_sixteenBit ? 12 : 4) : 0;
    if (Status s = checkSize(header.width, header.height, wholeBytesPerPixel); !s) return s;

    const std::uint64_t dataBytes =
        std::uint64_t{header.height} * (1 + (header.width * bitsPerPixel(header) + 7) / 8);
    if (dataBytes / kBestDeflateRatio > m_file.size())
        return failure(StatusKind::Truncated,
                       "the file is too short to hold the " + std::to_string(header.width) + " x " +
                           std::to_string(header.height) +
                           " pixels its header claims (truncated or damaged)");

    // Reads the chunks up to the image data (palette, transparency) and prepares
    // the row-by-row decoding.
    const int format = m_sixteenBit ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    if (int error = spng_decode_image(context, nullptr, 0, format,
                                      SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        error != 0)
        return decodeFailure(error);

    m_info.width = header.width;
    m_info.height = header.height;
    // An eXIf chunk stands before the image data; libspng has checked its header.
    spng_exif exif{};
    if (spng_get_exif(context, &exif) == 0)
        m_orientation =
            ExifOrientation::read(reinterpret_cast<const std::uint8_t*>(exif.data), exif.length);

    spng_trns transparency{};
    const bool colourKey = spng_get_trns(context, &transparency) == 0;
    const bool rgba = header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    const bool rgb = header.color_type == SPNG_COLOR_TYPE_TRUECOLOR && !colourKey;
    if (!m_interlaced && header.bit_depth == 8 && (rgba || rgb)) {
        m_directPixelBytes = rgba ? 4 : 3;
        try {
            m_direct = std::make_unique<PngImageData>();
        } catch (const std::bad_alloc&) {
            return failure(StatusKind::OutOfMemory, "not enough memory to decode the picture");
        }
        if (Status s = m_direct->start(m_file, header.width, m_directPixelBytes); !s) return s;
        m_context.reset();  // everything after this point is read directly
    }
    return Status::success();
}

Status PngReader::decodeDirect(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) {
    const std::uint32_t width = m_info.width;
    for (std::uint32_t r = 0; r < rowCount; ++r) {
        const std::uint8_t* row = nullptr;
        if (Status s = m_direct->nextRow(row); !s) return s;
        std::uint8_t* out = rgba + r * stride;
        if (m_directPixelBytes == 4) {
            std::memcpy(out, row, std::size_t{width} * 4);
        } else {
            for (std::uint32_t x = 0; x < width; ++x, row += 3, out += 4) {
                out[0] = row[0];
                out[1] = row[1];
                out[2] = row[2];
                out[3] = 255;
            }
        }
    }
    if (m_nextRow + rowCount == m_info.height) return m_direct->finish();
    return Status::success();
}

// The last row may be decoded before the image data's checksums have been read:
// reading the chunks after it checks them, so damaged data is not taken for whole.
// A file that simply ends after its image data is accepted.
Status PngReader::finishImageData() {
    const int error = spng_decode_chunks(m_context.get());
    if (error != 0 && error != SPNG_IO_EOF) return decodeFailure(error);
    return Status::success();
}

Status PngReader::decodeRow(std::uint8_t* rgba) {
    const std::size_t samples = std::size_t{m_info.width} * 4;
    int error = 0;
    if (m_sixteenBit) {
        error = spng_decode_row(m_context.get(), m_wideRow.data(), samples * 2);
        if (error == 0 || error == SPNG_EOI) reduceSamples(m_wideRow.data(), rgba, samples);
    } else {
        error = spng_decode_row(m_context.get(), rgba, samples);
    }
    // The last row comes with "end of image".
    if (error == SPNG_EOI) return finishImageData();
    if (error != 0) return decodeFailure(error);
    return Status::success();
}

Status PngReader::decodeWhole() {
    if (Status s = m_whole.allocate(m_file, m_info.width, m_info.height); !s) return s;
    const std::size_t samples = std::size_t{m_info.width} * 4;
    std::vector<std::uint16_t> wide;
    try {
        if (m_sixteenBit) wide.resize(samples * m_info.height);
    } catch (const std::bad_alloc&) {
        return failure(StatusKind::OutOfMemory, "not enough memory to decode the picture");
    }
    // Each pass fills some pixels of some rows; spng places them by column.
    int error = 0;
    do {
        spng_row_info row{};
        if (error = spng_get_row_info(m_context.get(), &row); error != 0) break;
        if (m_sixteenBit)
            error =
                spng_decode_row(m_context.get(), wide.data() + samples * row.row_num, samples * 2);
        else
            error =
                spng_decode_row(m_context.get(), m_whole.data() + samples * row.row_num, samples);
    } while (error == 0);
    if (error != SPNG_EOI) return decodeFailure(error);
    if (Status s = finishImageData(); !s) return s;
    if (m_sixteenBit) reduceSamples(wide.data(), m_whole.data(), wide.size());
    return Status::success();
}

Status PngReader::decodeAllRows(WholePicture& pixels) {
    if (m_interlaced) return WholePictureReader::decodeAllRows(pixels);
    return PictureReader::decodeAllRows(pixels);
}

Status PngReader::decodeRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) {
    if (m_interlaced) return WholePictureReader::decodeRows(rgba, stride, rowCount);
    if (m_direct) return decodeDirect(rgba, stride, rowCount);
    if (m_sixteenBit && m_wideRow.empty()) {
        try {
            m_wideRow.resize(std::size_t{m_info.width} * 4);
        } catch (const std::bad_alloc&) {
            return failure(StatusKind::OutOfMemory, "not enough memory to decode the picture");
        }
    }
    for (std::uint32_t r = 0; r < rowCount; ++r)
        if (Status s = decodeRow(rgba + r * stride); !s) return s;
    return Status::success();
}

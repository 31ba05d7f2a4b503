/*
 * Puts every supported format behind one reader. openAs() tells the format from the file's first
 * bytes, builds the matching reader, lets it read its header and then applies the EXIF
 * orientation. checkSize() sets m_decodedWhole and m_decodeBytes, which orient() reads. readRows()
 * hands out shown rows in order: upright ones come straight from decodeRows(), and turned ones
 * from a whole decoded copy in m_stored through copyOrientedRows(). m_rowsGiven counts shown rows
 * handed out; m_nextRow counts stored rows decoded.
 */
#include "imaging/PictureReader.h"

#include "imaging/BmpReader.h"
#include "imaging/DecodeLimits.h"
#include "imaging/ExifOrientation.h"
#include "imaging/JpegReader.h"
#include "imaging/OrientedRows.h"
#include "imaging/PngReader.h"
#include "imaging/WebpReader.h"

#include <string>
#include <utility>

PictureReader::PictureReader(InputFile&& file) : m_file(std::move(file)) {}

PictureReader::~PictureReader() = default;

// The new dimensions are compared with those the caller saw before, so a file replaced between the
// two opens is refused. On a mismatch the reader is dropped and the caller holds none.
Status PictureReader::reopen(const std::string& path, std::uint32_t width, std::uint32_t height,
                             std::unique_ptr<PictureReader>& reader) {
    if (Status s = open(path, reader); !s) return s;
    if (reader->info().width != width || reader->info().height != height) {
        reader.reset();
        return pictureReadFailure(path, StatusKind::InputOutput,
                                  "the file changed while the pictures were joined");
    }
    return Status::success();
}

Status PictureReader::open(const std::string& path, std::unique_ptr<PictureReader>& reader) {
    return openAs(path, false, reader);
}

Status PictureReader::openComposed(const std::string& path,
                                   std::unique_ptr<PictureReader>& reader) {
    return openAs(path, true, reader);
}

Status PictureReader::openAs(const std::string& path, bool composed,
                             std::unique_ptr<PictureReader>& reader) {
    // Reset first, so that the caller holds no reader after any failure below.
    reader.reset();
    InputFile file;
    if (Status s = file.open(path); !s) return s;
    std::uint8_t signature[kFormatSignatureBytes] = {};
    std::size_t got = 0;
    if (Status s = file.readSome(0, signature, sizeof signature, got); !s) return s;
    // A file shorter than the signature is still detected from the bytes it has; only an empty one
    // is refused here.
    if (got == 0) return file.failure(StatusKind::Truncated, "the file is empty");

    const PictureFormat format = detectPictureFormat(signature, got);
    if (composed && format != PictureFormat::Bmp)
        return file.failure(StatusKind::Unsupported, "a joined picture must be a bitmap");
    std::unique_ptr<PictureReader> candidate;
    switch (format) {
        case PictureFormat::Png:
            candidate.reset(new PngReader(std::move(file)));
            break;
        case PictureFormat::Jpeg:
            candidate.reset(new JpegReader(std::move(file)));
            break;
        case PictureFormat::Webp:
            candidate.reset(new WebpReader(std::move(file)));
            break;
        case PictureFormat::Bmp:
            candidate.reset(new BmpReader(std::move(file)));
            break;
        case PictureFormat::Unknown:
            return file.failure(StatusKind::Unsupported, "not a PNG, JPEG, WebP or BMP picture");
    }
    // Set before readHeader(), so that checkSize() applies the limits for composed pictures.
    candidate->m_composed = composed;
    if (Status s = candidate->readHeader(); !s) return s;
    if (Status s = candidate->orient(); !s) return s;
    // The reader is handed out only once both the header and the orientation have succeeded.
    reader = std::move(candidate);
    return Status::success();
}

Status PictureReader::readInfo(const std::string& path, PictureInfo& info) {
    std::unique_ptr<PictureReader> reader;
    if (Status s = open(path, reader); !s) return s;
    // The info comes from a full open, orientation included, so it carries the same limits and
    // memory figure as a reader opened for rows.
    info = reader->info();
    return Status::success();
}

Status PictureReader::readRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) {
    if (rowCount > rowsLeft())
        return failure(StatusKind::Internal, "asked for " + std::to_string(rowCount) + " rows, " +
                                                 std::to_string(rowsLeft()) + " are left");
    // Asking for no rows succeeds without touching the decoder.
    if (rowCount == 0) return Status::success();
    const bool turned = m_orientation != ExifOrientation::kUpright;
    if (Status s =
            turned ? readOrientedRows(rgba, stride, rowCount) : decodeRows(rgba, stride, rowCount);
        !s) {
        // A reader that failed once hands out nothing more.
        m_nextRow = m_info.height;
        m_rowsGiven = m_shown.height;
        m_stored.release();
        return s;
    }
    // A turned picture has already set m_nextRow to the height on its first decode.
    if (!turned) m_nextRow += rowCount;
    m_rowsGiven += rowCount;
    return Status::success();
}

Status PictureReader::orient() {
    // Orientations outside 1 to 8 are treated as upright, so all later code sees a valid value.
    if (m_orientation < 1 || m_orientation > 8) m_orientation = ExifOrientation::kUpright;
    m_shown = m_info;
    if (ExifOrientation::swapsSides(m_orientation)) std::swap(m_shown.width, m_shown.height);
    // No more memory is needed when the picture is upright or its decoder already holds it whole.
    if (m_orientation == ExifOrientation::kUpright || m_decodedWhole) return Status::success();
    // A picture otherwise read a few rows at a time is now held whole as well.
    const std::uint64_t pixels = std::uint64_t{m_info.width} * m_info.height;
    const std::uint64_t decodeBytes = m_decodeBytes + pixels * 4;
    // E.g. turning a 4000 x 3000 picture adds 12,000,000 pixels at 4 bytes each, 48,000,000 bytes,
    // to what decoding already takes.
    if (decodeBytes > DecodeLimits::kMaxDecodeBytes)
        return failure(StatusKind::TooLarge,
                       "the picture claims " + std::to_string(m_shown.width) + " x " +
                           std::to_string(m_shown.height) +
                           " pixels; turning it as its orientation asks would take " +
                           std::to_string(decodeBytes >> 20) + " MiB, more than the " +
                           std::to_string(DecodeLimits::kMaxDecodeBytes >> 20) +
                           " MiB a picture may take");
    // A join works out what its pictures hold at once from this figure.
    m_shown.memoryBytes += pixels * 4;
    return Status::success();
}

Status PictureReader::decodeAllRows(WholePicture& pixels) {
    // The stored picture, not the shown one: all m_info.height rows in one decodeRows() call.
    if (Status s = pixels.allocate(m_file, m_info.width, m_info.height); !s) return s;
    return decodeRows(pixels.data(), pixels.stride(), m_info.height);
}

Status PictureReader::readOrientedRows(std::uint8_t* rgba, std::size_t stride,
                                       std::uint32_t rowCount) {
    if (m_rowsGiven == 0) {
        // The first request decodes every stored row, so m_nextRow becomes the height.
        if (Status s = decodeAllRows(m_stored); !s) return s;
        m_nextRow = m_info.height;
    }
    // Shown rows are taken from m_rowsGiven on, as readRows() counts them.
    copyOrientedRows(m_stored, m_info.width, m_info.height, m_orientation, m_rowsGiven, rgba,
                     stride, rowCount);
    // The copy is released as soon as the last shown row has been handed out, before the reader
    // itself goes.
    if (m_rowsGiven + rowCount == m_shown.height) m_stored.release();
    return Status::success();
}

Status PictureReader::checkSize(std::uint32_t width, std::uint32_t height,
                                unsigned wholeBytesPerPixel, std::uint64_t workingBytes) {
    // A side of zero counts as damage, before any size limit is checked.
    if (width == 0 || height == 0) return failure(StatusKind::Damaged, "the picture has no pixels");
    const std::string claim =
        "the picture claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    // A composed picture read row by row: its rows are all in the file, so only its
    // width (the memory of a row) and the format bound it.
    const bool composedRows = m_composed && wholeBytesPerPixel == 0 && workingBytes == 0;
    // Only a composed picture read row by row (no whole copy and no working bytes) may be taller
    // than kMaxSide, up to kMaxDimension, and it skips the pixel-count limit. Every other picture
    // has both sides and its pixel count bounded.
    if (composedRows) {
        if (width > DecodeLimits::kMaxSide || height > DecodeLimits::kMaxDimension)
            return failure(StatusKind::TooLarge,
                           claim + "; a joined picture may be at most " +
                               std::to_string(DecodeLimits::kMaxSide) + " pixels wide and " +
                               std::to_string(DecodeLimits::kMaxDimension) + " high");
    } else if (width > DecodeLimits::kMaxSide || height > DecodeLimits::kMaxSide) {
        return failure(StatusKind::TooLarge, claim + "; a side may have at most " +
                                                 std::to_string(DecodeLimits::kMaxSide) +
                                                 " pixels");
    }
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (!composedRows && pixels > DecodeLimits::kMaxPixels)
        return failure(StatusKind::TooLarge, claim + ", more than the " +
                                                 std::to_string(DecodeLimits::kMaxPixels) +
                                                 " a picture may have");
    // Both factors are bounded above, so the sum stays far below 2^64.
    const std::uint64_t decodeBytes = pixels * wholeBytesPerPixel + workingBytes;
    // Recorded even when the limit below refuses the picture; orient() reads both.
    m_decodedWhole = wholeBytesPerPixel != 0;
    m_decodeBytes = decodeBytes;
    if (decodeBytes > DecodeLimits::kMaxDecodeBytes)
        return failure(StatusKind::TooLarge,
                       claim + "; decoding it would take " + std::to_string(decodeBytes >> 20) +
                           " MiB, more than the " +
                           std::to_string(DecodeLimits::kMaxDecodeBytes >> 20) +
                           " MiB a picture may take");
    // Beside those, a reader keeps a few rows (the one being decoded, the one above it,
    // at up to eight bytes a pixel) and the decoder's state (tables, an inflate window).
    constexpr std::uint64_t kRowBytesPerPixel = 24;
    constexpr std::uint64_t kDecoderStateBytes = std::uint64_t{256} << 10;
    // E.g. 1000 x 1000 at 4 whole bytes a pixel and no working bytes: 4,000,000 + 1000 * 24 +
    // 262,144 = 4,286,144 bytes. width is widened to 64 bits by the constant it is multiplied by.
    m_info.memoryBytes = decodeBytes + width * kRowBytesPerPixel + kDecoderStateBytes;
    return Status::success();
}

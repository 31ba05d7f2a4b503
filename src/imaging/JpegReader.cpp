#include "imaging/JpegReader.h"

#include "imaging/DecodeLimits.h"
#include "imaging/JpegRowDecoder.h"
#include "imaging/JpegStructure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

JpegReader::JpegReader(InputFile&& file) : PictureReader(std::move(file)) {
    m_info.format = PictureFormat::Jpeg;
}

JpegReader::~JpegReader() = default;

// The whole file is walked, as the decoder will read it, so that a picture whose
// decoding would take more memory or more passes than a picture may is refused now.
// The walk reads the file a window at a time: opening takes little memory whatever
// the file's size.
Status JpegReader::readHeader() {
    if (Status s = m_file.checkFileSize(DecodeLimits::kMaxEncodedFileBytes); !s) return s;
    JpegStructure structure;
    if (Status s = readJpegStructure(m_file, structure); !s) return failure(s.kind(), s.message());
    if (structure.height == 0)
        return failure(StatusKind::Unsupported,
                       "JPEG pictures whose height comes after the data are not supported");
    // The rows are decoded a band at a time, but a progressive picture, or one whose
    // colours come in separate scans, is decoded through a copy of all its coefficients.
    const std::uint64_t coefficients =
        structure.keepsAllCoefficients() ? structure.coefficientBytes() : 0;
    if (Status s = checkSize(structure.width, structure.height, 0, coefficients); !s) return s;
    if (structure.scans > DecodeLimits::kMaxJpegScans)
        return failure(StatusKind::TooLarge, "the picture has " + std::to_string(structure.scans) +
                                                 " scans, more than the " +
                                                 std::to_string(DecodeLimits::kMaxJpegScans) +
                                                 " a JPEG picture may have");
    m_info.width = structure.width;
    m_info.height = structure.height;
    m_orientation = structure.orientation;
    return Status::success();
}

Status JpegReader::decodeRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) {
    if (!m_decoder)
        if (Status s = startDecoding(); !s) return s;
    if (!m_decoder->readRows(rgba, stride, rowCount)) return decoderFailure();
    if (m_nextRow + rowCount == m_info.height) {
        // Done: give the decoder's memory and the file back.
        m_decoder.reset();
        m_file.close();
    }
    return Status::success();
}

// The decoder reads the file again from its start, through the open stream.
Status JpegReader::startDecoding() {
    std::FILE* stream = m_file.stream();
    if (stream == nullptr) return failure(StatusKind::Internal, "the file is not open");
    if (fseeko(stream, 0, SEEK_SET) != 0)
        return failure(StatusKind::InputOutput, std::strerror(errno));
    std::clearerr(stream);
    m_decoder = std::make_unique<JpegRowDecoder>();
    // The decoder holds the limits again, for a file that changed since it was walked.
    if (!m_decoder->readHeader(stream, DecodeLimits::kMaxJpegScans, DecodeLimits::kMaxDecodeBytes))
        return decoderFailure();
    if (m_decoder->width() != m_info.width || m_decoder->height() != m_info.height) {
        m_decoder.reset();
        return failure(StatusKind::Damaged, "damaged JPEG data: two different picture sizes");
    }
    if (!m_decoder->start()) return decoderFailure();
    return Status::success();
}

Status JpegReader::decoderFailure() {
    const Status status = failure(m_decoder->kind(), m_decoder->reason());
    m_decoder.reset();
    m_file.close();
    return status;
}

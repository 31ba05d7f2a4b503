#include "imaging/WebpReader.h"

#include "imaging/DecodeLimits.h"
#include "imaging/ExifOrientation.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRiffHeaderBytes = 12;  // "RIFF", size, "WEBP"
constexpr std::size_t kChunkHeaderBytes = 8;  // name, size
constexpr std::uint8_t kExifFlag = 0x08;      // in the extended header's flags
// The chunks looked through for the EXIF: a still picture has at most six of its own
// (header, colour profile, alpha, image data, EXIF, XMP).
constexpr unsigned kMostChunksWalked = 64;
// The orientation stands in the first directory, at the start of the EXIF; a JPEG
// cannot carry more than this in its EXIF segment either.
constexpr std::size_t kMostExifBytesRead = std::size_t{64} << 10;

std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

struct DecoderFault {
    StatusKind kind;
    const char* reason;
};

DecoderFault decoderFault(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return {StatusKind::OutOfMemory, "not enough memory to decode the picture"};
        case VP8_STATUS_INVALID_PARAM:
            return {StatusKind::Internal, "invalid WebP parameters"};
        case VP8_STATUS_BITSTREAM_ERROR:
            return {StatusKind::Damaged, "damaged WebP data"};
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return {StatusKind::Unsupported, "a WebP feature that is not supported"};
        case VP8_STATUS_SUSPENDED:
            return {StatusKind::Truncated, "WebP decoding was suspended"};
        case VP8_STATUS_USER_ABORT:
            return {StatusKind::Internal, "WebP decoding was stopped"};
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return {StatusKind::Truncated, "the file is truncated"};
        case VP8_STATUS_OK:
            break;
    }
    return {StatusKind::Damaged, "damaged WebP data"};
}

}  // namespace

WebpReader::WebpReader(InputFile&& file) : WholePictureReader(std::move(file)) {
    m_info.format = PictureFormat::Webp;
}

Status WebpReader::readHeader() {
    // The sizes stand in the first few dozen bytes; a file whose header needs more
    // is read whole.
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(m_file.size(), 4096)));
    if (Status s = m_file.readAt(0, head.data(), head.size()); !s) return s;
    WebPBitstreamFeatures features{};
    VP8StatusCode status = WebPGetFeatures(head.data(), head.size(), &features);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA && head.size() < m_file.size()) {
        if (Status s = m_file.readAll(head, DecodeLimits::kMaxEncodedFileBytes); !s) return s;
        status = WebPGetFeatures(head.data(), head.size(), &features);
    }
    if (status != VP8_STATUS_OK) return decoderFailure(status);
    if (features.has_animation)
        return failure(StatusKind::Unsupported, "animated WebP pictures are not supported");
    if (features.width <= 0 || features.height <= 0)
        return failure(StatusKind::Damaged, "the picture has no pixels");
    const auto width = static_cast<std::uint32_t>(features.width);
    const auto height = static_cast<std::uint32_t>(features.height);
    // Beside the RGBA pixels, libwebp keeps a 32-bit pixel of its own for every pixel
    // of a lossless picture, and for a lossy one with transparency the alpha plane
    // and, when that is compressed losslessly, 32-bit pixels again.
    constexpr int kLossy = 1, kLossless = 2;
    const unsigned bytesPerPixel = features.format == kLossy && !features.has_alpha ? 4
                                   : features.format == kLossless                   ? 8
                                                                                    : 9;
    if (Status s = checkSize(width, height, bytesPerPixel); !s) return s;
    m_info.memoryBytes += m_file.size();  // the file is read whole to be decoded
    m_info.width = width;
    m_info.height = height;
    return readOrientation();
}

Status WebpReader::decoderFailure(int status) const {
    const DecoderFault fault = decoderFault(static_cast<VP8StatusCode>(status));
    return failure(fault.kind, fault.reason);
}

// The chunks of an extended WebP whose header says it has EXIF, from the first,
// each header read from the file; a chunk that runs past the end of the file ends
// the walk, and the picture is taken as stored.
Status WebpReader::readOrientation() {
    std::uint8_t header[kRiffHeaderBytes + kChunkHeaderBytes + 1] = {};
    if (m_file.size() < sizeof header) return Status::success();
    if (Status s = m_file.readAt(0, header, sizeof header); !s) return s;
    if (std::memcmp(header + kRiffHeaderBytes, "VP8X", 4) != 0 ||
        (header[kRiffHeaderBytes + kChunkHeaderBytes] & kExifFlag) == 0)
        return Status::success();
    std::uint64_t at = kRiffHeaderBytes;
    for (unsigned chunk = 0; chunk < kMostChunksWalked; ++chunk) {
        std::uint8_t chunkHeader[kChunkHeaderBytes];
        if (at > m_file.size() || m_file.size() - at < kChunkHeaderBytes) break;
        if (Status s = m_file.readAt(at, chunkHeader, sizeof chunkHeader); !s) return s;
        const std::uint64_t size = littleEndian32(chunkHeader + 4);
        at += kChunkHeaderBytes;
        if (size > m_file.size() - at) break;
        if (std::memcmp(chunkHeader, "EXIF", 4) == 0) {
            std::vector<std::uint8_t> exif(
                static_cast<std::size_t>(std::min<std::uint64_t>(size, kMostExifBytesRead)));
            if (Status s = m_file.readAt(at, exif.data(), exif.size()); !s) return s;
            m_orientation = ExifOrientation::read(exif.data(), exif.size());
            break;
        }
        at += size + (size & 1);  // chunks are padded to an even size
    }
    return Status::success();
}

Status WebpReader::decodeWhole() {
    std::vector<std::uint8_t> encoded;
    if (Status s = m_file.readAll(encoded, DecodeLimits::kMaxEncodedFileBytes); !s) return s;
    m_file.close();
    if (Status s = m_whole.allocate(m_file, m_info.width, m_info.height); !s) return s;

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return failure(StatusKind::Internal, "cannot start the WebP decoder");
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = m_whole.data();
    config.output.u.RGBA.stride = static_cast<int>(m_whole.stride());
    config.output.u.RGBA.size = m_whole.byteCount();
    const VP8StatusCode status = WebPDecode(encoded.data(), encoded.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        m_whole.release();
        return decoderFailure(status);
    }
    if (static_cast<std::uint32_t>(config.output.width) != m_info.width ||
        static_cast<std::uint32_t>(config.output.height) != m_info.height) {
        m_whole.release();
        return failure(StatusKind::Damaged, "damaged WebP data: two different picture sizes");
    }
    return Status::success();
}

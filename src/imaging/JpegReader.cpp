#include "imaging/JpegReader.h"

#include "imaging/DecodeLimits.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct HandleFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};

bool isFrameHeader(std::uint8_t marker) {
    // SOF0..SOF15, except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool isStandalone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8);
}

// Adobe's CMYK JPEGs store inverted inks, so full ink is 0: each colour is its
// inverted ink scaled by the inverted black.
void cmykToRgba(std::uint8_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pixels + i * 4;
        const unsigned k = p[3];
        p[0] = static_cast<std::uint8_t>((p[0] * k + 127) / 255);
        p[1] = static_cast<std::uint8_t>((p[1] * k + 127) / 255);
        p[2] = static_cast<std::uint8_t>((p[2] * k + 127) / 255);
        p[3] = 255;
    }
}

}  // namespace

JpegReader::JpegReader(InputFile&& file) : WholePictureReader(std::move(file)) {
    m_info.format = PictureFormat::Jpeg;
}

Status JpegReader::readHeader() {
    std::uint64_t offset = 2;  // after the start-of-image marker
    for (;;) {
        std::uint8_t marker[4] = {};
        if (Status s = m_file.readAt(offset, marker, 2); !s) return s;
        if (marker[0] != 0xff) return failure("damaged JPEG data: a marker was expected");
        if (marker[1] == 0xff) {  // fill byte before a marker
            offset += 1;
            continue;
        }
        if (marker[1] == 0x00) return failure("damaged JPEG data: a marker was expected");
        if (isStandalone(marker[1])) {
            offset += 2;
            continue;
        }
        if (marker[1] == 0xd9 || marker[1] == 0xda)
            return failure("damaged JPEG data: no frame header before the image data");
        if (Status s = m_file.readAt(offset + 2, marker + 2, 2); !s) return s;
        const unsigned length = (marker[2] << 8) | marker[3];
        if (length < 2) return failure("damaged JPEG data: a segment is too short");
        if (isFrameHeader(marker[1])) {
            std::uint8_t frame[6] = {};
            if (length < 2 + sizeof frame) return failure("damaged JPEG data: short frame header");
            if (Status s = m_file.readAt(offset + 4, frame, sizeof frame); !s) return s;
            const std::uint32_t height = (frame[1] << 8) | frame[2];
            const std::uint32_t width = (frame[3] << 8) | frame[4];
            if (height == 0)
                return failure(
                    "JPEG pictures whose height comes after the data are not "
                    "supported");
            if (Status s = checkSize(width, height, 4); !s) return s;
            m_info.width = width;
            m_info.height = height;
            return Status::success();
        }
        offset += 2 + length;
    }
}

Status JpegReader::decodeWhole() {
    std::vector<std::uint8_t> encoded;
    if (Status s = m_file.readAll(encoded, DecodeLimits::kMaxEncodedFileBytes); !s) return s;
    m_file.close();
    std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
    if (!handle) return failure("cannot start the JPEG decoder");

    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(handle.get(), encoded.data(), encoded.size(), &width, &height,
                            &subsampling, &colourSpace) != 0)
        return failure(tjGetErrorStr2(handle.get()));
    if (static_cast<std::uint32_t>(width) != m_info.width ||
        static_cast<std::uint32_t>(height) != m_info.height)
        return failure("damaged JPEG data: two different picture sizes");

    if (Status s = m_whole.allocate(m_file, m_info.width, m_info.height); !s) return s;
    const bool cmyk = colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK;
    const int pixelFormat = cmyk ? TJPF_CMYK : TJPF_RGBA;
    if (tjDecompress2(handle.get(), encoded.data(), encoded.size(), m_whole.data(), width,
                      static_cast<int>(m_whole.stride()), height, pixelFormat, 0) != 0) {
        // Warnings (stray bytes between segments, for example) still give a whole
        // picture; data that ends early does not.
        const std::string reason = tjGetErrorStr2(handle.get());
        if (tjGetErrorCode(handle.get()) != TJERR_WARNING ||
            reason.find("Premature end") != std::string::npos) {
            m_whole.release();
            return failure(reason.find("Premature end") != std::string::npos
                               ? std::string("the file is truncated")
                               : reason);
        }
    }
    if (cmyk) cmykToRgba(m_whole.data(), m_whole.byteCount() / 4);
    return Status::success();
}

#include "imaging/JpegReader.h"

#include "imaging/DecodeLimits.h"
#include "imaging/JpegStructure.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct HandleFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};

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

// The whole file is walked, as the decoder will read it, so that a picture whose
// decoding would take more memory or more passes than a picture may is refused now.
Status JpegReader::readHeader() {
    std::vector<std::uint8_t> encoded;
    if (Status s = m_file.readAll(encoded, DecodeLimits::kMaxEncodedFileBytes); !s) return s;
    JpegStructure structure;
    if (Status s = readJpegStructure(encoded.data(), encoded.size(), structure); !s)
        return failure(s.message());
    if (structure.height == 0)
        return failure("JPEG pictures whose height comes after the data are not supported");
    // A progressive picture, or one whose colours come in separate scans, is decoded
    // through a copy of all its coefficients beside the pixels.
    const std::uint64_t coefficients =
        structure.keepsAllCoefficients() ? structure.coefficientBytes() : 0;
    if (Status s = checkSize(structure.width, structure.height, 4, coefficients); !s) return s;
    if (structure.scans > DecodeLimits::kMaxJpegScans)
        return failure("the picture has " + std::to_string(structure.scans) +
                       " scans, more than the " + std::to_string(DecodeLimits::kMaxJpegScans) +
                       " a JPEG picture may have");
    m_info.width = structure.width;
    m_info.height = structure.height;
    return Status::success();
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
                      static_cast<int>(m_whole.stride()), height, pixelFormat,
                      TJFLAG_LIMITSCANS) != 0) {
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

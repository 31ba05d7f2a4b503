#include "imaging/PictureReader.h"

#include "imaging/BmpReader.h"
#include "imaging/DecodeLimits.h"
#include "imaging/JpegReader.h"
#include "imaging/PngReader.h"
#include "imaging/WebpReader.h"

#include <string>

PictureReader::PictureReader(InputFile&& file) : m_file(std::move(file)) {}

PictureReader::~PictureReader() = default;

Status PictureReader::open(const std::string& path, std::unique_ptr<PictureReader>& reader) {
    reader.reset();
    InputFile file;
    if (Status s = file.open(path); !s) return s;
    std::uint8_t signature[kFormatSignatureBytes] = {};
    std::size_t got = 0;
    if (Status s = file.readSome(0, signature, sizeof signature, got); !s) return s;
    if (got == 0) return file.failure("the file is empty");

    std::unique_ptr<PictureReader> candidate;
    switch (detectPictureFormat(signature, got)) {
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
            return file.failure("not a PNG, JPEG, WebP or BMP picture");
    }
    if (Status s = candidate->readHeader(); !s) return s;
    reader = std::move(candidate);
    return Status::success();
}

Status PictureReader::readInfo(const std::string& path, PictureInfo& info) {
    std::unique_ptr<PictureReader> reader;
    if (Status s = open(path, reader); !s) return s;
    info = reader->info();
    return Status::success();
}

Status PictureReader::readRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) {
    if (rowCount > rowsLeft())
        return failure("asked for " + std::to_string(rowCount) + " rows, " +
                       std::to_string(rowsLeft()) + " are left");
    if (rowCount == 0) return Status::success();
    if (Status s = decodeRows(rgba, stride, rowCount); !s) {
        // A reader that failed once hands out nothing more.
        m_nextRow = m_info.height;
        return s;
    }
    m_nextRow += rowCount;
    return Status::success();
}

Status PictureReader::checkSize(std::uint32_t width, std::uint32_t height,
                                unsigned wholeBytesPerPixel) const {
    if (width == 0 || height == 0) return failure("the picture has no pixels");
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width > DecodeLimits::kMaxDimension || height > DecodeLimits::kMaxDimension)
        return failure("the picture claims " + size + " pixels, more than a picture may have");
    const std::uint64_t rowBytes = std::uint64_t{width} * 4;
    if (rowBytes > DecodeLimits::kMaxRowBytes)
        return failure("the picture claims " + size +
                       " pixels; one of its rows would take more than " +
                       std::to_string(DecodeLimits::kMaxRowBytes >> 20) + " MiB");
    // The row check above keeps this product far below 2^64.
    const std::uint64_t wholeBytes = std::uint64_t{width} * height * wholeBytesPerPixel;
    if (wholeBytes > DecodeLimits::kMaxWholePictureBytes)
        return failure("the picture claims " + size + " pixels; decoded it would take " +
                       std::to_string(wholeBytes >> 20) + " MiB, more than the " +
                       std::to_string(DecodeLimits::kMaxWholePictureBytes >> 20) +
                       " MiB a picture may take");
    return Status::success();
}

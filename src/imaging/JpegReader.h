#pragma once

#include "imaging/WholePictureReader.h"

#include <cstdint>
#include <vector>

// JPEG (baseline, progressive, greyscale, CMYK) through TurboJPEG. Opening walks the
// file's markers without decoding (size, sampling, number of scans); the pixels are
// decoded whole on the first request.
class JpegReader final : public WholePictureReader {
public:
    explicit JpegReader(InputFile&& file);

protected:
    Status readHeader() override;
    Status decodeWhole() override;
};

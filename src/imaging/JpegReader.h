#pragma once

#include "imaging/WholePictureReader.h"

#include <cstdint>
#include <vector>

// JPEG (baseline, progressive, greyscale, CMYK) through TurboJPEG. The header is read
// by walking the markers to the frame header, without decoding; the pixels are
// decoded whole on the first request.
class JpegReader final : public WholePictureReader {
public:
    explicit JpegReader(InputFile&& file);

protected:
    Status readHeader() override;
    Status decodeWhole() override;
};

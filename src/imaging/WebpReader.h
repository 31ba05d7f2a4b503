#pragma once

#include "imaging/WholePictureReader.h"

#include <cstdint>

// Still WebP pictures, lossy or lossless, with or without alpha, through libwebp;
// decoded whole on the first request.
class WebpReader final : public WholePictureReader {
public:
    explicit WebpReader(InputFile&& file);

protected:
    Status readHeader() override;
    Status decodeWhole() override;
};

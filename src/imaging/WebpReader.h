#pragma once

#include "imaging/WholePictureReader.h"

#include <cstdint>

// Still WebP pictures, lossy or lossless, with or without alpha, through libwebp;
// decoded whole on the first request. An extended WebP's EXIF chunk gives its
// orientation.
class WebpReader final : public WholePictureReader {
public:
    explicit WebpReader(InputFile&& file);

protected:
    Status readHeader() override;
    Status decodeWhole() override;

private:
    Status readOrientation();
    // libwebp's VP8StatusCode as a failure.
    Status decoderFailure(int status) const;
};

#pragma once

#include "imaging/PictureReader.h"

#include <cstdint>
#include <memory>

class JpegRowDecoder;

// JPEG (baseline, progressive, greyscale, CMYK) through libjpeg. Opening walks the
// file's markers without decoding (size, sampling, number of scans); the rows are
// then decoded as they are asked for, straight from the file. A progressive picture,
// or one whose colours come in separate scans, is read whole into the decoder's
// coefficients on the first request; its pixels still come a band at a time.
class JpegReader final : public PictureReader {
public:
    explicit JpegReader(InputFile&& file);
    ~JpegReader() override;

protected:
    Status readHeader() override;
    Status decodeRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) override;

private:
    Status startDecoding();
    // The decoder's reason; its memory and the file are given back.
    Status decoderFailure();

    std::unique_ptr<JpegRowDecoder> m_decoder;
};

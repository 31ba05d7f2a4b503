#pragma once

#include "imaging/PngImageData.h"
#include "imaging/WholePictureReader.h"

#include <cstdint>
#include <memory>
#include <vector>

struct spng_ctx;

// PNG of every colour type and bit depth, transparency (tRNS) applied, 16-bit samples
// rounded to 8 bits. A non-interlaced picture is decoded row by row as it is asked
// for; an interlaced one is decoded whole on the first request. libspng reads and
// checks the chunks before the image data; the image data of the most common kind,
// 8-bit RGBA or RGB without a transparent colour, is then read by PngImageData.
class PngReader final : public WholePictureReader {
public:
    explicit PngReader(InputFile&& file);
    ~PngReader() override;

protected:
    Status readHeader() override;
    Status decodeRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) override;
    // Interlaced pictures only.
    Status decodeWhole() override;
    Status decodeAllRows(WholePicture& pixels) override;

private:
    Status decodeFailure(int error) const;
    Status decodeRow(std::uint8_t* rgba);
    Status finishImageData();
    Status decodeDirect(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount);

    struct ContextFree {
        void operator()(spng_ctx* context) const;
    };
    std::unique_ptr<spng_ctx, ContextFree> m_context;
    bool m_interlaced = false;
    bool m_sixteenBit = false;
    std::vector<std::uint16_t> m_wideRow;  // one 16-bit row before rounding
    std::unique_ptr<PngImageData> m_direct;
    unsigned m_directPixelBytes = 4;
};

#pragma once

#include "imaging/BmpHeader.h"
#include "imaging/WholePictureReader.h"

#include <cstdint>
#include <vector>

// Windows bitmaps of our own reading. Uncompressed ones are streamed: each request
// reads just the stored rows it needs, bottom-up files included. Run-length compressed
// ones are decoded whole on the first request, since their rows come bottom-up and
// jumps cross rows; opening walks their stream once to refuse a truncated one early.
class BmpReader final : public WholePictureReader {
public:
    explicit BmpReader(InputFile&& file);

protected:
    Status readHeader() override;
    Status decodeRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) override;
    Status decodeWhole() override;

private:
    // One channel of a 16- or 32-bit pixel, scaled to 8 bits.
    struct Channel {
        std::uint32_t mask = 0;
        unsigned shift = 0;
        unsigned bits = 0;
        std::uint8_t from(std::uint32_t pixel) const;
    };
    Status decideAlpha();
    void convertRow(const std::uint8_t* stored, std::uint8_t* rgba) const;

    BmpLayout m_layout;
    Channel m_red, m_green, m_blue, m_alpha;
    bool m_alphaDecided = false;
    std::vector<std::uint8_t> m_band;
};

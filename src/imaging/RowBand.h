#pragma once

#include "imaging/PictureReader.h"
#include "imaging/Status.h"

#include <cstdint>
#include <functional>
#include <vector>

// Where composed rows go: `rowCount` RGBA rows of the canvas width, one after the other.
using RowSink = std::function<Status(const std::uint8_t* rgba, std::uint32_t rowCount)>;

// A few canvas rows held at once: enough rows to keep the encoder busy, few enough
// that memory does not depend on the canvas height.
class RowBand {
public:
    // About `bytes` of rows (at most 256 rows, at least one). Fails with `what` in the
    // message when the memory is not there.
    Status allocate(std::uint32_t canvasWidth, const std::string& what,
                    std::size_t bytes = std::size_t{4} << 20);

    std::uint8_t* data() { return m_pixels.data(); }
    std::uint8_t* row(std::uint32_t r) { return m_pixels.data() + r * m_stride; }
    std::size_t stride() const { return m_stride; }
    std::uint32_t rows() const { return m_rows; }
    // Makes columns [x, x + width) of rows [first, first + count) transparent.
    void clear(std::uint32_t x, std::uint32_t width, std::uint32_t first, std::uint32_t count);

private:
    std::vector<std::uint8_t> m_pixels;
    std::size_t m_stride = 0;
    std::uint32_t m_rows = 0;
};

// Every row of `reader`, at the left edge of a band `band.stride()` bytes wide, the
// columns to its right transparent, handed to `sink` band by band.
Status streamPicture(PictureReader& reader, RowBand& band, const RowSink& sink);

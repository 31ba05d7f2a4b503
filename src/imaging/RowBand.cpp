/*
 * Keeps one reusable band of canvas-width RGBA rows and fills it from a PictureReader. The band
 * goes to the sink once per fill, with the columns beyond the picture cleared to transparent.
 */
#include "imaging/RowBand.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kMostBandRows = 256;

}  // namespace

Status RowBand::allocate(std::uint32_t canvasWidth, const std::string& what, std::size_t bytes) {
    m_stride = std::size_t{canvasWidth} * 4;
    // Example: canvas width 1000 gives stride 4000; the default 4 MiB divided by 4000 is 1048
    // rows, clamped to 256.
    m_rows =
        static_cast<std::uint32_t>(std::clamp<std::size_t>(bytes / m_stride, 1, kMostBandRows));
    try {
        // The band starts zeroed, which is transparent.
        m_pixels.assign(m_stride * m_rows, 0);
    } catch (const std::bad_alloc&) {
        return Status::failure(
            StatusKind::OutOfMemory,
            what + ": not enough memory for rows of " + std::to_string(canvasWidth) + " pixels");
    }
    return Status::success();
}

void RowBand::clear(std::uint32_t x, std::uint32_t width, std::uint32_t first,
                    std::uint32_t count) {
    if (width == 0) return;
    for (std::uint32_t r = first; r < first + count; ++r)
        std::memset(row(r) + std::size_t{x} * 4, 0, std::size_t{width} * 4);
}

Status streamPicture(PictureReader& reader, RowBand& band, const RowSink& sink) {
    const std::uint32_t width = reader.info().width;
    const auto canvasWidth = static_cast<std::uint32_t>(band.stride() / 4);
    while (reader.rowsLeft() > 0) {
        const std::uint32_t count = std::min(band.rows(), reader.rowsLeft());
        if (Status s = reader.readRows(band.data(), band.stride(), count); !s) return s;
        // The reader fills only the picture's own columns, so the rest of each row is cleared for
        // every band.
        band.clear(width, canvasWidth - width, 0, count);
        if (Status s = sink(band.data(), count); !s) return s;
    }
    return Status::success();
}

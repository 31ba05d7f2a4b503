#include "imaging/PngEncoderSegment.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// The strong compressor runs on a segment that the fast one brings below this part of
// its size: screenshots and flat areas come to a tenth or less, photos to half or more.
constexpr std::size_t strongBelowPart = 4;

}  // namespace

PngEncoderSegment::PngEncoderSegment(std::size_t rowBytes)
    : m_rowBytes(rowBytes), m_filter(rowBytes) {}

bool PngEncoderSegment::encode(const std::uint8_t* rows, std::size_t rowCount, Above kind,
                               const std::uint8_t* above, bool last, Piece& piece) {
    const std::size_t stride = m_rowBytes + 1;
    m_filtered.resize(rowCount * stride);
    m_unfiltered.resize(rowCount * stride);
    for (std::size_t y = 0; y < rowCount; ++y) {
        const std::uint8_t* row = rows + y * m_rowBytes;
        std::uint8_t* out = m_filtered.data() + y * stride;
        if (y > 0)
            m_filter.filter(row, row - m_rowBytes, out);
        else if (kind == Above::Unknown)
            m_filter.filterWithoutAbove(row, out);
        else
            m_filter.filter(row, kind == Above::Given ? above : nullptr, out);
        m_unfiltered[y * stride] = 0;
        std::memcpy(m_unfiltered.data() + y * stride + 1, row, m_rowBytes);
    }
    const std::size_t filteredSize =
        m_deflate.compress(m_filtered.data(), m_filtered.size(), last, m_filteredOutput);
    const std::size_t unfilteredSize =
        m_deflate.compress(m_unfiltered.data(), m_unfiltered.size(), last, m_unfilteredOutput);
    if (filteredSize == 0 || unfilteredSize == 0) return false;
    const bool keepUnfiltered = unfilteredSize < filteredSize;
    const std::vector<std::uint8_t>& chosen = keepUnfiltered ? m_unfiltered : m_filtered;
    const std::vector<std::uint8_t>* output =
        keepUnfiltered ? &m_unfilteredOutput : &m_filteredOutput;
    piece.size = keepUnfiltered ? unfilteredSize : filteredSize;
    if (piece.size * strongBelowPart < chosen.size()) {
        // A failure of the strong compressor leaves the fast piece.
        const std::size_t strongSize =
            m_strong.compress(chosen.data(), chosen.size(), last, m_strongOutput);
        if (strongSize > 0 && strongSize < piece.size) {
            piece.size = strongSize;
            output = &m_strongOutput;
        }
    }
    // Give back a buffer far larger than this piece needs.
    if (piece.deflate.capacity() > 2 * piece.size + 4096)
        std::vector<std::uint8_t>().swap(piece.deflate);
    piece.deflate.assign(output->begin(),
                         output->begin() + static_cast<std::ptrdiff_t>(piece.size));
    piece.filteredBytes = chosen.size();
    piece.adler = isal_adler32(1, chosen.data(), chosen.size());
    piece.crc = crc32_gzip_refl(0, piece.deflate.data(), piece.size);
    return true;
}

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

PngEncoderSegment::PngEncoderSegment(std::size_t rowBytes, int strongLevel)
    : m_rowBytes(rowBytes), m_strongLevel(strongLevel), m_filter(rowBytes) {}

void PngEncoderSegment::filterRows(const std::uint8_t* rows, std::size_t rowCount, Above kind,
                                   const std::uint8_t* above, PngEncoderRowFilter::Choice choice,
                                   std::vector<std::uint8_t>& out) {
    const std::size_t stride = m_rowBytes + 1;
    out.resize(rowCount * stride);
    for (std::size_t y = 0; y < rowCount; ++y) {
        const std::uint8_t* row = rows + y * m_rowBytes;
        std::uint8_t* to = out.data() + y * stride;
        if (y > 0)
            m_filter.filter(row, row - m_rowBytes, to, choice);
        else if (kind == Above::Unknown)
            m_filter.filterWithoutAbove(row, to, choice);
        else
            m_filter.filter(row, kind == Above::Given ? above : nullptr, to, choice);
    }
}

void PngEncoderSegment::refineRows(const std::uint8_t* rows, std::size_t rowCount, Above kind,
                                   const std::uint8_t* above) {
    // The rows as the fast pass filtered them, each then given the filter of fewest pairs.
    m_strongFiltered = m_filtered;
    const std::size_t stride = m_rowBytes + 1;
    for (std::size_t y = 0; y < rowCount; ++y) {
        const std::uint8_t* row = rows + y * m_rowBytes;
        std::uint8_t* to = m_strongFiltered.data() + y * stride;
        if (y > 0)
            m_filter.refineByPairs(row, row - m_rowBytes, to);
        else if (kind == Above::Unknown)
            m_filter.refineByPairsWithoutAbove(row, to);
        else
            m_filter.refineByPairs(row, kind == Above::Given ? above : nullptr, to);
    }
}

bool PngEncoderSegment::encode(const std::uint8_t* rows, std::size_t rowCount, Above kind,
                               const std::uint8_t* above, bool last, Piece& piece) {
    filterRows(rows, rowCount, kind, above, PngEncoderRowFilter::Choice::SmallestSum, m_filtered);
    piece.size = m_deflate.compress(m_filtered.data(), m_filtered.size(), last, m_fastOutput);
    if (piece.size == 0) return false;
    const std::vector<std::uint8_t>* chosen = &m_filtered;
    const std::vector<std::uint8_t>* output = &m_fastOutput;
    if (m_strongLevel > 0 && piece.size * strongBelowPart < m_filtered.size()) {
        if (!m_strong) m_strong = std::make_unique<StrongDeflatePiece>(m_strongLevel);
        refineRows(rows, rowCount, kind, above);
        // A failure of the strong compressor leaves the fast piece.
        const std::size_t strongSize = m_strong->compress(
            m_strongFiltered.data(), m_strongFiltered.size(), last, m_strongOutput);
        if (strongSize > 0 && strongSize < piece.size) {
            piece.size = strongSize;
            output = &m_strongOutput;
            chosen = &m_strongFiltered;
        }
    }
    // Give back a buffer far larger than this piece needs.
    if (piece.deflate.capacity() > 2 * piece.size + 4096)
        std::vector<std::uint8_t>().swap(piece.deflate);
    piece.deflate.assign(output->begin(),
                         output->begin() + static_cast<std::ptrdiff_t>(piece.size));
    piece.filteredBytes = chosen->size();
    piece.adler = isal_adler32(1, chosen->data(), chosen->size());
    piece.crc = crc32_gzip_refl(0, piece.deflate.data(), piece.size);
    return true;
}

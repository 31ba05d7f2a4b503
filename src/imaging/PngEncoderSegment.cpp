#include "imaging/PngEncoderSegment.h"

#include "imaging/DeflateSplice.h"

#include <libdeflate.h>
#include <new>

PngEncoderSegment::PngEncoderSegment(std::size_t rowBytes, int level)
    : m_rowBytes(rowBytes),
      m_filter(rowBytes),
      m_compressor(libdeflate_alloc_compressor(level), libdeflate_free_compressor) {
    if (!m_compressor) throw std::bad_alloc();
}

PngEncoderSegment::~PngEncoderSegment() = default;

bool PngEncoderSegment::encode(const std::uint8_t* rows, std::size_t rowCount,
                               const std::uint8_t* above, bool last, Piece& piece) {
    const std::size_t stride = m_rowBytes + 1;
    m_filtered.resize(rowCount * stride);
    for (std::size_t y = 0; y < rowCount; ++y) {
        const std::uint8_t* row = rows + y * m_rowBytes;
        m_filter.filter(row, y == 0 ? above : row - m_rowBytes, m_filtered.data() + y * stride);
    }
    piece.filteredBytes = m_filtered.size();
    piece.adler = libdeflate_adler32(1, m_filtered.data(), m_filtered.size());

    piece.deflate.resize(libdeflate_deflate_compress_bound(m_compressor.get(), m_filtered.size()));
    const std::size_t size =
        libdeflate_deflate_compress(m_compressor.get(), m_filtered.data(), m_filtered.size(),
                                    piece.deflate.data(), piece.deflate.size());
    piece.deflate.resize(size);
    return size > 0 && (last || DeflateSplice::spliceable(piece.deflate));
}

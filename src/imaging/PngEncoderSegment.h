#pragma once

#include "imaging/DeflatePiece.h"
#include "imaging/PngEncoderRowFilter.h"
#include "imaging/StrongDeflatePiece.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes one segment of a PNG's rows on its own: filters the rows and compresses
// them into a piece of the picture's deflate stream. Two versions of the segment are
// compressed by the fast compressor (DeflatePiece), the rows with their best filters
// and the rows left unfiltered, and the smaller is kept: text and flat user-interface
// areas often repeat exactly and compress best as they are, photos and gradients need
// the filters. When that piece is small against the rows (screenshots, flat areas),
// the kept version is compressed again by the strong compressor (StrongDeflatePiece),
// which there saves a fifth of the bytes; on photos and noise it would save little
// for its time, and the fast piece stays. Each piece carries the Adler-32 of its
// filtered bytes, which the writer combines into the checksum that ends the stream,
// and the CRC-32 of its compressed bytes. One encoder per thread.
class PngEncoderSegment {
public:
    struct Piece {
        // The first `size` bytes. The buffer is little larger than the piece: a piece
        // may wait a while, finished, for those before it to be written.
        std::vector<std::uint8_t> deflate;
        std::size_t size = 0;
        std::uint32_t crc = 0;
        std::uint32_t adler = 1;
        std::size_t filteredBytes = 0;
    };

    explicit PngEncoderSegment(std::size_t rowBytes);  // may throw std::bad_alloc

    // What is known of the row before the segment's first.
    enum class Above {
        None,     // the segment starts the picture
        Given,    // `above` points to it
        Unknown,  // it is not at hand: the first row gets a filter that does not look up
    };

    // `rows` holds rowCount unfiltered rows; `above` is the unfiltered row before them
    // when `kind` is Above::Given. False if the compressor failed; may throw
    // std::bad_alloc.
    bool encode(const std::uint8_t* rows, std::size_t rowCount, Above kind,
                const std::uint8_t* above, bool last, Piece& piece);

private:
    std::size_t m_rowBytes;
    PngEncoderRowFilter m_filter;
    DeflatePiece m_deflate;
    StrongDeflatePiece m_strong;
    std::vector<std::uint8_t> m_filtered;
    std::vector<std::uint8_t> m_unfiltered;
    std::vector<std::uint8_t> m_filteredOutput;
    std::vector<std::uint8_t> m_unfilteredOutput;
    std::vector<std::uint8_t> m_strongOutput;
};

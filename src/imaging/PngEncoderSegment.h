#pragma once

#include "imaging/DeflatePiece.h"
#include "imaging/PngEncoderRowFilter.h"
#include "imaging/StrongDeflatePiece.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Encodes one segment of a PNG's rows on its own: filters the rows and compresses
// them into a piece of the picture's deflate stream. The rows are filtered with the
// smallest sums (PngEncoderRowFilter) and compressed by the fast compressor
// (DeflatePiece). When that piece is small against the rows (screenshots, flat
// areas), the rows are filtered anew for the strong compressor (each row's filter
// chosen by the fewest different byte pairs) and compressed by it
// (StrongDeflatePiece), and the smaller piece is kept: there it saves a quarter of the
// bytes at level 10; on photos and noise it would save little for its time, and the
// fast piece stays. Each piece carries the Adler-32 of its filtered bytes, which the
// writer combines into the checksum that ends the stream, and the CRC-32 of its
// compressed bytes. One encoder per thread.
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

    // `strongLevel` 0: the fast compressor alone. May throw std::bad_alloc.
    PngEncoderSegment(std::size_t rowBytes, int strongLevel);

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
    void filterRows(const std::uint8_t* rows, std::size_t rowCount, Above kind,
                    const std::uint8_t* above, PngEncoderRowFilter::Choice choice,
                    std::vector<std::uint8_t>& out);
    // m_filtered refined row by row to the filter of fewest pairs, into m_strongFiltered.
    void refineRows(const std::uint8_t* rows, std::size_t rowCount, Above kind,
                    const std::uint8_t* above);

    std::size_t m_rowBytes;
    int m_strongLevel;
    PngEncoderRowFilter m_filter;
    DeflatePiece m_deflate;
    // Made for the first segment that needs it: at level 10 it takes 9 MB.
    std::unique_ptr<StrongDeflatePiece> m_strong;
    std::vector<std::uint8_t> m_filtered;
    std::vector<std::uint8_t> m_strongFiltered;
    std::vector<std::uint8_t> m_fastOutput;
    std::vector<std::uint8_t> m_strongOutput;
};

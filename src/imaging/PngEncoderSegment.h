#pragma once

#include "imaging/PngEncoderRowFilter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct libdeflate_compressor;

// Encodes one segment of a PNG's rows on its own: filters the rows and compresses
// them into a piece of the picture's deflate stream. Pieces of consecutive segments
// simply follow one another: every piece but the last ends byte-aligned without a
// final block. Each piece also carries the Adler-32 of its filtered bytes, which the
// writer combines into the checksum that ends the stream. One encoder per thread.
class PngEncoderSegment {
public:
    struct Piece {
        std::vector<std::uint8_t> deflate;
        std::uint32_t adler = 1;
        std::size_t filteredBytes = 0;
    };

    PngEncoderSegment(std::size_t rowBytes, int level);
    ~PngEncoderSegment();
    PngEncoderSegment(const PngEncoderSegment&) = delete;
    PngEncoderSegment& operator=(const PngEncoderSegment&) = delete;

    // `rows` holds rowCount unfiltered rows; `above` is the unfiltered row before them,
    // or nullptr for the picture's first row. False if the compressor's output could
    // not be made to continue (it never should); may throw std::bad_alloc.
    bool encode(const std::uint8_t* rows, std::size_t rowCount, const std::uint8_t* above,
                bool last, Piece& piece);

private:
    std::size_t m_rowBytes;
    PngEncoderRowFilter m_filter;
    std::vector<std::uint8_t> m_filtered;
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> m_compressor;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Compresses data as one piece of a raw deflate stream with ISA-L's fast deflate.
// Pieces compressed one after the other by any number of these simply follow one
// another in the stream: every piece but the last ends on a byte boundary after a
// sync flush (no final block), the last ends the stream. Pieces share no history, so
// each can be made on its own thread. One object per thread.
class DeflatePiece {
public:
    DeflatePiece();  // may throw std::bad_alloc

    // Compresses `size` bytes into `out` (grown as needed, never shrunk) and returns
    // the compressed size, or 0 if the compressor failed.
    std::size_t compress(const std::uint8_t* data, std::size_t size, bool last,
                         std::vector<std::uint8_t>& out);

private:
    std::vector<std::uint8_t> m_levelBuffer;  // the compressor's working memory
};

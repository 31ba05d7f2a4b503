#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct libdeflate_compressor;

// Compresses data as one piece of a raw deflate stream, as DeflatePiece does, with
// libdeflate's stronger matching: on screenshots a fifth smaller than the fast
// compressor makes them, at several times its time. libdeflate compresses whole
// buffers only, ending them with a final block; a piece that is not the last of its
// stream has that block's "final" flag cleared and ends with an empty stored block,
// which brings it to a byte boundary as a sync flush does. One object per thread.
class StrongDeflatePiece {
public:
    StrongDeflatePiece();  // may throw std::bad_alloc
    ~StrongDeflatePiece();
    StrongDeflatePiece(const StrongDeflatePiece&) = delete;
    StrongDeflatePiece& operator=(const StrongDeflatePiece&) = delete;

    // Compresses `size` bytes into `out` (grown as needed, never shrunk) and returns
    // the compressed size, or 0 if the compressor failed.
    std::size_t compress(const std::uint8_t* data, std::size_t size, bool last,
                         std::vector<std::uint8_t>& out);

private:
    libdeflate_compressor* m_compressor;
};

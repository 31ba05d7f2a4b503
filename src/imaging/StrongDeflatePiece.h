#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct libdeflate_compressor;

// Compresses data as one piece of a raw deflate stream, as DeflatePiece does, with
// libdeflate's stronger matching at a chosen level: on screenshots level 6 makes
// them a sixth smaller than the fast compressor, at several times its time, and level
// 10 (which weighs many ways to cut the data into matches) a quarter smaller, at
// about sixteen times level 6's time. libdeflate compresses whole buffers only,
// ending them with a final block; a piece that is not the last of its stream has that
// block's "final" flag cleared and ends with an empty stored block, which brings it
// to a byte boundary as a sync flush does. One object per thread.
class StrongDeflatePiece {
public:
    // How strongly a picture of `pixels` pixels is compressed: level 6 up to 256
    // megapixels, and above that 0, the fast compressor alone, so that the time a very
    // large picture takes stays close to what reading and writing it costs.
    static int levelFor(std::uint64_t pixels);

    explicit StrongDeflatePiece(int level);  // 1 to 12; may throw std::bad_alloc
    ~StrongDeflatePiece();
    StrongDeflatePiece(const StrongDeflatePiece&) = delete;
    StrongDeflatePiece& operator=(const StrongDeflatePiece&) = delete;

    // Compresses `size` bytes into `out` (grown as needed, never shrunk) and returns
    // the compressed size, or 0 if the compressor failed.
    std::size_t compress(const std::uint8_t* data, std::size_t size, bool last,
                         std::vector<std::uint8_t>& out);

private:
    // One libdeflate stream into `out`, which has `room` bytes, made a piece as above
    // unless `last`.
    std::size_t compressPart(const std::uint8_t* data, std::size_t size, bool last,
                             std::uint8_t* out, std::size_t room);

    libdeflate_compressor* m_compressor;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Lets separately compressed pieces of data form one deflate stream. A compressor
// that has no way to stop short of a final block (libdeflate) marks its last block
// as the end of the stream; spliceable() walks the blocks to find that last one,
// clears its final mark, and ends the piece on a byte boundary with an empty stored
// block (as a zlib sync flush would), so that the next piece can simply follow it.
class DeflateSplice {
public:
    struct Blocks {
        std::uint64_t finalBlockBit = 0;  // bit position of the last block's final mark
        std::uint64_t endBit = 0;         // first bit after the last block
    };

    // Walks a complete raw deflate stream; false if it is not one (then `blocks` is
    // unspecified). Pieces are walked, not inflated: no output is produced.
    static bool walk(const std::uint8_t* data, std::size_t size, Blocks& blocks);

    // Turns the complete raw deflate stream in `stream` into one that another piece may
    // follow. False, and `stream` unchanged, if it is not a complete deflate stream.
    static bool spliceable(std::vector<std::uint8_t>& stream);
};

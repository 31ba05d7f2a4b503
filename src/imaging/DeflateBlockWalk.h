#pragma once

#include <cstddef>
#include <cstdint>

// Where the last block of a complete raw deflate stream lies, in bits from the start
// of the stream (bit 0 is the lowest bit of the first byte).
struct DeflateFinalBlock {
    std::uint64_t headerBit = 0;  // the block's first header bit: the "final" flag
    std::uint64_t endBit = 0;     // the bit just after its end-of-block code
};

// Walks the blocks of the raw deflate stream `data` without inflating it: reads each
// block's header and Huffman tables and steps over its codes. False when the stream
// is damaged, ends early, or has bytes after its final block beyond the padding of
// its last byte.
bool findFinalDeflateBlock(const std::uint8_t* data, std::size_t size, DeflateFinalBlock& found);

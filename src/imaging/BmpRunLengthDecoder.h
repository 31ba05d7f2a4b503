#pragma once

#include "imaging/BmpHeader.h"
#include "imaging/InputFile.h"
#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels of a run-length compressed bitmap (4- or 8-bit palette indices), read
// from the file a block at a time. The stream is a list of pairs: a count and the
// index to repeat (for 4 bits, two indices that alternate), or a zero count and an
// escape: 0 ends the row, 1 ends the bitmap, 2 is followed by a jump right and up,
// and 3 to 255 by that many indices given one by one, padded to an even byte count.
// The rows come bottom-up.
//
// Damaged streams are read as far as they make sense: a run or a jump beyond the
// right edge is clipped to the row, and a row or a jump beyond the top ends the
// picture. A stream that stops (the file ends) before the end-of-bitmap mark and
// before its top row is complete is a truncated file and is refused.
class BmpRunLengthDecoder {
public:
    // Bytes read from the file at a time; the decoder keeps no more of the stream.
    static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

    BmpRunLengthDecoder(InputFile& file, const BmpLayout& layout);

    // Draws the picture into `rgba`, the top row first, rows `stride` bytes apart,
    // which the caller has cleared to transparent: pixels the stream never sets (left
    // behind by a jump or by the end of a row or of the bitmap) stay fully
    // transparent, as Windows leaves them undrawn. With `rgba` null the stream is only
    // walked, to check that it is whole.
    Status decode(std::uint8_t* rgba, std::size_t stride);

private:
    // The next byte of the stream, or -1 where the file ends or cannot be read (then
    // m_readFailure says why).
    int next();
    // Sets the pixel under the cursor to `index` and moves right; nothing beyond the
    // right edge is drawn.
    void put(unsigned index);
    bool complete() const;

    InputFile& m_file;
    const BmpLayout& m_layout;
    std::vector<std::uint8_t> m_block;
    std::size_t m_blockUsed = 0;
    std::size_t m_blockAt = 0;
    std::uint64_t m_fileAt = 0;
    Status m_readFailure = Status::success();

    std::uint8_t* m_rgba = nullptr;
    std::size_t m_stride = 0;
    std::uint32_t m_x = 0;  // the cursor, clamped to the width
    std::uint32_t m_y = 0;  // counted from the bottom row
};

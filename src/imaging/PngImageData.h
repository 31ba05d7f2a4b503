#pragma once

#include "imaging/InputFile.h"
#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct inflate_state;

// The image data of a non-interlaced PNG of 8-bit RGB or RGBA pixels, read from its
// file straight: the IDAT chunks one after the other, each checked against its CRC,
// inflated with ISA-L's inflater (checking the stream's Adler-32) and unfiltered row
// by row. It serves the most common kind of PNG at several times the speed of the
// general decoder, which has read and checked everything before the image data.
class PngImageData {
public:
    PngImageData();
    ~PngImageData();
    PngImageData(const PngImageData&) = delete;
    PngImageData& operator=(const PngImageData&) = delete;

    // Finds the first IDAT chunk of `file` (a PNG whose chunks before it are known to
    // be sound) and prepares rows of `width` pixels of `pixelBytes` bytes (3 or 4).
    Status start(InputFile& file, std::uint32_t width, unsigned pixelBytes);
    // The next row, unfiltered, valid until the next call.
    Status nextRow(const std::uint8_t*& row);
    // After the last row: reads the stream to its end and the rest of its chunk, so
    // a damaged checksum after the last row is not taken for whole. A file that ends
    // there is accepted.
    Status finish();

private:
    // Reads `length` bytes at the current offset and moves past them.
    Status read(void* buffer, std::size_t length);
    Status readChunkHeader(std::uint32_t& length, bool& isImageData);
    Status endChunk();
    // Gives the inflater the next bytes of image data. Fails, with m_ranOut set, when
    // there are none: the file or its image data has ended.
    Status refill();
    // Inflates into `out` until it is full or the stream has ended.
    Status inflateInto(std::uint8_t* out, std::uint32_t size, std::uint32_t& filled);

    InputFile* m_file = nullptr;
    std::uint64_t m_offset = 0;     // of the next byte of the file to read
    std::uint32_t m_chunkLeft = 0;  // data bytes of the current IDAT not read yet
    std::uint32_t m_crc = 0;        // of the current chunk's type and data read so far
    bool m_ranOut = false;          // the file or its image data ended early
    std::size_t m_rowBytes = 0;
    unsigned m_pixelBytes = 4;
    std::vector<std::uint8_t> m_in;        // compressed bytes
    std::vector<std::uint8_t> m_row;       // filter type and filtered row, as inflated
    std::vector<std::uint8_t> m_previous;  // the row before, unfiltered (zeros at first)
    std::unique_ptr<inflate_state> m_inflate;
};

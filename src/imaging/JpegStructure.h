#pragma once

#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class InputFile;

// What a JPEG file asks of its decoder, read from its markers alone: the frame
// (size, components and their sampling), whether the decoder has to keep every
// coefficient of the picture (progressive, or components in separate scans), and how
// many scans it has to run over them.
struct JpegStructure {
    struct Component {
        unsigned horizontal = 1;  // sampling factors, 1 to 4
        unsigned vertical = 1;
    };
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool progressive = false;
    std::vector<Component> components;
    unsigned firstScanComponents = 0;
    std::uint32_t scans = 0;  // start-of-scan markers before the end of the picture
    // From the first EXIF segment before the image data; 1 without one.
    std::uint16_t orientation = 1;

    bool keepsAllCoefficients() const {
        return progressive || firstScanComponents < components.size();
    }
    // The decoder's own copy of the picture when it keeps every coefficient: 64
    // two-byte coefficients a block, the blocks of each component rounded up to
    // whole sampling units, as libjpeg allocates them.
    std::uint64_t coefficientBytes() const;
};

// Walks the whole file from its start-of-image marker as the decoder reads it: marker
// segments by their lengths, scan data up to the next marker that is not a restart
// or a stuffed byte, up to the end-of-image marker or the end of the file. The first
// EXIF segment (APP1 "Exif\0\0") gives the orientation. A failure's
// message is the reason alone ("damaged JPEG data: ...", "the file is truncated").
Status readJpegStructure(const std::uint8_t* data, std::size_t size, JpegStructure& structure);
// The same walk over an open file, read `windowBytes` at a time (more where a
// segment is longer), so that its memory does not grow with the file.
Status readJpegStructure(InputFile& file, JpegStructure& structure,
                         std::size_t windowBytes = std::size_t{64} << 10);

#pragma once

#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct PngEncodeOptions {
    int threads = 2;  // workers compressing segments of the image data
    // Unfiltered bytes per segment (whole rows, at least one): the unit of work handed
    // to a worker, and the unit for which filtered or unfiltered rows are chosen.
    std::size_t segmentBytes = std::size_t{1} << 18;
};

// Writes an 8-bit RGBA PNG row by row, so the whole picture never has to be in
// memory. The file is written under a temporary name beside `path` and renamed
// over it only by finish(); a writer destroyed before that removes its temporary
// file, so no half-written picture is ever left behind.
class PngRowWriter {
public:
    PngRowWriter();
    ~PngRowWriter();
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    Status open(const std::string& path, std::uint32_t width, std::uint32_t height,
                const PngEncodeOptions& options = {});
    // `rowCount` rows, top to bottom, each width * 4 bytes, one after the other.
    Status writeRows(const std::uint8_t* rgba, std::uint32_t rowCount);
    // After the last row: completes the file and puts it in place.
    Status finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

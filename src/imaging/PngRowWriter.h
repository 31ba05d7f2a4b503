#pragma once

#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PngEncodeOptions {
    int threads = 2;  // workers compressing segments of the image data
    // Unfiltered bytes per segment (whole rows, at least one): the unit of work handed
    // to a worker, and the unit for which the strong compressor is tried.
    std::size_t segmentBytes = std::size_t{1} << 18;
    // The strong compressor's level for segments that compress well (see
    // StrongDeflatePiece); 0: the fast compressor alone; below 0: chosen by the
    // picture's size (StrongDeflatePiece::levelFor).
    int strongLevel = -1;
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
    // `rowCount` rows, top to bottom, each width * 4 bytes, one after the other. After
    // a failure the temporary file is gone and every later call fails.
    Status writeRows(const std::uint8_t* rgba, std::uint32_t rowCount);

    // Divides the rows, top to bottom, into parts of these heights (they add up to
    // the picture's height) that may then be handed over on several threads at once,
    // through writePartRows(): each part's rows in order, by one thread at a time. A
    // part that is complete early waits, encoded, for the parts above it. Each part
    // starts a segment of its own, whose first row is filtered without the row above.
    // Before the first row.
    Status divide(const std::vector<std::uint32_t>& partHeights);
    // The next `rowCount` rows of part `part`. After a failure every call fails; the
    // temporary file goes with finish() or the writer.
    Status writePartRows(std::size_t part, const std::uint8_t* rgba, std::uint32_t rowCount);
    // For a writer whose rows will not all come: threads waiting in writePartRows()
    // return with a failure, and finish() fails.
    void abandon();

    // After the last row: completes the file and puts it in place.
    Status finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

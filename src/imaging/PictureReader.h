#pragma once

#include "imaging/InputFile.h"
#include "imaging/PictureFormat.h"
#include "imaging/Status.h"
#include "imaging/WholePicture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct PictureInfo {
    PictureFormat format = PictureFormat::Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The most memory the reader holds while the picture is open, from its header: the
    // whole picture where it is decoded whole, the decoder's working copy (a JPEG's
    // coefficients, a WebP file), a few rows and the decoder's own state.
    std::uint64_t memoryBytes = 0;
};

// Reads one picture as 8-bit RGBA rows, top to bottom. open() reads only the header
// (format, width, height) and checks that the picture can be decoded within the
// limits; the pixels are decoded by readRows(), a few rows at a time where the format
// allows it, so a caller can stream a picture of any height.
//
// A picture whose EXIF orientation says it is to be turned or mirrored (a photo taken
// with the phone on its side) is handed out as it is shown: info() gives the shown
// size, and the picture is decoded whole on the first request for rows, since its
// first shown row may be its last stored column.
class PictureReader {
public:
    virtual ~PictureReader();
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // Any format the core reads, told by the file's first bytes.
    static Status open(const std::string& path, std::unique_ptr<PictureReader>& reader);
    // Opens a picture again for its pixels; it must still have the size it had when
    // its header was read.
    static Status reopen(const std::string& path, std::uint32_t width, std::uint32_t height,
                         std::unique_ptr<PictureReader>& reader);
    // The header only; the file is closed again.
    static Status readInfo(const std::string& path, PictureInfo& info);
    // A joined picture that the program composed itself, as an uncompressed bitmap:
    // it may be of any height the formats allow (its width stays within the limits),
    // since every row it claims must be in the file and is read row by row, so it
    // costs time and memory only as the file is large. Anything else is refused.
    static Status openComposed(const std::string& path, std::unique_ptr<PictureReader>& reader);

    // The picture as it is shown, its orientation applied.
    const PictureInfo& info() const { return m_shown; }
    const std::string& path() const { return m_file.path(); }
    std::uint32_t rowsLeft() const { return m_shown.height - m_rowsGiven; }

    // The next `rowCount` rows: row r goes to rgba + r * stride, width * 4 bytes.
    Status readRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount);

protected:
    explicit PictureReader(InputFile&& file);
    static Status openAs(const std::string& path, bool composed,
                         std::unique_ptr<PictureReader>& reader);

    // Fills m_info from the header and checks it; no pixel is decoded yet.
    virtual Status readHeader() = 0;
    // Stored rows m_nextRow .. m_nextRow + rowCount - 1; the base has checked the count.
    virtual Status decodeRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) = 0;
    // Every stored row into `pixels`, for a picture that is turned; m_nextRow is 0.
    virtual Status decodeAllRows(WholePicture& pixels);

    // Refuses an empty picture and one beyond the limits of DecodeLimits.h: a side, the
    // pixels, and the memory to decode it: `wholeBytesPerPixel` bytes a pixel when it
    // is decoded whole (0: it is read row by row) and `workingBytes` more that the
    // decoder keeps beside. Sets m_info.memoryBytes from the same figures.
    Status checkSize(std::uint32_t width, std::uint32_t height, unsigned wholeBytesPerPixel,
                     std::uint64_t workingBytes = 0);
    Status failure(StatusKind kind, const std::string& reason) const {
        return m_file.failure(kind, reason);
    }

    InputFile m_file;
    PictureInfo m_info;  // as stored in the file
    std::uint32_t m_nextRow = 0;
    // Set by readHeader() from the picture's EXIF, where it has one.
    std::uint16_t m_orientation = 1;
    // Opened by openComposed(): a picture read row by row may have any height.
    bool m_composed = false;

private:
    // After readHeader(): the shown size, and the limits checked again for a turned
    // picture that would otherwise be streamed.
    Status orient();
    Status readOrientedRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount);

    PictureInfo m_shown;
    std::uint32_t m_rowsGiven = 0;
    // What checkSize() counted: a picture decoded whole, and the bytes it takes.
    bool m_decodedWhole = false;
    std::uint64_t m_decodeBytes = 0;
    WholePicture m_stored;  // a turned picture, decoded whole
};

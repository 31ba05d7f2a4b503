#pragma once

#include "imaging/InputFile.h"
#include "imaging/PictureFormat.h"
#include "imaging/Status.h"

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

    const PictureInfo& info() const { return m_info; }
    const std::string& path() const { return m_file.path(); }
    std::uint32_t rowsLeft() const { return m_info.height - m_nextRow; }

    // The next `rowCount` rows: row r goes to rgba + r * stride, width * 4 bytes.
    Status readRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount);

protected:
    explicit PictureReader(InputFile&& file);
    static Status openAs(const std::string& path, bool composed,
                         std::unique_ptr<PictureReader>& reader);

    // Fills m_info from the header and checks it; no pixel is decoded yet.
    virtual Status readHeader() = 0;
    // Rows m_nextRow .. m_nextRow + rowCount - 1; the base has checked the count.
    virtual Status decodeRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) = 0;

    // Refuses an empty picture and one beyond the limits of DecodeLimits.h: a side, the
    // pixels, and the memory to decode it: `wholeBytesPerPixel` bytes a pixel when it
    // is decoded whole (0: it is read row by row) and `workingBytes` more that the
    // decoder keeps beside. Sets m_info.memoryBytes from the same figures.
    Status checkSize(std::uint32_t width, std::uint32_t height, unsigned wholeBytesPerPixel,
                     std::uint64_t workingBytes = 0);
    Status failure(const std::string& reason) const { return m_file.failure(reason); }

    InputFile m_file;
    PictureInfo m_info;
    std::uint32_t m_nextRow = 0;
    // Opened by openComposed(): a picture read row by row may have any height.
    bool m_composed = false;
};

#pragma once

#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct JpegSession;

// libjpeg's decompressor reading a JPEG from an open stream and handing out its rows
// top to bottom as 8-bit RGBA (CMYK and YCCK through inverted Adobe inks), straight
// into the caller's rows. A baseline picture costs a few rows of the decoder's own
// buffers; a progressive one, or one whose colours come in separate scans, costs
// libjpeg's copy of all its coefficients, taken when decoding starts.
//
// libjpeg reports a fault by a long jump out of its calls: every libjpeg call is made
// inside a small function that holds no object with a destructor, so the jump unwinds
// nothing, and the fault becomes reason(). Data that ends early (the file, or a scan's
// data before its last blocks) only raises a warning in libjpeg, which goes on with
// grey: the call during which it happened fails, with truncated() set when the file
// ended, so no row decoded from missing data is handed out. A picture in one
// Huffman-coded scan without restart intervals whose file ends after its last block
// lacks only its end marker, and is given.
class JpegRowDecoder {
public:
    JpegRowDecoder();
    ~JpegRowDecoder();
    JpegRowDecoder(const JpegRowDecoder&) = delete;
    JpegRowDecoder& operator=(const JpegRowDecoder&) = delete;

    // Reads the markers up to the first scan from the stream's position. The decoder
    // refuses to run more than `maxScans` scans or to keep more than `maxMemory` bytes
    // of coefficients.
    bool readHeader(std::FILE* stream, std::uint32_t maxScans, std::uint64_t maxMemory);
    // The size the header gives; valid after readHeader().
    std::uint32_t width() const;
    std::uint32_t height() const;
    // Sets the decoder going; a progressive picture is read whole here.
    bool start();
    // The next `rowCount` rows: row r goes to rgba + r * stride, width() * 4 bytes.
    bool readRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount);

    // Why the last call failed, and what kind of failure it was.
    const std::string& reason() const { return m_reason; }
    StatusKind kind() const { return m_kind; }
    // The data ended before the picture did.
    bool truncated() const;

private:
    bool failed();

    std::unique_ptr<JpegSession> m_session;
    std::string m_reason;
    StatusKind m_kind = StatusKind::None;
};

#include "imaging/JpegRowDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

// Everything libjpeg touches, in one block of plain data: libjpeg's callbacks find it
// through client_data.
struct JpegSession {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    std::FILE* stream = nullptr;
    std::uint32_t maxScans = 0;
    std::uint64_t maxMemory = 0;
    bool truncated = false;    // the file ended before the picture's data did
    bool dataMissing = false;  // a scan's data ended before the picture's blocks did
    bool cmyk = false;

    bool damaged() const { return truncated || dataMissing; }

    // The struct starts zeroed, so this is safe even when creating it failed.
    ~JpegSession() { jpeg_destroy_decompress(&info); }
};

namespace {

JpegSession& sessionOf(j_common_ptr info) { return *static_cast<JpegSession*>(info->client_data); }

// libjpeg's error exit: keeps the reason and jumps back to the guarded call.
void stopDecoding(j_common_ptr info) {
    JpegSession& session = sessionOf(info);
    (*info->err->format_message)(info, session.message);
    std::longjmp(session.jump, 1);
}

// Warnings that real cameras' and editors' files often raise leave a picture: stray
// bytes before a marker, a bad Huffman code or a missing restart marker in a stretch
// of data, an odd progression, unknown JFIF versions. Missing data does not: the
// file ending before the picture does, or a scan's data ending (at a marker: another
// scan, a restart or the end of the picture) before all its blocks came. libjpeg
// would go on with grey for the blocks never sent. Nothing is printed.
void noteMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    ++info->err->num_warnings;
    if (info->err->msg_code == JWRN_JPEG_EOF) sessionOf(info).truncated = true;
    if (info->err->msg_code == JWRN_HIT_MARKER) sessionOf(info).dataMissing = true;
}

void printNothing(j_common_ptr) {}

// Called as the decoder goes; refuses a scan beyond the limit.
void countScans(j_common_ptr info) {
    JpegSession& session = sessionOf(info);
    if (session.info.input_scan_number <= static_cast<int>(session.maxScans)) return;
    std::snprintf(session.message, sizeof session.message,
                  "the picture has more than the %u scans a JPEG picture may have",
                  static_cast<unsigned>(session.maxScans));
    std::longjmp(session.jump, 1);
}

// Runs `step`, which calls libjpeg, as the target of libjpeg's long jump: false when
// libjpeg failed. Neither this frame nor any step holds an object with a destructor.
template <class Step>
bool guarded(JpegSession& session, const Step& step) {
    if (setjmp(session.jump) != 0) return false;
    return step();
}

// The coefficients libjpeg keeps for a picture it cannot decode in one pass (progressive,
// or colours in separate scans), as it allocates them: whole sampling units of blocks.
std::uint64_t keptCoefficientBytes(jpeg_decompress_struct& info) {
    if (!jpeg_has_multiple_scans(&info)) return 0;
    const auto roundUp = [](std::uint64_t value, std::uint64_t multiple) {
        return (value + multiple - 1) / multiple * multiple;
    };
    std::uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes +=
            roundUp(component.width_in_blocks, static_cast<unsigned>(component.h_samp_factor)) *
            roundUp(component.height_in_blocks, static_cast<unsigned>(component.v_samp_factor)) *
            sizeof(JBLOCK);
    }
    return bytes;
}

bool openHeader(JpegSession& s) {
    jpeg_create_decompress(&s.info);
    s.info.progress = &s.progress;
    jpeg_stdio_src(&s.info, s.stream);
    if (jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(s.message, sizeof s.message, "no picture in the JPEG data");
        return false;
    }
    if (keptCoefficientBytes(s.info) > s.maxMemory) {
        std::snprintf(s.message, sizeof s.message,
                      "decoding it would take more memory than a picture may take");
        return false;
    }
    switch (s.info.jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_RGB:
        case JCS_YCbCr:
            s.info.out_color_space = JCS_EXT_RGBA;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            s.info.out_color_space = JCS_CMYK;
            s.cmyk = true;
            break;
        default:
            std::snprintf(s.message, sizeof s.message,
                          "the JPEG colours are neither grey, RGB, YCbCr nor CMYK");
            return false;
    }
    return true;
}

bool readScanlines(JpegSession& s, std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) {
    constexpr std::uint32_t kRowsACall = 16;
    JSAMPROW rows[kRowsACall];
    for (std::uint32_t done = 0; done < rowCount;) {
        const std::uint32_t asked = std::min(rowCount - done, kRowsACall);
        for (std::uint32_t r = 0; r < asked; ++r) rows[r] = rgba + (done + r) * stride;
        const JDIMENSION got = jpeg_read_scanlines(&s.info, rows, asked);
        if (s.damaged()) return false;
        if (got == 0) {
            std::snprintf(s.message, sizeof s.message, "the decoder gave no more rows");
            return false;
        }
        done += got;
    }
    return true;
}

// Adobe's CMYK JPEGs store inverted inks, so full ink is 0: each colour is its
// inverted ink scaled by the inverted black.
void cmykToRgba(std::uint8_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pixels + i * 4;
        const unsigned k = p[3];
        p[0] = static_cast<std::uint8_t>((p[0] * k + 127) / 255);
        p[1] = static_cast<std::uint8_t>((p[1] * k + 127) / 255);
        p[2] = static_cast<std::uint8_t>((p[2] * k + 127) / 255);
        p[3] = 255;
    }
}

}  // namespace

JpegRowDecoder::JpegRowDecoder() : m_session(std::make_unique<JpegSession>()) {
    JpegSession& s = *m_session;
    s.info.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = stopDecoding;
    s.errors.emit_message = noteMessage;
    s.errors.output_message = printNothing;
    s.progress.progress_monitor = countScans;
    s.info.client_data = &s;
}

JpegRowDecoder::~JpegRowDecoder() = default;

bool JpegRowDecoder::readHeader(std::FILE* stream, std::uint32_t maxScans,
                                std::uint64_t maxMemory) {
    JpegSession& s = *m_session;
    s.stream = stream;
    s.maxScans = maxScans;
    s.maxMemory = maxMemory;
    if (!guarded(s, [&s] { return openHeader(s); }) || s.damaged()) return failed();
    return true;
}

std::uint32_t JpegRowDecoder::width() const { return m_session->info.image_width; }

std::uint32_t JpegRowDecoder::height() const { return m_session->info.image_height; }

bool JpegRowDecoder::start() {
    JpegSession& s = *m_session;
    if (!guarded(s, [&s] { return jpeg_start_decompress(&s.info) == TRUE; }) || s.damaged())
        return failed();
    return true;
}

bool JpegRowDecoder::readRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) {
    JpegSession& s = *m_session;
    if (!guarded(s, [&] { return readScanlines(s, rgba, stride, rowCount); }) || s.damaged())
        return failed();
    if (s.cmyk)
        for (std::uint32_t r = 0; r < rowCount; ++r)
            cmykToRgba(rgba + r * stride, s.info.output_width);
    return true;
}

bool JpegRowDecoder::truncated() const { return m_session->truncated; }

bool JpegRowDecoder::failed() {
    const JpegSession& s = *m_session;
    if (s.truncated)
        m_reason = s.stream != nullptr && std::ferror(s.stream) != 0
                       ? "the file could not be read to its end"
                       : "the file is truncated";
    else if (s.dataMissing)
        m_reason = "damaged JPEG data: part of the picture's data is missing";
    else
        m_reason = s.message[0] != '\0' ? s.message : "the JPEG decoder failed";
    return false;
}

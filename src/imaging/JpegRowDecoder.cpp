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
    StatusKind kind = StatusKind::None;  // set with the message
    std::FILE* stream = nullptr;
    std::uint32_t maxScans = 0;
    std::uint64_t maxMemory = 0;
    bool truncated = false;    // the file ended before the picture's data did
    bool dataMissing = false;  // a scan's data ended before the picture's blocks did
    bool cmyk = false;
    // One Huffman-coded scan holds every colour, with no restart intervals: if it ran
    // out of data before its last block, libjpeg says so (dataMissing; its arithmetic
    // decoder would not). The file ending after it then only leaves out the end marker,
    // which some encoders do.
    bool endMayBeMissing = false;

    bool damaged() const { return dataMissing || (truncated && !endMayBeMissing); }

    // The struct starts zeroed, so this is safe even when creating it failed.
    ~JpegSession() { jpeg_destroy_decompress(&info); }
};

namespace {

JpegSession& sessionOf(j_common_ptr info) { return *static_cast<JpegSession*>(info->client_data); }

// libjpeg's faults by kind: the data's own faults are damage unless named here.
StatusKind faultKind(int code) {
    switch (code) {
        case JERR_INPUT_EMPTY:
        case JERR_INPUT_EOF:
            return StatusKind::Truncated;
        case JERR_IMAGE_TOO_BIG:
        case JERR_WIDTH_OVERFLOW:
            return StatusKind::TooLarge;
        case JERR_ARITH_NOTIMPL:
        case JERR_BAD_PRECISION:
        case JERR_CCIR601_NOTIMPL:
        case JERR_COMPONENT_COUNT:
        case JERR_CONVERSION_NOTIMPL:
        case JERR_EMPTY_IMAGE:
        case JERR_FRACT_SAMPLE_NOTIMPL:
        case JERR_NOTIMPL:
        case JERR_NOT_COMPILED:
        case JERR_SOF_UNSUPPORTED:
            return StatusKind::Unsupported;
        case JERR_OUT_OF_MEMORY:
            return StatusKind::OutOfMemory;
        case JERR_FILE_READ:
        case JERR_TFILE_CREATE:
        case JERR_TFILE_READ:
        case JERR_TFILE_SEEK:
        case JERR_TFILE_WRITE:
            return StatusKind::InputOutput;
        case JERR_BAD_ALIGN_TYPE:
        case JERR_BAD_ALLOC_CHUNK:
        case JERR_BAD_BUFFER_MODE:
        case JERR_BAD_LIB_VERSION:
        case JERR_BAD_POOL_ID:
        case JERR_BAD_STATE:
        case JERR_BAD_STRUCT_SIZE:
        case JERR_BUFFER_SIZE:
        case JERR_CANT_SUSPEND:
        case JERR_NO_BACKING_STORE:
        case JERR_TOO_LITTLE_DATA:
        case JERR_VIRTUAL_BUG:
            return StatusKind::Internal;
        default:
            return StatusKind::Damaged;
    }
}

// A refusal of our own, in the place of libjpeg's message.
void refuse(JpegSession& session, StatusKind kind, const char* reason) {
    session.kind = kind;
    std::snprintf(session.message, sizeof session.message, "%s", reason);
}

// libjpeg's error exit: keeps the reason and jumps back to the guarded call.
void stopDecoding(j_common_ptr info) {
    JpegSession& session = sessionOf(info);
    session.kind = faultKind(info->err->msg_code);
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
    session.kind = StatusKind::TooLarge;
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
        refuse(s, StatusKind::Damaged, "no picture in the JPEG data");
        return false;
    }
    s.endMayBeMissing =
        !jpeg_has_multiple_scans(&s.info) && s.info.restart_interval == 0 && !s.info.arith_code;
    if (keptCoefficientBytes(s.info) > s.maxMemory) {
        refuse(s, StatusKind::TooLarge,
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
            refuse(s, StatusKind::Unsupported,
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
            refuse(s, StatusKind::Damaged, "the decoder gave no more rows");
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
    const bool readFailed = s.stream != nullptr && std::ferror(s.stream) != 0;
    if (s.truncated) {
        m_kind = readFailed ? StatusKind::InputOutput : StatusKind::Truncated;
        m_reason = readFailed ? "the file could not be read to its end" : "the file is truncated";
    } else if (s.dataMissing) {
        m_kind = StatusKind::Damaged;
        m_reason = "damaged JPEG data: part of the picture's data is missing";
    } else if (s.message[0] != '\0') {
        m_kind = s.kind;
        m_reason = s.message;
    } else {
        m_kind = StatusKind::Internal;
        m_reason = "the JPEG decoder failed";
    }
    return false;
}

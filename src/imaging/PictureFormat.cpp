/*
 * Tells a picture's format from its leading signature bytes, and names formats for messages.
 */
#include "imaging/PictureFormat.h"

#include <cstring>

namespace {

bool startsWith(const std::uint8_t* bytes, std::size_t size, const char* signature,
                std::size_t length, std::size_t at = 0) {
    // False when fewer than at + length bytes were read, so a short buffer is never read past its
    // end.
    return size >= at + length && std::memcmp(bytes + at, signature, length) == 0;
}

}  // namespace

PictureFormat detectPictureFormat(const std::uint8_t* bytes, std::size_t size) {
    if (startsWith(bytes, size, "\x89PNG\r\n\x1a\n", 8)) return PictureFormat::Png;
    if (startsWith(bytes, size, "\xff\xd8\xff", 3)) return PictureFormat::Jpeg;
    // WebP needs bytes 8 to 11, which is why kFormatSignatureBytes is 12.
    if (startsWith(bytes, size, "RIFF", 4) && startsWith(bytes, size, "WEBP", 4, 8))
        return PictureFormat::Webp;
    if (startsWith(bytes, size, "BM", 2)) return PictureFormat::Bmp;
    return PictureFormat::Unknown;
}

const char* pictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png:
            return "PNG";
        case PictureFormat::Jpeg:
            return "JPEG";
        case PictureFormat::Webp:
            return "WebP";
        case PictureFormat::Bmp:
            return "BMP";
        case PictureFormat::Unknown:
            break;
    }
    // The switch lists every enumerator; Unknown, and any value outside them, give "unknown".
    return "unknown";
}

// The EXIF orientation fed any bytes: it is always one of the eight orientations, and
// the "Exif\0\0" that a JPEG puts before the block changes nothing.
#include "FuzzCheck.h"

#include "imaging/ExifOrientation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint16_t orientation = ExifOrientation::read(data, size);
    fuzzExpect(orientation >= 1 && orientation <= 8,
               "orientation " + std::to_string(orientation) + " is none of the eight");
    static constexpr std::uint8_t kName[] = {'E', 'x', 'i', 'f', 0, 0};
    if (size >= sizeof kName && std::memcmp(data, kName, sizeof kName) == 0) return 0;
    const std::unique_ptr<std::uint8_t[]> prefixed(new std::uint8_t[size + sizeof kName]);
    std::memcpy(prefixed.get(), kName, sizeof kName);
    if (size != 0) std::memcpy(prefixed.get() + sizeof kName, data, size);
    fuzzExpect(ExifOrientation::read(prefixed.get(), size + sizeof kName) == orientation,
               "the same block after Exif\\0\\0 gives another orientation");
    return 0;
}

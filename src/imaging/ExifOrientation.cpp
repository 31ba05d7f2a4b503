#include "imaging/ExifOrientation.h"

#include <cstring>

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kTiffHeaderBytes = 8;
constexpr std::size_t kEntryBytes = 12;

// Reads the block's numbers in its own byte order, within its bounds only.
class TiffBytes {
public:
    TiffBytes(const std::uint8_t* data, std::size_t size, bool bigEndian)
        : m_data(data), m_size(size), m_bigEndian(bigEndian) {}

    bool has(std::size_t at, std::size_t length) const {
        return at <= m_size && length <= m_size - at;
    }
    std::uint16_t u16(std::size_t at) const {
        const std::uint8_t* p = m_data + at;
        return m_bigEndian ? static_cast<std::uint16_t>((p[0] << 8) | p[1])
                           : static_cast<std::uint16_t>((p[1] << 8) | p[0]);
    }
    std::uint32_t u32(std::size_t at) const {
        const std::uint32_t high = u16(m_bigEndian ? at : at + 2);
        const std::uint32_t low = u16(m_bigEndian ? at + 2 : at);
        return (high << 16) | low;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    bool m_bigEndian;
};

}  // namespace

std::uint16_t ExifOrientation::read(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kExifName[] = {'E', 'x', 'i', 'f', 0, 0};
    if (data == nullptr) return kUpright;
    if (size >= sizeof kExifName && std::memcmp(data, kExifName, sizeof kExifName) == 0) {
        data += sizeof kExifName;
        size -= sizeof kExifName;
    }
    if (size < kTiffHeaderBytes) return kUpright;
    const bool little = data[0] == 'I' && data[1] == 'I';
    const bool big = data[0] == 'M' && data[1] == 'M';
    if (!little && !big) return kUpright;
    const TiffBytes tiff(data, size, big);
    if (tiff.u16(2) != 42) return kUpright;

    // The first directory: a count, then that many entries of 12 bytes. Only the
    // entries that lie inside the block are looked at, and no link to another
    // directory is followed, so no offset can lead outside the block or round a loop.
    const std::uint32_t directory = tiff.u32(4);
    if (!tiff.has(directory, 2)) return kUpright;
    const std::size_t count = tiff.u16(directory);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = directory + 2 + i * kEntryBytes;
        if (!tiff.has(entry, kEntryBytes)) break;
        if (tiff.u16(entry) != kOrientationTag) continue;
        // A short stands in the first two bytes of the value field.
        if (tiff.u16(entry + 2) != kShortType || tiff.u32(entry + 4) < 1) return kUpright;
        const std::uint16_t value = tiff.u16(entry + 8);
        return value >= 1 && value <= 8 ? value : kUpright;
    }
    return kUpright;
}

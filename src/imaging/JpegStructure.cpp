#include "imaging/JpegStructure.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kStartOfImage = 0xd8;
constexpr std::uint8_t kEndOfImage = 0xd9;
constexpr std::uint8_t kStartOfScan = 0xda;

bool isFrameHeader(std::uint8_t marker) {
    // SOF0..SOF15, except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool isProgressive(std::uint8_t frameMarker) {
    return frameMarker == 0xc2 || frameMarker == 0xc6 || frameMarker == 0xca ||
           frameMarker == 0xce;
}

// Markers without a length: TEM, the restarts and start of image.
bool isStandalone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xd0 && marker <= kStartOfImage);
}

std::uint64_t roundUp(std::uint64_t value, std::uint64_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

class Walker {
public:
    Walker(const std::uint8_t* data, std::size_t size, JpegStructure& structure)
        : m_data(data), m_size(size), m_structure(structure) {}

    Status walk();

private:
    Status readFrame(std::size_t at, std::size_t length, std::uint8_t marker);
    Status readScanHeader(std::size_t at, std::size_t length);
    // From `m_at`, inside scan data or between segments: the position of the next
    // marker's code byte, or m_size when the file ends first.
    std::size_t nextMarkerInData() const;

    const std::uint8_t* m_data;
    std::size_t m_size;
    JpegStructure& m_structure;
    std::size_t m_at = 2;
    bool m_haveFrame = false;
};

Status Walker::walk() {
    if (m_size < 2 || m_data[0] != 0xff || m_data[1] != kStartOfImage)
        return Status::failure("damaged JPEG data: no start-of-image marker");
    // Up to the first scan every marker segment must follow the previous one; after
    // it, the decoder looks for the next marker past the scan data.
    bool inScans = false;
    for (;;) {
        std::size_t code = 0;
        if (inScans) {
            code = nextMarkerInData();
            if (code >= m_size) return Status::success();  // ends without end-of-image
        } else {
            if (m_at + 2 > m_size) return Status::failure("the file is truncated");
            if (m_data[m_at] != 0xff)
                return Status::failure("damaged JPEG data: a marker was expected");
            code = m_at + 1;
            while (code < m_size && m_data[code] == 0xff) ++code;  // fill bytes
            if (code >= m_size) return Status::failure("the file is truncated");
            if (m_data[code] == 0x00)
                return Status::failure("damaged JPEG data: a marker was expected");
        }
        const std::uint8_t marker = m_data[code];
        m_at = code + 1;
        if (marker == kEndOfImage) {
            if (inScans) return Status::success();
            return Status::failure(m_haveFrame
                                       ? "damaged JPEG data: the picture has no image data"
                                       : "damaged JPEG data: no frame header before the image data");
        }
        if (isStandalone(marker)) continue;
        if (m_at + 2 > m_size) {
            if (inScans) return Status::success();
            return Status::failure("the file is truncated");
        }
        const std::size_t length = (std::size_t{m_data[m_at]} << 8) | m_data[m_at + 1];
        if (length < 2) return Status::failure("damaged JPEG data: a segment is too short");
        if (length > m_size - m_at) {
            if (inScans) return Status::success();
            return Status::failure("the file is truncated");
        }
        if (isFrameHeader(marker) && !inScans) {
            if (m_haveFrame) return Status::failure("damaged JPEG data: two frame headers");
            if (Status s = readFrame(m_at + 2, length - 2, marker); !s) return s;
        } else if (marker == kStartOfScan) {
            if (!m_haveFrame)
                return Status::failure("damaged JPEG data: no frame header before the image data");
            if (Status s = readScanHeader(m_at + 2, length - 2); !s) return s;
            inScans = true;
        }
        m_at += length;
    }
}

Status Walker::readFrame(std::size_t at, std::size_t length, std::uint8_t marker) {
    if (length < 6) return Status::failure("damaged JPEG data: short frame header");
    const std::uint8_t* frame = m_data + at;
    m_structure.height = (std::uint32_t{frame[1]} << 8) | frame[2];
    m_structure.width = (std::uint32_t{frame[3]} << 8) | frame[4];
    const unsigned count = frame[5];
    if (count == 0 || length < 6 + std::size_t{count} * 3)
        return Status::failure("damaged JPEG data: short frame header");
    m_structure.progressive = isProgressive(marker);
    m_structure.components.clear();
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t sampling = frame[6 + i * 3 + 1];
        JpegStructure::Component component;
        component.horizontal = std::clamp(sampling >> 4, 1, 4);
        component.vertical = std::clamp(sampling & 0x0f, 1, 4);
        m_structure.components.push_back(component);
    }
    m_haveFrame = true;
    return Status::success();
}

Status Walker::readScanHeader(std::size_t at, std::size_t length) {
    if (length < 1) return Status::failure("damaged JPEG data: short scan header");
    if (m_structure.scans == 0) m_structure.firstScanComponents = m_data[at];
    ++m_structure.scans;
    return Status::success();
}

std::size_t Walker::nextMarkerInData() const {
    std::size_t at = m_at;
    for (;;) {
        const void* found = std::memchr(m_data + at, 0xff, m_size - at);
        if (found == nullptr) return m_size;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - m_data) + 1;
        while (at < m_size && m_data[at] == 0xff) ++at;  // fill bytes
        if (at >= m_size) return m_size;
        const std::uint8_t code = m_data[at];
        // A stuffed zero is data; a restart marker belongs to the scan.
        if (code != 0x00 && (code < 0xd0 || code > 0xd7)) return at;
    }
}

}  // namespace

std::uint64_t JpegStructure::coefficientBytes() const {
    unsigned mostHorizontal = 1, mostVertical = 1;
    for (const Component& c : components) {
        mostHorizontal = std::max(mostHorizontal, c.horizontal);
        mostVertical = std::max(mostVertical, c.vertical);
    }
    std::uint64_t bytes = 0;
    for (const Component& c : components) {
        const std::uint64_t across =
            (std::uint64_t{width} * c.horizontal + mostHorizontal * 8 - 1) / (mostHorizontal * 8);
        const std::uint64_t down =
            (std::uint64_t{height} * c.vertical + mostVertical * 8 - 1) / (mostVertical * 8);
        bytes += roundUp(across, c.horizontal) * roundUp(down, c.vertical) * 64 * 2;
    }
    return bytes;
}

Status readJpegStructure(const std::uint8_t* data, std::size_t size, JpegStructure& structure) {
    structure = JpegStructure{};
    return Walker(data, size, structure).walk();
}

#include "imaging/JpegStructure.h"

#include "imaging/ExifOrientation.h"
#include "imaging/InputFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kStartOfImage = 0xd8;
constexpr std::uint8_t kEndOfImage = 0xd9;
constexpr std::uint8_t kStartOfScan = 0xda;
constexpr std::uint8_t kApplication1 = 0xe1;  // EXIF, and XMP

bool isFrameHeader(std::uint8_t marker) {
    // SOF0..SOF15, except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool isProgressive(std::uint8_t frameMarker) {
    return frameMarker == 0xc2 || frameMarker == 0xc6 || frameMarker == 0xca || frameMarker == 0xce;
}

// Markers without a length: TEM, the restarts and start of image.
bool isStandalone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xd0 && marker <= kStartOfImage);
}

std::uint64_t roundUp(std::uint64_t value, std::uint64_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// The bytes the walk reads: all in memory, or read from a file a window at a time.
class WalkBytes {
public:
    WalkBytes(const std::uint8_t* data, std::size_t size)
        : m_size(size), m_data(data), m_count(size) {}
    WalkBytes(InputFile& file, std::size_t windowBytes)
        : m_file(&file), m_size(file.size()), m_window(std::max<std::size_t>(windowBytes, 1)) {}

    std::uint64_t size() const { return m_size; }

    // Bytes [at, at + length), all before size(); null when they cannot be read, and
    // error() says why.
    const std::uint8_t* get(std::uint64_t at, std::size_t length) {
        if (at >= m_start && at - m_start + length <= m_count) return m_data + (at - m_start);
        if (m_file == nullptr) return nullptr;
        if (length > m_window.size()) m_window.resize(length);
        std::size_t got = 0;
        if (Status s = m_file->readSome(at, m_window.data(), m_window.size(), got); !s) {
            m_error = Status::failure(s.kind(), "the file could not be read");
            return nullptr;
        }
        m_data = m_window.data();
        m_start = at;
        m_count = got;
        if (got < length) {
            m_error = Status::failure(StatusKind::Truncated, "the file is truncated");  // it shrank
            return nullptr;
        }
        return m_data;
    }
    // The bytes from `at` (before size()) that are at hand, at least one: `count` of them.
    const std::uint8_t* from(std::uint64_t at, std::size_t& count) {
        if (get(at, 1) == nullptr) return nullptr;
        count = static_cast<std::size_t>(
            std::min<std::uint64_t>(m_count - (at - m_start), m_size - at));
        return m_data + (at - m_start);
    }
    const Status& error() const { return m_error; }

private:
    InputFile* m_file = nullptr;
    std::uint64_t m_size;
    const std::uint8_t* m_data = nullptr;
    std::uint64_t m_start = 0;  // the file offset of m_data[0]
    std::size_t m_count = 0;
    std::vector<std::uint8_t> m_window;
    Status m_error = Status::success();
};

class Walker {
public:
    Walker(WalkBytes& bytes, JpegStructure& structure)
        : m_bytes(bytes), m_size(bytes.size()), m_structure(structure) {}

    Status walk();

private:
    Status readFrame(std::uint64_t at, std::size_t length, std::uint8_t marker);
    Status readScanHeader(std::uint64_t at, std::size_t length);
    Status readExif(std::uint64_t at, std::size_t length);
    // From `m_at`, inside scan data or between segments: the position of the next
    // marker's code byte (past any bytes that are no marker, and in a scan past its
    // restart markers), or m_size when the file ends first.
    Status nextMarker(std::uint64_t& code, bool inScan);
    // The byte at `at`, before m_size.
    bool byteAt(std::uint64_t at, std::uint8_t& value) {
        const std::uint8_t* byte = m_bytes.get(at, 1);
        if (byte == nullptr) return false;
        value = *byte;
        return true;
    }
    // Past the fill bytes (0xff) from `at`: the first other byte's position, or
    // m_size; `value` is that byte.
    bool skipFill(std::uint64_t& at, std::uint8_t& value) {
        for (; at < m_size; ++at) {
            if (!byteAt(at, value)) return false;
            if (value != 0xff) break;
        }
        return true;
    }

    WalkBytes& m_bytes;
    std::uint64_t m_size;
    JpegStructure& m_structure;
    std::uint64_t m_at = 2;
    bool m_haveFrame = false;
    bool m_haveExif = false;
};

Status Walker::walk() {
    const std::uint8_t* start = m_size >= 2 ? m_bytes.get(0, 2) : nullptr;
    if (m_size >= 2 && start == nullptr) return m_bytes.error();
    if (start == nullptr || start[0] != 0xff || start[1] != kStartOfImage)
        return Status::failure(StatusKind::Damaged, "damaged JPEG data: no start-of-image marker");
    // Up to the first scan every marker segment must follow the previous one; after
    // it, the decoder looks for the next marker past the scan data.
    bool inScans = false;
    for (;;) {
        std::uint64_t code = 0;
        std::uint8_t marker = 0;
        // Bytes before a marker that belong to no segment are skipped, as the decoder
        // skips them with a warning: some cameras and editors leave such padding.
        if (Status s = nextMarker(code, inScans); !s) return s;
        if (code >= m_size) {
            if (inScans) return Status::success();  // ends without end-of-image
            // Bytes that are no marker up to the end are damage; none, a cut.
            std::uint64_t past = m_at;
            std::uint8_t value = 0;
            if (!skipFill(past, value)) return m_bytes.error();
            if (past < m_size)
                return Status::failure(StatusKind::Damaged,
                                       "damaged JPEG data: a marker was expected");
            return Status::failure(StatusKind::Truncated, "the file is truncated");
        }
        if (!byteAt(code, marker)) return m_bytes.error();
        m_at = code + 1;
        if (marker == kEndOfImage) {
            if (inScans) return Status::success();
            return Status::failure(
                StatusKind::Damaged,
                m_haveFrame ? "damaged JPEG data: the picture has no image data"
                            : "damaged JPEG data: no frame header before the image data");
        }
        if (isStandalone(marker)) continue;
        if (m_at + 2 > m_size) {
            if (inScans) return Status::success();
            return Status::failure(StatusKind::Truncated, "the file is truncated");
        }
        const std::uint8_t* lengthBytes = m_bytes.get(m_at, 2);
        if (lengthBytes == nullptr) return m_bytes.error();
        const std::size_t length = (std::size_t{lengthBytes[0]} << 8) | lengthBytes[1];
        if (length < 2)
            return Status::failure(StatusKind::Damaged,
                                   "damaged JPEG data: a segment is too short");
        if (length > m_size - m_at) {
            if (inScans) return Status::success();
            return Status::failure(StatusKind::Truncated, "the file is truncated");
        }
        if (isFrameHeader(marker) && !inScans) {
            if (m_haveFrame)
                return Status::failure(StatusKind::Damaged, "damaged JPEG data: two frame headers");
            if (Status s = readFrame(m_at + 2, length - 2, marker); !s) return s;
        } else if (marker == kStartOfScan) {
            if (!m_haveFrame)
                return Status::failure(StatusKind::Damaged,
                                       "damaged JPEG data: no frame header before the image data");
            if (Status s = readScanHeader(m_at + 2, length - 2); !s) return s;
            inScans = true;
        } else if (marker == kApplication1 && !inScans && !m_haveExif) {
            if (Status s = readExif(m_at + 2, length - 2); !s) return s;
        }
        m_at += length;
    }
}

Status Walker::readFrame(std::uint64_t at, std::size_t length, std::uint8_t marker) {
    if (length < 6)
        return Status::failure(StatusKind::Damaged, "damaged JPEG data: short frame header");
    const std::uint8_t* frame = m_bytes.get(at, length);
    if (frame == nullptr) return m_bytes.error();
    m_structure.height = (std::uint32_t{frame[1]} << 8) | frame[2];
    m_structure.width = (std::uint32_t{frame[3]} << 8) | frame[4];
    const unsigned count = frame[5];
    if (count == 0 || length < 6 + std::size_t{count} * 3)
        return Status::failure(StatusKind::Damaged, "damaged JPEG data: short frame header");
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

Status Walker::readScanHeader(std::uint64_t at, std::size_t length) {
    if (length < 1)
        return Status::failure(StatusKind::Damaged, "damaged JPEG data: short scan header");
    std::uint8_t components = 0;
    if (!byteAt(at, components)) return m_bytes.error();
    if (m_structure.scans == 0) m_structure.firstScanComponents = components;
    ++m_structure.scans;
    return Status::success();
}

Status Walker::readExif(std::uint64_t at, std::size_t length) {
    static constexpr std::uint8_t kExifName[] = {'E', 'x', 'i', 'f', 0, 0};
    if (length < sizeof kExifName) return Status::success();
    const std::uint8_t* segment = m_bytes.get(at, length);
    if (segment == nullptr) return m_bytes.error();
    if (std::memcmp(segment, kExifName, sizeof kExifName) != 0) return Status::success();  // XMP
    m_haveExif = true;
    m_structure.orientation = ExifOrientation::read(segment, length);
    return Status::success();
}

Status Walker::nextMarker(std::uint64_t& code, bool inScan) {
    std::uint64_t at = m_at;
    for (;;) {
        // The next 0xff, a stretch of data at a time.
        for (;;) {
            if (at >= m_size) {
                code = m_size;
                return Status::success();
            }
            std::size_t span = 0;
            const std::uint8_t* data = m_bytes.from(at, span);
            if (data == nullptr) return m_bytes.error();
            const void* found = std::memchr(data, 0xff, span);
            if (found != nullptr) {
                at += static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data) + 1;
                break;
            }
            at += span;
        }
        std::uint8_t value = 0;
        if (!skipFill(at, value)) return m_bytes.error();
        if (at >= m_size) {
            code = m_size;
            return Status::success();
        }
        // A stuffed zero is data; in a scan, a restart marker belongs to it.
        if (value != 0x00 && (!inScan || value < 0xd0 || value > 0xd7)) {
            code = at;
            return Status::success();
        }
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
    WalkBytes bytes(data, size);
    return Walker(bytes, structure).walk();
}

Status readJpegStructure(InputFile& file, JpegStructure& structure, std::size_t windowBytes) {
    structure = JpegStructure{};
    WalkBytes bytes(file, windowBytes);
    return Walker(bytes, structure).walk();
}

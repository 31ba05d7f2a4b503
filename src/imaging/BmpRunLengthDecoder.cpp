#include "imaging/BmpRunLengthDecoder.h"

#include <algorithm>
#include <new>

namespace {

enum Escape : int { kEndOfRow = 0, kEndOfBitmap = 1, kJump = 2 };

}  // namespace

BmpRunLengthDecoder::BmpRunLengthDecoder(InputFile& file, const BmpLayout& layout)
    : m_file(file), m_layout(layout) {}

int BmpRunLengthDecoder::next() {
    if (m_blockAt == m_blockUsed) {
        if (!m_readFailure.ok() || m_fileAt >= m_file.size()) return -1;
        std::size_t got = 0;
        m_readFailure = m_file.readSome(m_fileAt, m_block.data(), m_block.size(), got);
        if (!m_readFailure.ok() || got == 0) return -1;
        m_fileAt += got;
        m_blockUsed = got;
        m_blockAt = 0;
    }
    return m_block[m_blockAt++];
}

void BmpRunLengthDecoder::put(unsigned index) {
    if (m_x >= m_layout.width) return;
    if (m_rgba != nullptr) {
        const auto& colour = m_layout.colour(index);
        std::uint8_t* pixel =
            m_rgba + (m_layout.height - 1 - std::size_t{m_y}) * m_stride + std::size_t{m_x} * 4;
        std::copy(colour.begin(), colour.end(), pixel);
    }
    ++m_x;
}

// Every pixel has been reached: the cursor has left the top row, or stands at its
// right edge (a writer may end the last row without a mark).
bool BmpRunLengthDecoder::complete() const {
    return m_y >= m_layout.height || (m_y + 1 == m_layout.height && m_x >= m_layout.width);
}

Status BmpRunLengthDecoder::decode(std::uint8_t* rgba, std::size_t stride) {
    m_rgba = rgba;
    m_stride = stride;
    m_x = m_y = 0;
    m_fileAt = m_layout.pixelOffset;
    m_blockAt = m_blockUsed = 0;
    m_readFailure = Status::success();
    try {
        m_block.resize(kBlockBytes);
    } catch (const std::bad_alloc&) {
        return m_file.failure(StatusKind::OutOfMemory, "not enough memory to read the picture");
    }
    // Where the stream stops early: a read failure, a truncated file, or a picture
    // that was whole anyway.
    auto stopped = [this]() {
        if (!m_readFailure.ok()) return m_readFailure;
        if (complete()) return Status::success();
        return m_file.failure(
            StatusKind::Truncated,
            "the file is truncated: its run-length data ends before the end of the bitmap");
    };

    const bool nibbles = m_layout.bitsPerPixel == 4;
    while (m_y < m_layout.height) {
        const int count = next();
        const int value = next();
        if (value < 0) return stopped();
        if (count > 0) {
            // One index repeated or, in 4 bits, two that alternate.
            const auto pair = static_cast<unsigned>(value);
            const unsigned first = nibbles ? pair >> 4 : pair;
            const unsigned second = nibbles ? pair & 15 : pair;
            for (int i = 0; i < count && m_x < m_layout.width; ++i) put(i % 2 ? second : first);
            continue;
        }
        switch (value) {
            case kEndOfRow:
                m_x = 0;
                ++m_y;
                break;
            case kEndOfBitmap:
                return Status::success();
            case kJump: {
                const int right = next();
                const int up = next();
                if (up < 0) return stopped();
                // At most 255 up from a row below 2^20: no overflow.
                m_x = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(m_layout.width, std::uint64_t{m_x} + right));
                m_y += static_cast<std::uint32_t>(up);
                break;
            }
            default: {
                // `value` indices given one by one, their bytes padded to an even count.
                const int bytes = nibbles ? (value + 1) / 2 : value;
                for (int i = 0; i < bytes; ++i) {
                    const int byte = next();
                    if (byte < 0) return stopped();
                    if (!nibbles) {
                        put(static_cast<unsigned>(byte));
                        continue;
                    }
                    put(static_cast<unsigned>(byte) >> 4);
                    if (2 * i + 1 < value) put(static_cast<unsigned>(byte) & 15);
                }
                if (bytes % 2 == 1 && next() < 0) return stopped();
                break;
            }
        }
    }
    return Status::success();
}

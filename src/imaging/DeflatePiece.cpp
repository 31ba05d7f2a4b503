#include "imaging/DeflatePiece.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>

namespace {

// Level 2 with its medium working buffer: on filtered screenshots as small as level 3
// or smaller, at two to three times its speed.
constexpr std::uint32_t level = 2;
constexpr std::size_t levelBufferBytes = ISAL_DEF_LVL2_MEDIUM;
// The compressor counts in 32-bit units: large pieces go in and come out in steps.
constexpr std::size_t step = std::size_t{1} << 30;

}  // namespace

DeflatePiece::DeflatePiece() : m_levelBuffer(levelBufferBytes) {}

std::size_t DeflatePiece::compress(const std::uint8_t* data, std::size_t size, bool last,
                                   std::vector<std::uint8_t>& out) {
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = level;
    stream.level_buf = m_levelBuffer.data();
    stream.level_buf_size = static_cast<std::uint32_t>(m_levelBuffer.size());
    stream.gzip_flag = IGZIP_DEFLATE;
    // Room for incompressible data in stored blocks, as a first guess.
    const std::size_t guess = size + size / 64 + 64;
    if (out.size() < guess) out.resize(guess);
    std::size_t written = 0;
    std::size_t consumed = 0;
    for (;;) {
        const std::size_t inStep = std::min(size - consumed, step);
        const bool lastInput = consumed + inStep == size;
        stream.next_in = const_cast<std::uint8_t*>(data + consumed);
        stream.avail_in = static_cast<std::uint32_t>(inStep);
        stream.end_of_stream = lastInput && last;
        stream.flush = lastInput ? SYNC_FLUSH : NO_FLUSH;
        // Until this step's input is in and, for the last step, all output is out.
        do {
            if (out.size() - written < 64) out.resize(out.size() + out.size() / 2 + 64);
            const std::size_t outStep = std::min(out.size() - written, step);
            stream.next_out = out.data() + written;
            stream.avail_out = static_cast<std::uint32_t>(outStep);
            if (isal_deflate(&stream) != COMP_OK) return 0;
            written += outStep - stream.avail_out;
        } while (stream.avail_in > 0 || stream.avail_out == 0);
        consumed += inStep;
        if (lastInput) break;
    }
    if (last && stream.internal_state.state != ZSTATE_END) return 0;
    return written;
}

#include "imaging/StrongDeflatePiece.h"

#include "imaging/DeflateBlockWalk.h"

#include <libdeflate.h>

#include <new>

namespace {

// Level 6: on filtered screenshots a fifth smaller than the fast compressor's level 2;
// each level above costs half as much time again for 1 to 2 % less.
constexpr int level = 6;
// An empty stored block after the header bits: length 0 and its complement.
constexpr std::uint8_t emptyStoredLength[4] = {0x00, 0x00, 0xff, 0xff};

}  // namespace

StrongDeflatePiece::StrongDeflatePiece() : m_compressor(libdeflate_alloc_compressor(level)) {
    if (!m_compressor) throw std::bad_alloc();
}

StrongDeflatePiece::~StrongDeflatePiece() { libdeflate_free_compressor(m_compressor); }

std::size_t StrongDeflatePiece::compress(const std::uint8_t* data, std::size_t size, bool last,
                                         std::vector<std::uint8_t>& out) {
    const std::size_t bound = libdeflate_deflate_compress_bound(m_compressor, size) + 8;
    if (out.size() < bound) out.resize(bound);
    const std::size_t written =
        libdeflate_deflate_compress(m_compressor, data, size, out.data(), bound);
    if (written == 0 || last) return written;
    DeflateFinalBlock final;
    if (!findFinalDeflateBlock(out.data(), written, final)) return 0;
    // The final block becomes an ordinary one...
    out[final.headerBit / 8] &= static_cast<std::uint8_t>(~(1u << (final.headerBit % 8)));
    // ...followed by an empty stored block: three zero header bits right after the
    // end-of-block code, zeros up to the next byte, then its length.
    if (final.endBit % 8 != 0)
        out[final.endBit / 8] &= static_cast<std::uint8_t>((1u << (final.endBit % 8)) - 1);
    std::size_t end = static_cast<std::size_t>((final.endBit + 3 + 7) / 8);
    if (end > written) out[end - 1] = 0;  // the header bits spill into a new byte
    for (std::uint8_t byte : emptyStoredLength) out[end++] = byte;
    return end;
}

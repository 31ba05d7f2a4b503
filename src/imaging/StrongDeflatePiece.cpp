#include "imaging/StrongDeflatePiece.h"

#include "imaging/DeflateBlockWalk.h"

#include <libdeflate.h>

#include <algorithm>
#include <new>

namespace {

// On the rows of eight real screenshots of 1920 x 1080 joined side by side (66 MB),
// filtered with the smallest sums, in segments of 256 KiB, against the fast
// compressor's 5.10 MB: level 6 4.25 MB, 8 4.12 at five times level 6's time, 10 3.83
// at sixteen times, 12 3.76 at forty times; rows filtered by the fewest pairs take off
// another 1.5 % at level 10. Level 6 keeps a join of screenshots about as quick as
// libvips and well ahead of ImageMagick, with output smaller than both; level 10 would
// make it a tenth smaller again at nine times libvips' time.
constexpr std::uint64_t strongUpTo = std::uint64_t{256} << 20;
// Data is compressed in parts of about this size (see compress()).
constexpr std::size_t partBytes = std::size_t{128} << 10;
// An empty stored block after the header bits: length 0 and its complement.
constexpr std::uint8_t emptyStoredLength[4] = {0x00, 0x00, 0xff, 0xff};

}  // namespace

int StrongDeflatePiece::levelFor(std::uint64_t pixels) {
    if (pixels <= strongUpTo) return 6;
    return 0;
}

StrongDeflatePiece::StrongDeflatePiece(int level)
    : m_compressor(libdeflate_alloc_compressor(level)) {
    if (!m_compressor) throw std::bad_alloc();
}

StrongDeflatePiece::~StrongDeflatePiece() { libdeflate_free_compressor(m_compressor); }

std::size_t StrongDeflatePiece::compress(const std::uint8_t* data, std::size_t size, bool last,
                                         std::vector<std::uint8_t>& out) {
    // The compressor's working memory grows with what it is given at once (at level
    // 10 by 5.7 MB for 256 KiB, 3.2 MB for 128 KiB): larger data goes in equal parts
    // of about 128 KiB, each compressed on its own, which costs well under 1 % in size.
    const std::size_t parts = std::max<std::size_t>(1, (size + partBytes - 1) / partBytes);
    const std::size_t bound = libdeflate_deflate_compress_bound(m_compressor, size) +
                              parts * (libdeflate_deflate_compress_bound(m_compressor, 0) + 8);
    if (out.size() < bound) out.resize(bound);
    std::size_t written = 0;
    std::size_t done = 0;
    for (std::size_t part = 0; part < parts; ++part) {
        const std::size_t now = (size - done) / (parts - part);
        const std::size_t made = compressPart(data + done, now, last && part + 1 == parts,
                                              out.data() + written, out.size() - written);
        if (made == 0) return 0;
        written += made;
        done += now;
    }
    return written;
}

std::size_t StrongDeflatePiece::compressPart(const std::uint8_t* data, std::size_t size, bool last,
                                             std::uint8_t* out, std::size_t room) {
    const std::size_t written = libdeflate_deflate_compress(m_compressor, data, size, out, room);
    if (written == 0 || last) return written;
    DeflateFinalBlock final;
    if (!findFinalDeflateBlock(out, written, final)) return 0;
    // The final block becomes an ordinary one...
    out[final.headerBit / 8] &= static_cast<std::uint8_t>(~(1u << (final.headerBit % 8)));
    // ...followed by an empty stored block: three zero header bits right after the
    // end-of-block code, zeros up to the next byte, then its length.
    if (final.endBit % 8 != 0)
        out[final.endBit / 8] &= static_cast<std::uint8_t>((1u << (final.endBit % 8)) - 1);
    std::size_t end = static_cast<std::size_t>((final.endBit + 3 + 7) / 8);
    if (end > written) out[end - 1] = 0;  // the header bits spill into a new byte
    if (end + sizeof emptyStoredLength > room) return 0;
    for (std::uint8_t byte : emptyStoredLength) out[end++] = byte;
    return end;
}

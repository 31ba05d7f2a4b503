#include "imaging/DeflateSplice.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int maxCodeBits = 15;

// Reads bits least significant first, as deflate packs them, through a 64-bit buffer
// that is refilled a word at a time. Reading past the end gives zeros and is caught
// by comparing the position with the size afterwards.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // At least 56 bits are in the buffer afterwards.
    void refill() {
        if (m_next + 8 <= m_size) {
            std::uint64_t word;
            std::memcpy(&word, m_data + m_next, 8);  // little-endian hosts only, checked below
            m_buffer |= word << m_count;
            m_next += (63 - m_count) >> 3;
            m_count |= 56;
            return;
        }
        while (m_count <= 56) {
            const std::uint64_t byte = m_next < m_size ? m_data[m_next] : 0;
            m_buffer |= byte << m_count;
            ++m_next;
            m_count += 8;
        }
    }
    // Up to 32 bits; needs them in the buffer (after refill(), up to 56 in all).
    std::uint32_t peekBuffered(int count) const {
        return static_cast<std::uint32_t>(m_buffer & ((std::uint64_t{1} << count) - 1));
    }
    void drop(unsigned count) {
        m_buffer >>= count;
        m_count -= count;
    }
    std::uint32_t take(int count) {
        refill();
        const std::uint32_t value = peekBuffered(count);
        drop(static_cast<unsigned>(count));
        return value;
    }
    void skipBytes(std::uint64_t count) {
        const std::uint64_t byte = position() / 8 + count;  // from a byte boundary
        m_buffer = 0;
        m_count = 0;
        m_next = static_cast<std::size_t>(std::min<std::uint64_t>(byte, std::uint64_t{m_size} + 1));
    }
    void alignToByte() { drop(m_count & 7); }
    std::uint64_t position() const { return std::uint64_t{m_next} * 8 - m_count; }
    bool overrun() const { return position() > std::uint64_t{m_size} * 8; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;  // the next byte to load into the buffer
    std::uint64_t m_buffer = 0;
    unsigned m_count = 0;  // bits in the buffer
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the bit reader loads words little-endian");

// What a code stands for, as far as walking needs to know.
enum class Kind : std::uint8_t { None, Literal, Length, End };

// Extra bits that follow each length symbol (257..285) and each distance symbol.
constexpr std::uint8_t lengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t distanceExtraBits[30] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A canonical Huffman code as a lookup table indexed by the next `bits` input bits.
// Each entry holds the symbol, its kind, and how many bits to skip past it: the code
// and the extra bits that follow it, so walking a symbol takes one lookup.
class HuffmanTable {
public:
    struct Entry {
        std::uint16_t symbol = 0;
        Kind kind = Kind::None;  // None where no code matches
        std::uint8_t skip = 0;
    };

    // `kindOf` and `extraBits` say what each symbol is and how many bits follow it.
    template <typename KindOf, typename ExtraBits>
    bool build(const std::uint8_t* lengths, int count, KindOf kindOf, ExtraBits extraBits) {
        std::array<int, maxCodeBits + 1> perLength{};
        m_bits = 0;
        for (int s = 0; s < count; ++s) {
            ++perLength[lengths[s]];
            if (lengths[s] > m_bits) m_bits = lengths[s];
        }
        perLength[0] = 0;
        if (m_bits == 0) m_bits = 1;  // a tree with no codes: every lookup fails
        // Oversubscribed codes are not deflate; incomplete ones fail only when used.
        int available = 1;
        for (int length = 1; length <= maxCodeBits; ++length) {
            available = available * 2 - perLength[length];
            if (available < 0) return false;
        }
        std::array<int, maxCodeBits + 2> next{};
        for (int length = 1; length <= maxCodeBits; ++length)
            next[length + 1] = (next[length] + perLength[length]) << 1;
        m_entries.assign(std::size_t{1} << m_bits, Entry{});
        for (int s = 0; s < count; ++s) {
            const int length = lengths[s];
            if (length == 0) continue;
            const int code = next[length]++;
            int reversed = 0;
            for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
            const Entry entry = {static_cast<std::uint16_t>(s), kindOf(s),
                                 static_cast<std::uint8_t>(length + extraBits(s))};
            for (std::size_t at = static_cast<std::size_t>(reversed); at < m_entries.size();
                 at += std::size_t{1} << length)
                m_entries[at] = entry;
        }
        return true;
    }

    bool build(const std::uint8_t* lengths, int count) {
        return build(
            lengths, count, [](int) { return Kind::Literal; }, [](int) { return 0; });
    }

    bool buildLiterals(const std::uint8_t* lengths, int count) {
        const auto kindOf = [](int s) {
            return s < 256    ? Kind::Literal
                   : s == 256 ? Kind::End
                   : s <= 285 ? Kind::Length
                              : Kind::None;
        };
        const auto extraBits = [](int s) {
            return s > 256 && s <= 285 ? lengthExtraBits[s - 257] : 0;
        };
        return build(lengths, count, kindOf, extraBits);
    }

    bool buildDistances(const std::uint8_t* lengths, int count) {
        const auto kindOf = [](int s) { return s < 30 ? Kind::Length : Kind::None; };
        const auto extraBits = [](int s) { return s < 30 ? distanceExtraBits[s] : 0; };
        return build(lengths, count, kindOf, extraBits);
    }

    // Looks up the next symbol and moves past it and its extra bits; needs a buffer
    // refilled since at most 28 bits were taken.
    Entry nextBuffered(BitReader& in) const {
        const Entry entry = m_entries[in.peekBuffered(m_bits)];
        in.drop(entry.skip);
        return entry;
    }
    Entry next(BitReader& in) const {
        in.refill();
        return nextBuffered(in);
    }

private:
    int m_bits = 1;
    std::vector<Entry> m_entries;
};

bool readDynamicTables(BitReader& in, HuffmanTable& literals, HuffmanTable& distances) {
    static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
    const int literalCount = static_cast<int>(in.take(5)) + 257;
    const int distanceCount = static_cast<int>(in.take(5)) + 1;
    const int lengthCodeCount = static_cast<int>(in.take(4)) + 4;
    if (literalCount > 286 || distanceCount > 30) return false;
    std::uint8_t codeLengthLengths[19] = {};
    for (int i = 0; i < lengthCodeCount; ++i)
        codeLengthLengths[order[i]] = static_cast<std::uint8_t>(in.take(3));
    HuffmanTable codeLengths;
    if (!codeLengths.build(codeLengthLengths, 19)) return false;
    std::uint8_t lengths[286 + 30] = {};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        const HuffmanTable::Entry entry = codeLengths.next(in);
        if (entry.kind == Kind::None || in.overrun()) return false;
        if (entry.symbol < 16) {
            lengths[i++] = static_cast<std::uint8_t>(entry.symbol);
            continue;
        }
        int repeat = 0;
        std::uint8_t value = 0;
        if (entry.symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + static_cast<int>(in.take(2));
        } else if (entry.symbol == 17) {
            repeat = 3 + static_cast<int>(in.take(3));
        } else {
            repeat = 11 + static_cast<int>(in.take(7));
        }
        if (i + repeat > total) return false;
        while (repeat-- > 0) lengths[i++] = value;
    }
    if (lengths[256] == 0) return false;  // a block must be able to end
    return literals.buildLiterals(lengths, literalCount) &&
           distances.buildDistances(lengths + literalCount, distanceCount);
}

void fixedTables(HuffmanTable& literals, HuffmanTable& distances) {
    std::uint8_t lengths[288];
    for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    literals.buildLiterals(lengths, 288);
    std::uint8_t distanceLengths[32];
    std::memset(distanceLengths, 5, sizeof distanceLengths);
    distances.buildDistances(distanceLengths, 32);
}

// Walks the symbols of one Huffman-coded block up to its end-of-block code.
bool skipCodedBlock(BitReader& in, const HuffmanTable& literals, const HuffmanTable& distances) {
    // Past the end the reader gives zeros, which could decode as symbols forever.
    // One refill holds a length with its extra bits (20) and a distance with its (28).
    while (!in.overrun()) {
        in.refill();
        const HuffmanTable::Entry entry = literals.nextBuffered(in);
        if (entry.kind == Kind::Literal) continue;
        if (entry.kind == Kind::Length) {
            if (distances.nextBuffered(in).kind == Kind::None) return false;
            continue;
        }
        return entry.kind == Kind::End && !in.overrun();
    }
    return false;
}

}  // namespace

bool DeflateSplice::walk(const std::uint8_t* data, std::size_t size, Blocks& blocks) {
    BitReader in(data, size);
    HuffmanTable literals;
    HuffmanTable distances;
    for (;;) {
        const std::uint64_t header = in.position();
        const bool final = in.take(1) != 0;
        const std::uint32_t type = in.take(2);
        if (type == 0) {
            in.alignToByte();
            const std::uint32_t length = in.take(16);
            const std::uint32_t check = in.take(16);
            if ((length ^ 0xffffu) != check) return false;
            in.skipBytes(length);
        } else if (type == 1) {
            fixedTables(literals, distances);
            if (!skipCodedBlock(in, literals, distances)) return false;
        } else if (type == 2) {
            if (!readDynamicTables(in, literals, distances)) return false;
            if (!skipCodedBlock(in, literals, distances)) return false;
        } else {
            return false;
        }
        if (in.overrun()) return false;
        if (final) {
            blocks.finalBlockBit = header;
            blocks.endBit = in.position();
            return true;
        }
    }
}

bool DeflateSplice::spliceable(std::vector<std::uint8_t>& stream) {
    Blocks blocks;
    if (!walk(stream.data(), stream.size(), blocks)) return false;
    stream[blocks.finalBlockBit >> 3] &=
        static_cast<std::uint8_t>(~(1u << (blocks.finalBlockBit & 7)));
    stream.resize(static_cast<std::size_t>((blocks.endBit + 7) >> 3));
    const unsigned used = static_cast<unsigned>(blocks.endBit & 7);
    if (used != 0) stream.back() &= static_cast<std::uint8_t>((1u << used) - 1);  // padding is zero
    // An empty stored block: three zero header bits, zeros to the byte boundary,
    // then length 0 and its complement.
    if (used == 0 || used > 5) stream.push_back(0);
    for (std::uint8_t byte : {0x00, 0x00, 0xff, 0xff}) stream.push_back(byte);
    return true;
}

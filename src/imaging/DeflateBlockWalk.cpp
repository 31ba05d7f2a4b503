/*
 * Finds where the last block of a complete raw deflate stream begins and ends without inflating
 * anything. BitReader hands out bits lowest first; HuffmanTable turns code lengths into a lookup
 * table indexed by peeked bits; fixedTables and dynamicTables fill the literal and distance tables
 * for each block; skipCodes steps over a block's codes. findFinalDeflateBlock loops over block
 * headers, reusing the two tables for every coded block, and stops at the final block. It returns
 * false on any damaged code, overrun or trailing byte.
 */
#include "imaging/DeflateBlockWalk.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// Reads bits lowest first, as deflate packs them. Reading past the end gives zero
// bits and marks the reader overrun.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint32_t peek(unsigned count) const {
        std::uint64_t bits = 0;
        const std::size_t byte = static_cast<std::size_t>(m_bit >> 3);
        if (byte + 8 <= m_size) {
            std::memcpy(&bits, m_data + byte, 8);
        } else {
            // Near the end only the bytes that exist are loaded, so bits past the data read as
            // zero.
            for (std::size_t i = 0; byte + i < m_size && i < 8; ++i)
                bits |= std::uint64_t{m_data[byte + i]} << (8 * i);
        }
        bits >>= (m_bit & 7);
        return static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << count) - 1));
    }
    void skip(unsigned count) { m_bit += count; }
    std::uint32_t take(unsigned count) {
        const std::uint32_t bits = peek(count);
        skip(count);
        return bits;
    }
    void alignToByte() { m_bit = (m_bit + 7) & ~std::uint64_t{7}; }
    std::uint64_t position() const { return m_bit; }
    // Being exactly at the end is not an overrun; skip() is never bounded, so callers check this
    // after each step.
    bool overrun() const { return m_bit > std::uint64_t{m_size} * 8; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::uint64_t m_bit = 0;
};

constexpr unsigned longestCode = 15;

// A canonical Huffman code as a table indexed by the next `bits` bits of the stream.
class HuffmanTable {
public:
    // False when the lengths are over-subscribed.
    bool build(const std::uint8_t* lengths, std::size_t count) {
        // Every length here is at most 15: 3-bit code-length lengths, symbols below 16, or fixed
        // lengths of 7 to 9.
        std::array<std::uint32_t, longestCode + 1> perLength{};
        m_bits = 0;
        for (std::size_t i = 0; i < count; ++i) {
            ++perLength[lengths[i]];
            if (lengths[i] > m_bits) m_bits = lengths[i];
        }
        // A single zero entry with peek(0) returning index 0 makes decode() give -1.
        if (m_bits == 0) {  // no code at all: every lookup fails
            m_entries.assign(1, 0);
            return true;
        }
        perLength[0] = 0;
        std::array<std::uint32_t, longestCode + 2> next{};
        std::uint32_t code = 0;
        for (unsigned length = 1; length <= longestCode; ++length) {
            // Canonical first code of each length; for example, three codes of length 1 give
            // values 0, 1 and 2, and 2 fails the check below as over-subscribed.
            code = (code + perLength[length - 1]) << 1;
            next[length] = code;
        }
        // Entries: symbol in the low 16 bits, code length above; 0 marks no code.
        m_entries.assign(std::size_t{1} << m_bits, 0);
        for (std::size_t symbol = 0; symbol < count; ++symbol) {
            const unsigned length = lengths[symbol];
            if (length == 0) continue;
            const std::uint32_t value = next[length]++;
            if (value >= (1u << length)) return false;  // over-subscribed
            // Deflate stores codes highest bit first while the reader yields lowest first, so the
            // table index is the reversed code: code 01 of length 2 becomes 2, and with m_bits 3
            // it fills entries 2 and 6.
            std::uint32_t reversed = 0;
            for (unsigned i = 0; i < length; ++i)
                reversed |= ((value >> i) & 1u) << (length - 1 - i);
            // The length is at least 1, so a real entry is never 0.
            const std::uint32_t entry = (length << 16) | static_cast<std::uint32_t>(symbol);
            for (std::uint32_t fill = reversed; fill < m_entries.size(); fill += 1u << length)
                m_entries[fill] = entry;
        }
        return true;
    }

    // The next symbol, or -1 for bits that are no code.
    int decode(BitReader& bits) const {
        // Peeks the full table width even near the end, where zero bits stand in; callers then
        // check overrun().
        const std::uint32_t entry = m_entries[bits.peek(m_bits)];
        if (entry == 0) return -1;
        bits.skip(entry >> 16);
        return static_cast<int>(entry & 0xffffu);
    }

private:
    unsigned m_bits = 0;
    std::vector<std::uint32_t> m_entries;
};

// Extra bits after length symbols 257 to 285 and after distance symbols 0 to 29.
constexpr std::uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool fixedTables(HuffmanTable& literals, HuffmanTable& distances) {
    std::uint8_t lengths[288];
    std::memset(lengths, 8, 144);
    std::memset(lengths + 144, 9, 112);
    // Symbols 286 and 287 get codes as the fixed code requires, but skipCodes refuses them.
    std::memset(lengths + 256, 7, 24);
    std::memset(lengths + 280, 8, 8);
    std::uint8_t distanceLengths[30];
    std::memset(distanceLengths, 5, sizeof distanceLengths);
    return literals.build(lengths, 288) && distances.build(distanceLengths, 30);
}

bool dynamicTables(BitReader& bits, HuffmanTable& literals, HuffmanTable& distances) {
    // The counts come first: literal/length codes, distance codes, then code-length codes.
    const unsigned literalCount = bits.take(5) + 257;
    const unsigned distanceCount = bits.take(5) + 1;
    const unsigned lengthCodeCount = bits.take(4) + 4;
    if (literalCount > 286 || distanceCount > 30) return false;
    // Code-length code lengths arrive in this order, so the ones most often zero may be left out.
    static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
    std::uint8_t codeLengths[19] = {};
    for (unsigned i = 0; i < lengthCodeCount; ++i)
        codeLengths[order[i]] = static_cast<std::uint8_t>(bits.take(3));
    HuffmanTable lengthCode;
    if (!lengthCode.build(codeLengths, 19)) return false;
    std::uint8_t lengths[286 + 30] = {};
    const unsigned total = literalCount + distanceCount;
    for (unsigned i = 0; i < total;) {
        const int symbol = lengthCode.decode(bits);
        if (symbol < 0 || bits.overrun()) return false;
        if (symbol < 16) {
            lengths[i++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        unsigned repeat = 0;
        std::uint8_t value = 0;
        // Symbol 16 repeats the previous length 3 to 6 times; 17 gives 3 to 10 zeros and 18 gives
        // 11 to 138.
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + bits.take(2);
        } else if (symbol == 17) {
            repeat = 3 + bits.take(3);
        } else {
            repeat = 11 + bits.take(7);
        }
        // A run may cross from literal lengths into distance lengths, since both form one
        // sequence.
        if (i + repeat > total) return false;
        std::memset(lengths + i, value, repeat);
        i += repeat;
    }
    // Index 256 is always among the literal lengths, since literalCount is at least 257.
    if (lengths[256] == 0) return false;  // no end-of-block code
    return literals.build(lengths, literalCount) &&
           distances.build(lengths + literalCount, distanceCount);
}

// Steps over one block's codes up to and past its end-of-block code.
bool skipCodes(BitReader& bits, const HuffmanTable& literals, const HuffmanTable& distances) {
    for (;;) {
        const int symbol = literals.decode(bits);
        if (symbol < 0 || bits.overrun()) return false;
        if (symbol < 256) continue;
        if (symbol == 256) return true;
        if (symbol > 285) return false;
        // Extra bits are only skipped, not read, because only bit positions matter here.
        bits.skip(lengthExtra[symbol - 257]);
        const int distance = distances.decode(bits);
        if (distance < 0 || distance >= 30) return false;
        bits.skip(distanceExtra[distance]);
    }
}

}  // namespace

bool findFinalDeflateBlock(const std::uint8_t* data, std::size_t size, DeflateFinalBlock& found) {
    BitReader bits(data, size);
    HuffmanTable literals;
    HuffmanTable distances;
    for (;;) {
        // The final flag's position is kept so the caller can find this block's header.
        const std::uint64_t header = bits.position();
        const bool final = bits.take(1) != 0;
        const std::uint32_t type = bits.take(2);
        if (type == 0) {
            bits.alignToByte();
            const std::uint32_t length = bits.take(16);
            const std::uint32_t check = bits.take(16);
            // A stored block holds LEN and its one's complement NLEN.
            if ((length ^ 0xffffu) != check) return false;
            bits.skip(length * 8);
        } else if (type == 1) {
            if (!fixedTables(literals, distances) || !skipCodes(bits, literals, distances))
                return false;
        } else if (type == 2) {
            if (!dynamicTables(bits, literals, distances) || !skipCodes(bits, literals, distances))
                return false;
        } else {
            return false;
        }
        // Any block that runs past the data makes the stream damaged.
        if (bits.overrun()) return false;
        if (final) {
            // Nothing but the padding of the last byte may follow.
            if ((bits.position() + 7) / 8 != size) return false;
            found = {header, bits.position()};
            return true;
        }
    }
}

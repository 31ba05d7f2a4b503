#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Chooses and applies a PNG filter to one row of 8-bit RGBA pixels, by one of two
// rules. SmallestSum tries all five filters and keeps the one whose output has the
// smallest sum of absolute values (bytes read as signed): the usual heuristic, which
// suits flat screenshot areas (mostly zeros after Sub or Up) as well as gradients and
// photos (Paeth, Average); the costs of all five are summed in one pass over the row,
// 16 bytes at a time. FewestPairs keeps the filter whose output holds the fewest
// different pairs of neighbouring bytes: a few pairs over and over is what a
// compressor with a strong match search turns into the fewest bits, so on screenshots
// it makes that compressor's output a few per cent smaller, at several times the
// cost of the sums. One object per thread.
class PngEncoderRowFilter {
public:
    enum class Choice { SmallestSum, FewestPairs };

    explicit PngEncoderRowFilter(std::size_t rowBytes);

    // Writes the filter type byte followed by rowBytes filtered bytes to `out`.
    // `previous` is the unfiltered row above, or nullptr for the first row.
    void filter(const std::uint8_t* row, const std::uint8_t* previous, std::uint8_t* out,
                Choice choice = Choice::SmallestSum);
    // The same for a row whose row above is not at hand (it belongs to rows encoded
    // elsewhere): only None and Sub, which never look above, are tried.
    void filterWithoutAbove(const std::uint8_t* row, std::uint8_t* out,
                            Choice choice = Choice::SmallestSum);

    // Given a row as filter() wrote it with the smallest sum (type byte and bytes), the
    // same as filter() with FewestPairs would write, without choosing the sum again.
    void refineByPairs(const std::uint8_t* row, const std::uint8_t* previous,
                       std::uint8_t* filtered);
    void refineByPairsWithoutAbove(const std::uint8_t* row, std::uint8_t* filtered);

    // Writes the type byte and the row filtered by `type` (0 None .. 4 Paeth), chosen by
    // the caller; `previous` as for filter().
    void filterAs(int type, const std::uint8_t* row, const std::uint8_t* previous,
                  std::uint8_t* out) const;

    std::size_t rowBytes() const { return m_rowBytes; }

private:
    void apply(const std::uint8_t* row, const std::uint8_t* up, int lastType, Choice choice,
               std::uint8_t* out);
    void applyType(int type, const std::uint8_t* row, const std::uint8_t* up,
                   std::uint8_t* to) const;
    void refine(const std::uint8_t* row, const std::uint8_t* up, int lastType, std::uint8_t* out);
    // How many different pairs of neighbouring bytes `bytes` holds, counted up to `limit`.
    std::size_t pairCount(const std::uint8_t* bytes, std::size_t limit);

    std::size_t m_rowBytes;
    std::vector<std::uint8_t> m_zeros;
    std::vector<std::uint8_t> m_candidate;  // a filter's output being counted
    std::vector<std::uint16_t> m_pairSeen;  // per pair, the count that last saw it
    std::uint16_t m_pairCounting = 0;
};

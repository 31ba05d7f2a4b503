#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Chooses and applies a PNG filter to one row of 8-bit RGBA pixels. All five filters
// are tried and the one whose output has the smallest sum of absolute values (bytes
// read as signed) is kept: the usual heuristic, which suits flat screenshot areas
// (mostly zeros after Sub or Up) as well as gradients and photos (Paeth, Average).
// The costs of all five are summed in one pass over the row, 16 bytes at a time.
class PngEncoderRowFilter {
public:
    explicit PngEncoderRowFilter(std::size_t rowBytes);

    // Writes the filter type byte followed by rowBytes filtered bytes to `out`.
    // `previous` is the unfiltered row above, or nullptr for the first row.
    void filter(const std::uint8_t* row, const std::uint8_t* previous, std::uint8_t* out) const;
    // The same for a row whose row above is not at hand (it belongs to rows encoded
    // elsewhere): only None and Sub, which never look above, are tried.
    void filterWithoutAbove(const std::uint8_t* row, std::uint8_t* out) const;

    std::size_t rowBytes() const { return m_rowBytes; }

private:
    void apply(const std::uint8_t* row, const std::uint8_t* up, int lastType,
               std::uint8_t* out) const;

    std::size_t m_rowBytes;
    std::vector<std::uint8_t> m_zeros;
};

#pragma once

#include "imaging/InputFile.h"
#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture decoded at once into 8-bit RGBA, for formats that cannot be decoded a
// few rows at a time; its rows are then handed out like a streamed picture's.
class WholePicture {
public:
    // The caller has checked width * height against the limits.
    Status allocate(const InputFile& file, std::uint32_t width, std::uint32_t height);
    bool isEmpty() const { return m_pixels.empty(); }
    std::uint8_t* data() { return m_pixels.data(); }
    const std::uint8_t* data() const { return m_pixels.data(); }
    std::size_t stride() const { return m_stride; }
    std::size_t byteCount() const { return m_pixels.size(); }

    void copyRows(std::uint32_t firstRow, std::uint8_t* rgba, std::size_t stride,
                  std::uint32_t rowCount) const;
    void release();

private:
    std::vector<std::uint8_t> m_pixels;
    std::size_t m_stride = 0;
};

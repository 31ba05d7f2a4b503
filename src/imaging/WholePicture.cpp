/*
 * Keeps a decoded picture as one zero-filled vector of unpadded RGBA rows, four bytes a pixel, and
 * copies rows out of it; release frees its memory.
 */
#include "imaging/WholePicture.h"

#include <cstring>
#include <new>

Status WholePicture::allocate(const InputFile& file, std::uint32_t width, std::uint32_t height) {
    m_stride = std::size_t{width} * 4;
    try {
        m_pixels.assign(m_stride * height, 0);
    } catch (const std::bad_alloc&) {
        return file.failure(StatusKind::OutOfMemory, "not enough memory to decode the picture");
    }
    return Status::success();
}

void WholePicture::copyRows(std::uint32_t firstRow, std::uint8_t* rgba, std::size_t stride,
                            std::uint32_t rowCount) const {
    for (std::uint32_t r = 0; r < rowCount; ++r)
        std::memcpy(rgba + r * stride, m_pixels.data() + (firstRow + std::size_t{r}) * m_stride,
                    m_stride);
}

// Swapping with an empty vector hands the memory back, which clear() would not; isEmpty() is true
// afterwards.
void WholePicture::release() { std::vector<std::uint8_t>().swap(m_pixels); }

/*
 * Serves rows of a picture that can only be decoded in one go: the first request fills m_whole
 * through decodeWhole, rows are copied out of it, and it is released once the last row is out.
 */
#include "imaging/WholePictureReader.h"

#include <utility>

Status WholePictureReader::decodeRows(std::uint8_t* rgba, std::size_t stride,
                                      std::uint32_t rowCount) {
    if (m_whole.isEmpty())
        if (Status s = decodeWhole(); !s) return s;
    m_whole.copyRows(m_nextRow, rgba, stride, rowCount);
    // Once this band reaches the picture's height, the decoded copy is no longer needed and is
    // freed.
    if (m_nextRow + rowCount == m_info.height) m_whole.release();
    return Status::success();
}

Status WholePictureReader::decodeAllRows(WholePicture& pixels) {
    if (Status s = decodeWhole(); !s) return s;
    std::swap(pixels, m_whole);
    m_whole.release();
    return Status::success();
}

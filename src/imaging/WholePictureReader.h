#pragma once

#include "imaging/PictureReader.h"
#include "imaging/WholePicture.h"

// A reader for a format that is decoded whole: the first request for rows decodes
// the picture into m_whole, later ones copy from it, and the memory is given back
// once the last row has been handed out.
class WholePictureReader : public PictureReader {
protected:
    using PictureReader::PictureReader;

    // Decodes the picture into m_whole.
    virtual Status decodeWhole() = 0;
    Status decodeRows(std::uint8_t* rgba, std::size_t stride, std::uint32_t rowCount) override;
    // A turned picture takes over m_whole: it is not held twice.
    Status decodeAllRows(WholePicture& pixels) override;

    WholePicture m_whole;
};

// The bitmap reader fed whole files.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzPicture(data, size, PictureFormat::Bmp);
}

#include "PictureFuzz.h"

#include "FuzzCheck.h"
#include "ScratchFile.h"

#include "imaging/PictureReader.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pictures up to this many pixels are decoded; a larger one has its header read and
// checked only. The readers' limits keep a claimed size from taking more memory than
// they allow, and the hostile-file tests show that; decoding pictures of hundreds of
// megapixels under the sanitizers would only make the fuzzer slow.
constexpr std::uint64_t kMostDecodedPixels = std::uint64_t{1} << 22;

void expectCleanRefusal(const Status& status, const std::string& path) {
    const std::string prefix = "cannot read picture '" + path + "': ";
    fuzzExpect(status.message().rfind(prefix, 0) == 0 && status.message().size() > prefix.size(),
               "a refusal that does not name the file and the reason: " + status.message());
    // The file is there and readable: only its bytes can be at fault.
    fuzzExpect(isDataFault(status.kind()), std::string("a refusal of the data as ") +
                                               statusKindName(status.kind()) + ": " +
                                               status.message());
}

// FNV-1a over every row handed out, and whether the reading ended in a refusal.
struct Reading {
    std::uint64_t hash = 14695981039346656037u;
    bool refused = false;
    std::string message;
};

Reading readAll(const std::string& path, std::uint32_t bandRows) {
    Reading reading;
    std::unique_ptr<PictureReader> reader;
    const Status opened = PictureReader::open(path, reader);
    fuzzExpect(opened.ok(), "the second opening failed: " + opened.message());
    const PictureInfo info = reader->info();
    const std::size_t stride = std::size_t{info.width} * 4;
    std::vector<std::uint8_t> band(stride * bandRows);
    while (reader->rowsLeft() > 0) {
        const std::uint32_t rows = std::min(bandRows, reader->rowsLeft());
        // What a reader leaves unwritten must not pass for pixels.
        std::fill(band.begin(), band.end(), std::uint8_t{0xa5});
        if (const Status s = reader->readRows(band.data(), stride, rows); !s) {
            expectCleanRefusal(s, path);
            fuzzExpect(reader->rowsLeft() == 0, "a refused reader still offers rows");
            reading.refused = true;
            reading.message = s.message();
            break;
        }
        for (std::size_t i = 0; i < stride * rows; ++i)
            reading.hash = (reading.hash ^ band[i]) * 1099511628211u;
    }
    const Status tooMany = reader->readRows(band.data(), stride, 1);
    fuzzExpect(!tooMany.ok(), "a reader handed out a row past the last");
    fuzzExpect(tooMany.kind() == StatusKind::Internal,
               std::string("a row past the last refused as ") + statusKindName(tooMany.kind()));
    return reading;
}

}  // namespace

int fuzzPicture(const std::uint8_t* data, std::size_t size, PictureFormat format) {
    if (detectPictureFormat(data, size) != format) return -1;
    static ScratchFile file(std::string(".") + pictureFormatName(format));
    file.write(data, size);

    std::unique_ptr<PictureReader> reader;
    const Status opened = PictureReader::open(file.path(), reader);
    if (!opened) {
        expectCleanRefusal(opened, file.path());
        return 0;
    }
    const PictureInfo info = reader->info();
    fuzzExpect(info.format == format, "the reader reports another format");
    fuzzExpect(info.width > 0 && info.height > 0, "an opened picture without pixels");
    fuzzExpect(reader->rowsLeft() == info.height, "a new reader does not offer every row");
    reader.reset();
    if (std::uint64_t{info.width} * info.height > kMostDecodedPixels) return 0;

    const Reading single = readAll(file.path(), 1);
    const Reading banded = readAll(file.path(), 7);
    fuzzExpect(single.refused == banded.refused,
               "read a row at a time and in bands, one reading was refused: " + single.message +
                   banded.message);
    if (!single.refused)
        fuzzExpect(single.hash == banded.hash,
                   "a row at a time and in bands of 7 rows give different pixels");
    return 0;
}

#include "imaging/JoinComposer.h"

#include "imaging/PictureReader.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Opens a picture again for its pixels; it must still have the size it was laid out with.
Status reopen(const std::string& path, const PictureSize& size,
              std::unique_ptr<PictureReader>& reader) {
    if (Status s = PictureReader::open(path, reader); !s) return s;
    if (reader->info().width != size.width || reader->info().height != size.height) {
        reader.reset();
        return pictureReadFailure(path, "the file changed while the pictures were joined");
    }
    return Status::success();
}

Status composeSideBySide(const std::vector<std::string>& paths,
                         const std::vector<PictureSize>& sizes, const JoinLayout& layout,
                         RowBand& band, const RowSink& sink) {
    std::vector<std::unique_ptr<PictureReader>> readers(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (Status s = reopen(paths[i], sizes[i], readers[i]); !s) return s;

    // Fills picture i's columns of the band: its next rows, then transparency below
    // its bottom edge. Pictures own disjoint columns and readers, so two threads can
    // fill a band at once: decoding is most of a join's work.
    std::uint32_t count = 0;
    std::vector<Status> statuses(readers.size(), Status::success());
    const auto fill = [&](std::size_t i) {
        const std::uint32_t x = layout.offsets[i];
        std::uint32_t rows = 0;
        if (PictureReader* reader = readers[i].get()) {
            rows = std::min(count, reader->rowsLeft());
            statuses[i] = reader->readRows(band.row(0) + std::size_t{x} * 4, band.stride(), rows);
            if (!statuses[i]) return;
            // Done with this picture: give its memory and file back.
            if (reader->rowsLeft() == 0) readers[i].reset();
        }
        band.clear(x, sizes[i].width, rows, count - rows);
    };

    for (std::uint32_t y = 0; y < layout.height;) {
        count = std::min(band.rows(), layout.height - y);
        if (readers.size() > 1) {
            // Every other picture on a second thread, the rest on this one.
            const auto fillOdd = [&] {
                for (std::size_t i = 1; i < readers.size(); i += 2) fill(i);
            };
            std::thread helper;
            try {
                helper = std::thread(fillOdd);
            } catch (const std::system_error&) {
                fillOdd();  // no thread to be had: this one does all
            }
            for (std::size_t i = 0; i < readers.size(); i += 2) fill(i);
            if (helper.joinable()) helper.join();
        } else {
            fill(0);
        }
        // The first failure in picture order, as a one-thread join would report it.
        for (const Status& s : statuses)
            if (!s) return s;
        if (Status s = sink(band.data(), count); !s) return s;
        y += count;
    }
    return Status::success();
}

Status composeStacked(const std::vector<std::string>& paths, const std::vector<PictureSize>& sizes,
                      RowBand& band, const RowSink& sink) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::unique_ptr<PictureReader> reader;
        if (Status s = reopen(paths[i], sizes[i], reader); !s) return s;
        if (Status s = streamPicture(*reader, band, sink); !s) return s;
    }
    return Status::success();
}

}  // namespace

Status composeJoin(JoinMode mode, const std::vector<std::string>& paths,
                   const std::vector<PictureSize>& sizes, const JoinLayout& layout,
                   const RowSink& sink) {
    if (paths.size() != sizes.size() || paths.size() != layout.offsets.size())
        return Status::failure("the pictures and their layout do not match");
    RowBand band;
    if (Status s = band.allocate(layout.width, "cannot join the pictures"); !s) return s;
    if (mode == JoinMode::Horizontal) return composeSideBySide(paths, sizes, layout, band, sink);
    return composeStacked(paths, sizes, band, sink);
}

Status joinPictures(JoinMode mode, const std::vector<std::string>& paths,
                    const std::string& outputPath, const PngEncodeOptions& options) {
    std::vector<PictureSize> sizes;
    sizes.reserve(paths.size());
    for (const std::string& path : paths) {
        PictureInfo info;
        if (Status s = PictureReader::readInfo(path, info); !s) return s;
        sizes.push_back({info.width, info.height});
    }
    JoinLayout layout;
    if (Status s = layoutPictures(mode, sizes, layout); !s) return s;

    PngRowWriter writer;
    if (Status s = writer.open(outputPath, layout.width, layout.height, options); !s) return s;
    const RowSink toWriter = [&writer](const std::uint8_t* rgba, std::uint32_t rowCount) {
        return writer.writeRows(rgba, rowCount);
    };
    if (Status s = composeJoin(mode, paths, sizes, layout, toWriter); !s) return s;
    return writer.finish();
}

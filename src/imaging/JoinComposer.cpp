#include "imaging/JoinComposer.h"

#include "imaging/JoinMemory.h"
#include "imaging/PictureReader.h"
#include "imaging/StackedJoin.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Pictures read at once in a stacked join: the machines it runs on have two cores or more.
constexpr int readingThreads = 2;

Status composeSideBySide(const std::vector<std::string>& paths,
                         const std::vector<PictureSize>& sizes, const JoinLayout& layout,
                         RowBand& band, const RowSink& sink) {
    std::vector<std::unique_ptr<PictureReader>> readers(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (Status s = PictureReader::reopen(paths[i], sizes[i].width, sizes[i].height, readers[i]);
            !s)
            return s;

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

}  // namespace

Status composeJoin(JoinMode mode, const std::vector<std::string>& paths,
                   const std::vector<PictureSize>& sizes, const JoinLayout& layout,
                   const RowSink& sink) {
    if (paths.size() != sizes.size() || paths.size() != layout.offsets.size())
        return Status::failure("the pictures and their layout do not match");
    if (mode == JoinMode::Vertical) {
        // One thread, so the rows come in order.
        const PartSink inOrder{[&sink](std::size_t, const std::uint8_t* rgba,
                                       std::uint32_t rowCount) { return sink(rgba, rowCount); },
                               {}};
        return composeStacked(paths, sizes, layout.width, inOrder, 1);
    }
    RowBand band;
    if (Status s = band.allocate(layout.width, "cannot join the pictures"); !s) return s;
    return composeSideBySide(paths, sizes, layout, band, sink);
}

Status joinPictures(JoinMode mode, const std::vector<std::string>& paths,
                    const std::string& outputPath, const PngEncodeOptions& options,
                    const MachineMemory& machine) {
    std::vector<PictureInfo> pictures;
    std::vector<PictureSize> sizes;
    pictures.reserve(paths.size());
    sizes.reserve(paths.size());
    for (const std::string& path : paths) {
        PictureInfo info;
        if (Status s = PictureReader::readInfo(path, info); !s) return s;
        pictures.push_back(info);
        sizes.push_back({info.width, info.height});
    }
    JoinLayout layout;
    if (Status s = layoutPictures(mode, sizes, layout); !s) return s;
    // A join the machine cannot hold is refused now, not part-way or by the system.
    if (Status s = checkMemory(joinMemoryNeeded(mode, layout, pictures), machine,
                               "cannot join the pictures: they need");
        !s)
        return s;

    PngRowWriter writer;
    if (Status s = writer.open(outputPath, layout.width, layout.height, options); !s) return s;
    if (mode == JoinMode::Vertical) {
        // Two pictures read at once, each into its own part of the file.
        std::vector<std::uint32_t> heights;
        for (const PictureSize& size : sizes) heights.push_back(size.height);
        if (Status s = writer.divide(heights); !s) return s;
        const PartSink toParts{
            [&writer](std::size_t part, const std::uint8_t* rgba, std::uint32_t rowCount) {
                return writer.writePartRows(part, rgba, rowCount);
            },
            [&writer] { writer.abandon(); }};
        if (Status s = composeStacked(paths, sizes, layout.width, toParts, readingThreads); !s)
            return s;
        return writer.finish();
    }
    const RowSink toWriter = [&writer](const std::uint8_t* rgba, std::uint32_t rowCount) {
        return writer.writeRows(rgba, rowCount);
    };
    if (Status s = composeJoin(mode, paths, sizes, layout, toWriter); !s) return s;
    return writer.finish();
}

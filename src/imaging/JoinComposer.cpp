#include "imaging/JoinComposer.h"

#include "imaging/HelperThread.h"
#include "imaging/JoinMemory.h"
#include "imaging/PictureReader.h"
#include "imaging/StackedJoin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Pictures read at once in a stacked join: the machines it runs on have two cores or more.
constexpr int readingThreads = 2;

// A picture this small when decoded is read whole the first time a band needs it and
// closed: its rows take less memory than an open decoder, and a join of thousands of
// icons keeps no file open.
constexpr std::uint64_t heldPictureBytes = kHeldPictureBytes;

// One picture of a side-by-side join, opened when a band first needs its rows and
// closed when it has given its last.
struct SideBySidePicture {
    std::unique_ptr<PictureReader> reader;
    std::vector<std::uint8_t> held;  // the rows not given yet of a small picture, read whole
    std::size_t heldAt = 0;          // the next of them
    std::uint32_t rowsLeft = 0;
    bool opened = false;
};

// Fills picture `p`'s columns [x, x + width) of the band's first `count` rows: its
// next rows, then transparency below its bottom edge.
Status fillColumns(const std::string& path, const PictureSize& size, std::uint32_t x,
                   SideBySidePicture& p, RowBand& band, std::uint32_t count) {
    const std::uint32_t rows = std::min(count, p.rowsLeft);
    const std::size_t rowBytes = std::size_t{size.width} * 4;
    bool hold = false;
    if (rows > 0 && !p.opened) {
        p.opened = true;
        const std::uint32_t later = p.rowsLeft - rows;
        hold = later > 0 && std::uint64_t{later} * rowBytes <= heldPictureBytes;
        // Before the decoder's memory, so that memory, given back soon, does not
        // leave the held rows of many pictures scattered among free gaps.
        if (hold) {
            try {
                p.held.resize(std::size_t{later} * rowBytes);
            } catch (const std::bad_alloc&) {
                return pictureReadFailure(path, StatusKind::OutOfMemory,
                                          "not enough memory to decode the picture");
            }
        }
        if (Status s = PictureReader::reopen(path, size.width, size.height, p.reader); !s) return s;
    }
    std::uint8_t* at = band.row(0) + std::size_t{x} * 4;
    if (rows > 0 && p.reader) {
        if (Status s = p.reader->readRows(at, band.stride(), rows); !s) return s;
    } else {
        for (std::uint32_t r = 0; r < rows; ++r, p.heldAt += rowBytes)
            std::memcpy(at + r * band.stride(), p.held.data() + p.heldAt, rowBytes);
    }
    p.rowsLeft -= rows;
    // The rows later bands need of a small picture: all read now, and the file closed.
    if (hold) {
        if (Status s = p.reader->readRows(p.held.data(), rowBytes, p.rowsLeft); !s) return s;
        p.reader.reset();
    }
    // Done with this picture: give its memory and file back.
    if (p.rowsLeft == 0 && p.opened) {
        p.reader.reset();
        std::vector<std::uint8_t>().swap(p.held);
    }
    band.clear(x, size.width, rows, count - rows);
    return Status::success();
}

Status composeSideBySide(const std::vector<std::string>& paths,
                         const std::vector<PictureSize>& sizes, const JoinLayout& layout,
                         RowBand& band, const RowSink& sink) {
    std::vector<SideBySidePicture> pictures(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) pictures[i].rowsLeft = sizes[i].height;

    // Pictures own disjoint columns, so two threads fill a band at once, every other
    // picture each: decoding is most of a join's work.
    std::uint32_t count = 0;
    std::vector<Status> statuses(paths.size(), Status::success());
    const auto fillEvery = [&](std::size_t first) {
        for (std::size_t i = first; i < paths.size(); i += 2)
            if (statuses[i])
                statuses[i] =
                    fillColumns(paths[i], sizes[i], layout.offsets[i], pictures[i], band, count);
    };
    HelperThread helper;
    for (std::uint32_t y = 0; y < layout.height;) {
        count = std::min(band.rows(), layout.height - y);
        if (paths.size() > 1) helper.run([&] { fillEvery(1); });
        fillEvery(0);
        helper.wait();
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
        return Status::failure(StatusKind::Internal, "the pictures and their layout do not match");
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

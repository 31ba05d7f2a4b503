// Stacked joins with two pictures read at once: every picture's rows reach its part
// in order, the file comes out as the pictures one under the other, the first broken
// picture in the list is the one reported, and a reader far ahead of the others (its
// pieces waiting to be written) neither stalls the join nor outlives a failure.
#include "PictureTestSupport.h"
#include "PngDecodeForTest.h"
#include "WriterTestSupport.h"

#include "imaging/BmpRowWriter.h"
#include "imaging/JoinComposer.h"
#include "imaging/PngRowWriter.h"
#include "imaging/StackedJoin.h"
#include "support/SandboxDir.h"

#include <filesystem>
#include <mutex>
#include <random>

using namespace picturetest;

namespace {

Pixels mixed(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    return {width, height, writertest::mixedPicture(width, height, seed)};
}

// Pixels that do not compress: their pieces take as much room waiting as their rows.
Pixels noise(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    Pixels p = blankPixels(width, height);
    std::mt19937 random(seed);
    for (std::uint8_t& byte : p.rgba) byte = static_cast<std::uint8_t>(random());
    return p;
}

// Cuts the end off a file, so that reading it fails after most of its rows.
void cutEnd(const std::string& path, std::uintmax_t bytes) {
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - bytes);
}

class StackedJoinTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const {
        return m_dir.path().toStdString() + "/" + name;
    }

    // A picture saved as PNG (or bitmap) and remembered for the layout.
    void add(const std::string& name, const Pixels& pixels) {
        if (name.ends_with(".bmp"))
            writePicture<BmpRowWriter>(path(name), pixels);
        else
            writePicture<PngRowWriter>(path(name), pixels);
        m_pictures.push_back(pixels);
        m_paths.push_back(path(name));
        m_sizes.push_back({pixels.width, pixels.height});
    }

    Pixels expectedCanvas() const {
        JoinLayout layout;
        EXPECT_TRUE(layoutPictures(JoinMode::Vertical, m_sizes, layout).ok());
        Pixels canvas = blankPixels(layout.width, layout.height);
        for (std::size_t i = 0; i < m_pictures.size(); ++i)
            place(m_pictures[i], canvas, 0, layout.offsets[i]);
        return canvas;
    }

    Pixels joinedFile(const std::string& name) const {
        const writertest::DecodedPng decoded =
            writertest::decodePng(writertest::readFile(path(name)));
        EXPECT_EQ(decoded.error, "");
        return {decoded.width, decoded.height, decoded.rgba};
    }

    SandboxDir m_dir;
    std::vector<Pixels> m_pictures;
    std::vector<std::string> m_paths;
    std::vector<PictureSize> m_sizes;
};

TEST_F(StackedJoinTest, EveryPictureReachesItsPartInOrderOnTwoThreads) {
    const PictureSize sizes[] = {{3, 1}, {40, 300}, {17, 257}, {1, 7}, {9, 520}, {64, 64}, {33, 2}};
    std::uint32_t seed = 0;
    for (const PictureSize& size : sizes) {
        add(std::to_string(seed) + (seed % 3 == 1 ? ".bmp" : ".png"),
            mixed(size.width, size.height, seed));
        ++seed;
    }
    const std::uint32_t canvasWidth = 64;

    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> parts(m_paths.size());
    const PartSink sink{[&](std::size_t part, const std::uint8_t* rgba, std::uint32_t rowCount) {
                            std::lock_guard lock(mutex);
                            parts.at(part).insert(parts[part].end(), rgba,
                                                  rgba + std::size_t{rowCount} * canvasWidth * 4);
                            return Status::success();
                        },
                        {}};
    const Status status = composeStacked(m_paths, m_sizes, canvasWidth, sink, 2);
    ASSERT_TRUE(status.ok()) << status.message();

    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        // The picture at the left, transparent black to the canvas's right edge.
        Pixels expected = blankPixels(canvasWidth, m_pictures[i].height);
        place(m_pictures[i], expected, 0, 0);
        EXPECT_EQ(parts[i], expected.rgba) << "picture " << i;
    }
}

TEST_F(StackedJoinTest, WritesThePicturesOneUnderTheOther) {
    add("a.png", mixed(120, 90, 1));
    add("b.bmp", mixed(37, 300, 2));
    add("c.png", mixed(200, 1, 3));
    add("d.png", mixed(1, 45, 4));
    add("e.png", mixed(150, 260, 5));
    const Status status = joinPictures(JoinMode::Vertical, m_paths, path("joined.png"));
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(joinedFile("joined.png").rgba, expectedCanvas().rgba);
}

// The reader of a short picture goes on to the next while the first is still being
// read: the pieces it makes wait for the first picture's, up to all the room the
// encoder has. The first reader must still get room, or the join never ends.
TEST_F(StackedJoinTest, AReaderFarAheadDoesNotStallTheJoin) {
    // 30 MB that does not compress: more than the encoder holds, rows and pieces.
    add("tall1.png", noise(1500, 5000, 1));
    add("short.png", mixed(1500, 2, 2));
    add("tall2.png", noise(1500, 5000, 3));
    add("tall3.png", mixed(1500, 1500, 4));
    const Status status = joinPictures(JoinMode::Vertical, m_paths, path("joined.png"));
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(joinedFile("joined.png").rgba, expectedCanvas().rgba);
}

// Whichever thread meets its broken picture first, the message is that of the first
// broken picture in the list, and nothing is written.
TEST_F(StackedJoinTest, TheFirstBrokenPictureInTheListIsReported) {
    add("0.png", mixed(300, 400, 1));
    add("1.png", mixed(300, 900, 2));
    add("2.png", mixed(300, 10, 3));
    add("3.png", mixed(300, 30, 4));
    add("4.png", mixed(300, 50, 5));
    cutEnd(m_paths[1], 2000);  // fails late, after a long read
    cutEnd(m_paths[3], 300);   // fails early, while picture 1 is still being read
    for (int run = 0; run < 5; ++run) {
        const Status status = joinPictures(JoinMode::Vertical, m_paths, path("joined.png"));
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.message().find(m_paths[1]), std::string::npos) << status.message();
        EXPECT_EQ(status.kind(), StatusKind::Truncated) << status.message();
    }
    EXPECT_FALSE(std::filesystem::exists(path("joined.png")));
    EXPECT_EQ(writertest::namesIn(m_dir.path().toStdString()).size(), m_paths.size());
}

// The other reader is far ahead and waits for room when the first picture fails: it
// is let go, the join ends with the first picture's failure and leaves nothing.
TEST_F(StackedJoinTest, AFailureLetsAWaitingReaderGo) {
    add("tall1.png", noise(1500, 5000, 1));
    add("short.png", mixed(1500, 2, 2));
    add("tall2.png", noise(1500, 5000, 3));
    cutEnd(m_paths[0], 5000);
    const Status status = joinPictures(JoinMode::Vertical, m_paths, path("joined.png"));
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.message().find(m_paths[0]), std::string::npos) << status.message();
    EXPECT_FALSE(std::filesystem::exists(path("joined.png")));
    EXPECT_EQ(writertest::namesIn(m_dir.path().toStdString()).size(), m_paths.size());
}

TEST_F(StackedJoinTest, AFailedWriteStopsBothReaders) {
    add("a.png", mixed(500, 800, 1));
    add("b.png", mixed(500, 800, 2));
    add("c.png", mixed(500, 800, 3));
    // From the fifth band on, every write fails, as the writer's do once one has.
    std::atomic<int> calls{0};
    const PartSink sink{[&](std::size_t, const std::uint8_t*, std::uint32_t) {
                            return ++calls >= 5
                                       ? Status::failure(StatusKind::InputOutput, "disk full")
                                       : Status::success();
                        },
                        {}};
    const Status status = composeStacked(m_paths, m_sizes, 500, sink, 2);
    EXPECT_EQ(status.message(), "disk full");
    EXPECT_EQ(status.kind(), StatusKind::InputOutput);
}

}  // namespace

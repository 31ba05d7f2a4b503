// The streaming composer, in-process: pictures of many sizes, taller than a band of
// rows, some PNG and some bitmap, joined both ways into memory and compared with
// the canvas built here from their known pixels.
#include "imaging/PictureTestSupport.h"

#include "imaging/BmpRowWriter.h"
#include "imaging/JoinComposer.h"
#include "imaging/PngRowWriter.h"
#include "support/SandboxDir.h"

using namespace picturetest;

namespace {

// Each channel is x * 7 + y * 13 + c * 61 + seed * 29 truncated to a byte. For example, seed 0
// gives channel 0 of pixel (1, 0) the value 7. Alpha varies too, so pixels are not opaque and the
// comparison must be exact.
Pixels pattern(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    Pixels p = blankPixels(width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                p.at(x, y)[c] = static_cast<std::uint8_t>(x * 7 + y * 13 + c * 61 + seed * 29);
    return p;
}

class JoinComposerTest : public ::testing::TestWithParam<JoinMode> {
protected:
    void SetUp() override {
        // Heights cross the 256-row bands; widths differ so that parts stay uncovered.
        // Side by side, the small pictures that cross a band are read whole when first
        // needed; the 130 x 300 ones (over 128 KiB decoded) stay open across bands.
        const PictureSize sizes[] = {{3, 1},   {40, 300},  {17, 257}, {1, 7},
                                     {9, 520}, {130, 300}, {131, 280}};
        // The seed is also the index, so m_pictures[i], m_paths[i] and m_sizes[i] line up as
        // composeJoin and the expected canvas need. An even seed writes a PNG, an odd one a
        // bitmap.
        std::uint32_t seed = 0;
        for (const PictureSize& size : sizes) {
            const std::string path = m_dir.path().toStdString() + "/" + std::to_string(seed) +
                                     (seed % 2 ? ".bmp" : ".png");
            m_pictures.push_back(pattern(size.width, size.height, seed));
            if (seed % 2)
                writePicture<BmpRowWriter>(path, m_pictures.back());
            else
                writePicture<PngRowWriter>(path, m_pictures.back());
            m_paths.push_back(path);
            m_sizes.push_back(size);
            ++seed;
        }
    }

    SandboxDir m_dir;
    std::vector<Pixels> m_pictures;
    std::vector<std::string> m_paths;
    std::vector<PictureSize> m_sizes;
};

TEST_P(JoinComposerTest, StreamsTheCanvasRowsInOrder) {
    const JoinMode mode = GetParam();
    JoinLayout layout;
    ASSERT_TRUE(layoutPictures(mode, m_sizes, layout).ok());

    // The expected canvas places each picture at offsets[i] along x when side by side, or along y
    // when stacked.
    Pixels expected = blankPixels(layout.width, layout.height);
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        if (mode == JoinMode::Horizontal)
            place(m_pictures[i], expected, layout.offsets[i], 0);
        else
            place(m_pictures[i], expected, 0, layout.offsets[i]);
    }

    // The canvas starts at zero height, and each sink call appends rowCount rows of width · 4
    // bytes. So rows must arrive top to bottom, and the heights must add up to layout.height for
    // the comparison to pass.
    Pixels composed{layout.width, 0, {}};
    const RowSink sink = [&composed](const std::uint8_t* rgba, std::uint32_t rowCount) {
        composed.rgba.insert(composed.rgba.end(), rgba,
                             rgba + std::size_t{rowCount} * composed.width * 4);
        composed.height += rowCount;
        return Status::success();
    };
    const Status status = composeJoin(mode, m_paths, m_sizes, layout, sink);
    ASSERT_TRUE(status.ok()) << status.message();
    // Uncovered pixels are fully transparent black: compare them exactly too.
    EXPECT_EQ(composed.rgba, expected.rgba);
    EXPECT_TRUE(samePixels(composed, expected));
}

TEST_P(JoinComposerTest, StopsWhenThePlaceToWriteFails) {
    JoinLayout layout;
    ASSERT_TRUE(layoutPictures(GetParam(), m_sizes, layout).ok());
    int calls = 0;
    // The sink fails on its second call. composeJoin must pass that status back unchanged and call
    // no more, so `calls` stays 2.
    const RowSink sink = [&calls](const std::uint8_t*, std::uint32_t) {
        return ++calls == 2 ? Status::failure(StatusKind::InputOutput, "disk full")
                            : Status::success();
    };
    const Status status = composeJoin(GetParam(), m_paths, m_sizes, layout, sink);
    EXPECT_EQ(status.message(), "disk full");
    EXPECT_EQ(status.kind(), StatusKind::InputOutput);
    EXPECT_EQ(calls, 2);
}

TEST_P(JoinComposerTest, RefusesAPictureThatChangedSinceItWasLaidOut) {
    JoinLayout layout;
    ASSERT_TRUE(layoutPictures(GetParam(), m_sizes, layout).ok());
    // Picture 2, a 17 × 257 PNG, is overwritten after layout with a 5 × 5 PNG, so only its size no
    // longer matches m_sizes.
    writePicture<PngRowWriter>(m_paths[2], pattern(5, 5, 1));
    const Status status =
        composeJoin(GetParam(), m_paths, m_sizes, layout,
                    [](const std::uint8_t*, std::uint32_t) { return Status::success(); });
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.message().find(m_paths[2]), std::string::npos) << status.message();
    EXPECT_NE(status.message().find("changed"), std::string::npos) << status.message();
    EXPECT_EQ(status.kind(), StatusKind::InputOutput);
}

// The name generator turns each mode into a readable test name.
INSTANTIATE_TEST_SUITE_P(Modes, JoinComposerTest,
                         ::testing::Values(JoinMode::Horizontal, JoinMode::Vertical),
                         [](const auto& info) {
                             return info.param == JoinMode::Horizontal ? "Horizontal" : "Vertical";
                         });

}  // namespace

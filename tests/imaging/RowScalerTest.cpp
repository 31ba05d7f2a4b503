/*
 * Checks that RowScaler, set up with a source and target size and then fed source rows in bands
 * through push, hands on exactly the target's rows to its sink, and that they match a
 * double-precision area average to within one unit per channel. The cases cover several size
 * ratios and band sizes, uniform colour, transparency, the sizes setUp refuses and a push past the
 * picture's height. A last test runs scalePicture from a bitmap file opened with PictureReader and
 * checks that a failing sink's status comes back unchanged.
 */
#include "imaging/BmpRowWriter.h"
#include "imaging/PictureTestSupport.h"
#include "imaging/RowScaler.h"
#include "support/SandboxDir.h"

#include <cmath>

using namespace picturetest;

namespace {

// A picture whose every pixel differs from its neighbours, some of them partly or
// fully transparent.
Pixels pattern(std::uint32_t width, std::uint32_t height) {
    Pixels pixels = blankPixels(width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.at(x, y);
            // The casts wrap each channel modulo 256, so neighbouring pixels differ without
            // overflow.
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t>(x * 5 + y * 83);
            p[2] = static_cast<std::uint8_t>(x * y + 7);
            // Alpha is 0 where x+y is a multiple of 5, otherwise 100 where x+2y is a multiple of
            // 3, otherwise 255; for example (0,0) is clear, (1,1) gets 100 and (1,0) gets 255.
            p[3] = (x + y) % 5 == 0 ? 0 : (x + 2 * y) % 3 == 0 ? 100 : 255;
        }
    return pixels;
}

// The area average worked out pixel by pixel in double precision: each target
// pixel covers a rectangle of the source; every source pixel counts with the area
// of it that lies inside, its colour with its alpha.
Pixels areaAverage(const Pixels& source, std::uint32_t width, std::uint32_t height) {
    Pixels target = blankPixels(width, height);
    // Source pixels per target pixel on each axis, for example 301 to 150 gives sx of about
    // 2.0067, so target pixels straddle source pixel edges.
    const double sx = double(source.width) / width, sy = double(source.height) / height;
    for (std::uint32_t ty = 0; ty < height; ++ty)
        for (std::uint32_t tx = 0; tx < width; ++tx) {
            double sum[4] = {};
            for (std::uint32_t y = 0; y < source.height; ++y) {
                // Overlap of source row [y, y+1) with the target row's span [ty*sy, (ty+1)*sy);
                // with sy 2 and ty 1 the span is [2, 4), so row 2 gives 1 and row 4 gives 0 and is
                // skipped.
                const double h = std::min(y + 1.0, (ty + 1) * sy) - std::max(double(y), ty * sy);
                if (h <= 0) continue;
                for (std::uint32_t x = 0; x < source.width; ++x) {
                    const double w =
                        std::min(x + 1.0, (tx + 1) * sx) - std::max(double(x), tx * sx);
                    if (w <= 0) continue;
                    const std::uint8_t* p = source.at(x, y);
                    // Dividing by the target pixel's area makes the weights of all covering source
                    // pixels add up to 1.
                    const double weight = w * h / (sx * sy);
                    // Colour is weighted by alpha as well, so a fully transparent source pixel
                    // adds nothing to the colour sums.
                    for (int c = 0; c < 3; ++c) sum[c] += weight * p[3] * p[c];
                    sum[3] += weight * p[3];
                }
            }
            std::uint8_t* out = target.at(tx, ty);
            for (int c = 0; c < 3; ++c)
                out[c] = sum[3] > 0 ? static_cast<std::uint8_t>(std::lround(sum[c] / sum[3])) : 0;
            out[3] = static_cast<std::uint8_t>(std::lround(sum[3]));
        }
    return target;
}

// Scales `source` through RowScaler, fed `bandRows` rows at a time.
Pixels scaled(const Pixels& source, std::uint32_t width, std::uint32_t height,
              std::uint32_t bandRows) {
    RowScaler scaler;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(scaler.setUp(source.width, source.height, width, height).ok());
    Pixels target = blankPixels(width, height);
    std::uint32_t done = 0;
    const RowSink sink = [&](const std::uint8_t* rgba, std::uint32_t rows) {
        // The copy is skipped when the sink is given more rows than the target has, so an
        // over-delivery fails the test without writing past the buffer.
        EXPECT_LE(done + rows, height);
        if (done + rows <= height)
            std::copy_n(rgba, std::size_t{rows} * width * 4, target.at(0, done));
        done += rows;
        return Status::success();
    };
    for (std::uint32_t y = 0; y < source.height; y += bandRows) {
        // The last band may be shorter; a height of 21 in bands of 4 ends with a band of 1 row.
        const std::uint32_t rows = std::min(bandRows, source.height - y);
        // Source rows are tightly packed, so the stride passed is the width times 4 bytes.
        EXPECT_TRUE(scaler.push(source.at(0, y), std::size_t{source.width} * 4, rows, sink).ok());
    }
    EXPECT_EQ(done, height) << "target rows handed on";
    return target;
}

TEST(RowScaler, GivesTheAreaAverageOfEverySize) {
    const struct {
        std::uint32_t w, h, tw, th;
    } cases[] = {
        {8, 6, 4, 3},                       // halves
        {7, 5, 7, 5},                       // the same size: every pixel as it was
        {301, 21, 150, 10}, {10, 9, 3, 4},  // thirds across, uneven down
        {13, 1, 5, 1},                      // one row
        {1, 17, 1, 2},                      // one column
        {9, 9, 1, 1},                       // all into one pixel
    };
    for (const auto& c : cases) {
        const Pixels source = pattern(c.w, c.h);
        const Pixels expected = areaAverage(source, c.tw, c.th);
        // A band of 1000 is taller than every case here, so the whole picture goes in one push.
        for (const std::uint32_t band : {1u, 4u, 1000u})
            EXPECT_TRUE(samePixels(scaled(source, c.tw, c.th, band), expected, 1))
                << c.w << "x" << c.h << " to " << c.tw << "x" << c.th << ", bands of " << band;
    }
    // The same size keeps every visible pixel exactly.
    EXPECT_TRUE(samePixels(scaled(pattern(7, 5), 7, 5, 2), pattern(7, 5)));
}

TEST(RowScaler, FlatAreasKeepTheirColourExactly) {
    Pixels source = blankPixels(301, 201);
    for (std::uint32_t y = 0; y < 201; ++y)
        for (std::uint32_t x = 0; x < 301; ++x) {
            const std::uint8_t colour[4] = {201, 13, 77, 255};
            std::copy_n(colour, 4, source.at(x, y));
        }
    // 301 x 201 to 150 x 100 is no whole ratio, so every target pixel mixes fractional source
    // areas, yet a uniform colour must come out exact with no tolerance.
    const Pixels target = scaled(source, 150, 100, 7);
    for (std::uint32_t y = 0; y < 100; ++y)
        for (std::uint32_t x = 0; x < 150; ++x)
            ASSERT_EQ(std::vector<int>(target.at(x, y), target.at(x, y) + 4),
                      (std::vector<int>{201, 13, 77, 255}))
                << x << "," << y;
}

TEST(RowScaler, TransparentPixelsLendNoColour) {
    // Left a transparent white, right an opaque blue: at half the width the one
    // pixel is blue, half covered.
    Pixels source = blankPixels(2, 1);
    const std::uint8_t clear[4] = {255, 255, 255, 0}, blue[4] = {0, 0, 255, 255};
    std::copy_n(clear, 4, source.at(0, 0));
    std::copy_n(blue, 4, source.at(1, 0));
    const Pixels target = scaled(source, 1, 1, 1);
    // Each source pixel covers half the target: alpha is 0.5*0 + 0.5*255 = 127.5, rounded to 128,
    // and only the blue pixel carries colour weight, so the colour is 0, 0, 255.
    EXPECT_EQ(std::vector<int>(target.at(0, 0), target.at(0, 0) + 4),
              (std::vector<int>{0, 0, 255, 128}));
}

TEST(RowScaler, RefusesWhatItCannotDo) {
    const struct {
        const char* desc;
        std::uint32_t w, h, tw, th;
    } cases[] = {
        {"larger across", 4, 4, 5, 4},
        {"larger down", 4, 4, 4, 5},
        {"no target", 4, 4, 0, 2},
        {"no source", 0, 4, 1, 1},
    };
    for (const auto& c : cases) {
        RowScaler scaler;
        // Enlarging on either axis and a zero source or target size are all expected to be refused
        // with the Internal kind.
        EXPECT_EQ(scaler.setUp(c.w, c.h, c.tw, c.th).kind(), StatusKind::Internal) << c.desc;
    }
    RowScaler scaler;
    ASSERT_TRUE(scaler.setUp(2, 2, 1, 1).ok());
    const Pixels rows = pattern(2, 3);
    const RowSink sink = [](const std::uint8_t*, std::uint32_t) { return Status::success(); };
    // The scaler was set up for 2 source rows; pushing 3 is expected to fail with Internal.
    EXPECT_EQ(scaler.push(rows.at(0, 0), 8, 3, sink).kind(), StatusKind::Internal)
        << "more rows than the picture has";
}

TEST(RowScaler, ScalesAPictureFileAndPassesOnTheSinksFailure) {
    SandboxDir dir;
    const std::string path = dir.file(QStringLiteral("p.bmp")).toStdString();
    const Pixels source = pattern(31, 17);
    // The pattern goes through a real bitmap file and PictureReader, so the scaler is fed rows as
    // read from disk.
    writePicture<BmpRowWriter>(path, source);
    std::unique_ptr<PictureReader> reader;
    ASSERT_TRUE(PictureReader::open(path, reader).ok());
    Pixels target = blankPixels(10, 9);
    std::uint32_t done = 0;
    int progress = 0;
    ASSERT_TRUE(scalePicture(
                    *reader, 10, 9,
                    [&](const std::uint8_t* rgba, std::uint32_t rows) {
                        // 40 bytes is one target row: 10 pixels of 4 bytes.
                        std::copy_n(rgba, std::size_t{rows} * 40, target.at(0, done));
                        done += rows;
                        return Status::success();
                    },
                    [&] { ++progress; })
                    .ok());
    EXPECT_TRUE(samePixels(target, areaAverage(source, 10, 9), 1));
    EXPECT_GE(progress, 1);

    // The reader is opened again because the first scale has already read through the file.
    ASSERT_TRUE(PictureReader::open(path, reader).ok());
    const Status failed = scalePicture(*reader, 10, 9, [](const std::uint8_t*, std::uint32_t) {
        return Status::failure(StatusKind::InputOutput, "the disk is full");
    });
    // The sink's own message and kind are expected back from scalePicture unchanged.
    EXPECT_EQ(failed.message(), "the disk is full");
    EXPECT_EQ(failed.kind(), StatusKind::InputOutput);
}

}  // namespace

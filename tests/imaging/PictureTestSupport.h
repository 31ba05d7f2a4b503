#pragma once

// Pictures for the reader, joiner and converter tests: test data paths, decoding
// through our readers, decoding through Qt as the independent judge, and pixel
// comparisons that say where two pictures first differ.

#include "imaging/PictureReader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace picturetest {

inline std::string dataPath(const std::string& relative) {
    return std::string(OVINTA_TEST_DATA) + "/" + relative;
}

struct Pixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return rgba.data() + (std::size_t{y} * width + x) * 4;
    }
    std::uint8_t* at(std::uint32_t x, std::uint32_t y) {
        return rgba.data() + (std::size_t{y} * width + x) * 4;
    }
};

inline Pixels blankPixels(std::uint32_t width, std::uint32_t height) {
    return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0)};
}

// Through our own readers, `bandRows` rows a request.
inline Status readPixels(const std::string& path, std::uint32_t bandRows, Pixels& pixels) {
    std::unique_ptr<PictureReader> reader;
    if (Status s = PictureReader::open(path, reader); !s) return s;
    pixels = blankPixels(reader->info().width, reader->info().height);
    for (std::uint32_t y = 0; y < pixels.height;) {
        const std::uint32_t rows = std::min(bandRows, pixels.height - y);
        if (Status s = reader->readRows(pixels.at(0, y), std::size_t{pixels.width} * 4, rows); !s)
            return s;
        y += rows;
    }
    return Status::success();
}

// A picture of Qt's as 8-bit RGBA.
inline Pixels pixelsOf(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
    Pixels pixels = blankPixels(static_cast<std::uint32_t>(image.width()),
                                static_cast<std::uint32_t>(image.height()));
    for (std::uint32_t y = 0; y < pixels.height; ++y)
        std::copy_n(image.constScanLine(static_cast<int>(y)), std::size_t{pixels.width} * 4,
                    pixels.at(0, y));
    return pixels;
}

// Through Qt's image readers, independent of ours.
inline Pixels qtPixels(const std::string& path) {
    return pixelsOf(QImage(QString::fromStdString(path)));
}

// Saves `pixels` through one of our row writers (PngRowWriter, BmpRowWriter).
template <class Writer>
void writePicture(const std::string& path, const Pixels& pixels) {
    Writer writer;
    ASSERT_TRUE(writer.open(path, pixels.width, pixels.height).ok());
    ASSERT_TRUE(writer.writeRows(pixels.rgba.data(), pixels.height).ok());
    ASSERT_TRUE(writer.finish().ok());
}

// Copies `from` into `to` with its top-left corner at (x, y).
inline void place(const Pixels& from, Pixels& to, std::uint32_t x, std::uint32_t y) {
    for (std::uint32_t r = 0; r < from.height; ++r)
        std::copy_n(from.at(0, r), std::size_t{from.width} * 4, to.at(x, y + r));
}

// Equal sizes, and every sample within `tolerance`. Fully transparent pixels match
// whatever their colour, as a picture viewer shows them.
inline ::testing::AssertionResult samePixels(const Pixels& actual, const Pixels& expected,
                                             int tolerance = 0) {
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
               << "x" << expected.height;
    for (std::uint32_t y = 0; y < actual.height; ++y) {
        for (std::uint32_t x = 0; x < actual.width; ++x) {
            const std::uint8_t* a = actual.at(x, y);
            const std::uint8_t* e = expected.at(x, y);
            if (a[3] == 0 && e[3] == 0) continue;
            for (int c = 0; c < 4; ++c) {
                if (std::abs(a[c] - e[c]) > tolerance) {
                    std::ostringstream text;
                    text << "pixel (" << x << "," << y << ") is " << int(a[0]) << "," << int(a[1])
                         << "," << int(a[2]) << "," << int(a[3]) << ", expected " << int(e[0])
                         << "," << int(e[1]) << "," << int(e[2]) << "," << int(e[3]);
                    return ::testing::AssertionFailure() << text.str();
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// File names (not paths) in a folder of the test data, sorted, kept when `keep` says so.
template <class Keep>
std::vector<std::string> dataFiles(const std::string& folder, Keep keep) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataPath(folder))) {
        const std::string name = entry.path().filename().string();
        if (keep(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace picturetest

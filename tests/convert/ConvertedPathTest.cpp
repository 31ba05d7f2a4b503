// Where the converter writes: the input's name with its last extension replaced.
#include "imaging/PictureConverter.h"

#include <gtest/gtest.h>

namespace {

// The cases pin down what counts as the last extension. Only the final dot in the file name
// matters. A dot in a folder name ("pictures.d", "x.y") does not count, so "scan" gets ".bmp"
// appended. The old extension is replaced whatever its case ("JPEG" becomes "bmp"). A trailing dot
// is an empty extension and is replaced. A name that is only ".png" has that replaced. An
// extension that already matches stays the same.
TEST(ConvertedPath, ReplacesTheFileNamesLastExtension) {
    const struct {
        const char* input;
        ConvertTarget target;
        const char* output;
    } cases[] = {
        {"/tmp/ovinta-0/photo.png", ConvertTarget::Bmp, "/tmp/ovinta-0/photo.bmp"},
        {"/tmp/ovinta-0/joined.bmp", ConvertTarget::Png, "/tmp/ovinta-0/joined.png"},
        {"/tmp/a.b.png", ConvertTarget::Bmp, "/tmp/a.b.bmp"},
        {"/tmp/photo.JPEG", ConvertTarget::Bmp, "/tmp/photo.bmp"},
        {"/tmp/pictures.d/scan", ConvertTarget::Bmp, "/tmp/pictures.d/scan.bmp"},
        {"/tmp/x.y/z.png", ConvertTarget::Png, "/tmp/x.y/z.png"},
        {"/tmp/ending-in-dot.", ConvertTarget::Png, "/tmp/ending-in-dot.png"},
        {"/tmp/.png", ConvertTarget::Bmp, "/tmp/.bmp"},
        {"relative.webp", ConvertTarget::Png, "relative.png"},
        {"noextension", ConvertTarget::Bmp, "noextension.bmp"},
    };
    // Streaming the input into the failure message names the case that broke, since all ten share
    // one test.
    for (const auto& c : cases) EXPECT_EQ(convertedPath(c.input, c.target), c.output) << c.input;
}

TEST(ConvertTarget, OnlyBmpAndPng) {
    EXPECT_EQ(parseConvertTarget("bmp"), ConvertTarget::Bmp);
    EXPECT_EQ(parseConvertTarget("png"), ConvertTarget::Png);
    // Parsing is exact: uppercase, other formats, the empty string and a trailing space are all
    // rejected, not trimmed or folded.
    for (const char* text : {"BMP", "gif", "", "png "})
        EXPECT_FALSE(parseConvertTarget(text).has_value()) << text;
}

}  // namespace

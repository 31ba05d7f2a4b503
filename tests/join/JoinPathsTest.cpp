/*
 * Exercises the pure path and progress helpers used by the join, each through a table of cases
 * checked row by row with the input path printed on failure. dotSplit, FileNameOfPath,
 * bitmapPathOf and scaledCopyName turn paths into stems, names and bitmap names, and progressValue
 * turns a position and a count into a percentage.
 */
#include "join/JoinItems.h"
#include "join/JoinPaths.h"

#include <gtest/gtest.h>

// dotSplit cuts at the last dot of the whole path and keeps that dot at the end of the stem; a
// path with no dot comes back whole in the extension with an empty stem, so stem plus extension
// rebuilds the path in every row.
TEST(JoinPaths, DotSplitKeepsDotsOfFoldersAndNamesInTheStem) {
    const struct {
        const char* path;
        const char* stem;
        const char* extension;
    } cases[] = {
        {"/out/joined.bmp", "/out/joined.", "bmp"},
        {"/my.dir/joined.bmp", "/my.dir/joined.", "bmp"},
        {"/tmp/a.b.png", "/tmp/a.b.", "png"},
        {"/outjoined.bmp", "/outjoined.", "bmp"},
        {"/tmp/noextension", "", "/tmp/noextension"},
        {"/tmp/trailing.", "/tmp/trailing.", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const DotSplit split = dotSplit(QString::fromUtf8(c.path));
        EXPECT_EQ(split.stem, QString::fromUtf8(c.stem)) << c.path;
        EXPECT_EQ(split.extension, QString::fromUtf8(c.extension)) << c.path;
    }
}

// A path ending in a slash names no file and gives an empty result, and a path without any slash
// is its own name.
TEST(JoinPaths, FileNameIsTheTextAfterTheLastSlash) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/a/b/c.png", "c.png"}, {"c.png", "c.png"}, {"/a/b/", ""}, {"/x", "x"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameOfPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

// Only the extension of the file name is swapped for bmp, so the folder part is never cut;
// ".hidden" counts as an empty stem with extension "hidden" and so becomes ".bmp".
TEST(JoinPaths, BitmapOfACopyStaysBesideIt) {
    const struct {
        const char* copy;
        const char* bitmap;
    } cases[] = {
        {"/t/ovinta-1/a.png", "/t/ovinta-1/a.bmp"},
        {"/t/ovinta-1/a.b.png", "/t/ovinta-1/a.b.bmp"},
        // Without a dot in the name, a dot in a folder name must not take the
        // bitmap out of the temporary folder.
        {"/home/me/.cache/ovinta-1/README", "/home/me/.cache/ovinta-1/README.bmp"},
        {"/t/ovinta-1/.hidden", "/t/ovinta-1/.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bitmapPathOf(QString::fromUtf8(c.copy)), QString::fromUtf8(c.bitmap)) << c.copy;
}

// The index is taken modulo 1000 and padded to three digits, so 1000 wraps to 000 and 1234 to 234.
TEST(JoinPaths, ScaledCopyNamesUseTheLastThreeDigits) {
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {1, "001.bmp"}, {12, "012.bmp"}, {999, "999.bmp"}, {1000, "000.bmp"}, {1234, "234.bmp"}};
    for (const auto& c : cases)
        EXPECT_EQ(scaledCopyName(c.index, QStringLiteral("/t/x.bmp")), QString::fromUtf8(c.name))
            << c.index;
}

// The value is position times 100 over count, rounded half to even: 3 of 8 is 37.5 and goes to the
// even 38, while 1 of 200 is 0.5 and goes to 0. Results are capped at 100, and a count of zero
// also gives 100.
TEST(JoinProgress, ValueIsPositionOverCountRoundedHalfToEven) {
    const struct {
        int position;
        int count;
        int value;
    } cases[] = {
        {1, 4, 25},  {4, 4, 100}, {1, 3, 33}, {2, 3, 67}, {1, 8, 12},  // 12.5 goes to 12
        {3, 8, 38},                                                    // 37.5 goes to 38
        {1, 200, 0},                                                   // 0.5 goes to 0
        {5, 3, 100},  // the list shrank meanwhile: never past the end
        {1, 0, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressValue(c.position, c.count), c.value) << c.position << "/" << c.count;
}

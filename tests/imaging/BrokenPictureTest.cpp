// Damaged and hostile files: every reader refuses them cleanly, with a message that
// names the file and the reason, and a header that claims more than the file can
// hold, or more memory or work than a picture may take, is refused before any pixel
// memory is taken. Every file of the hostile folder is fed to the readers, those the
// fuzzers found included.
#include "imaging/PictureTestSupport.h"

#include "imaging/PictureReader.h"

using namespace picturetest;

namespace {

struct BrokenCase {
    std::string file;
    StatusKind kind;     // None: any kind a file's data can give
    std::string reason;  // a part of the expected reason; empty: any
    bool failsAtHeader;  // refused by open(), before any row is asked for
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.file; }

// Opens the file and reads every row, in bands of 16; the first failure.
Status readEverything(const std::string& path, bool& failedAtHeader) {
    std::unique_ptr<PictureReader> reader;
    failedAtHeader = true;
    if (Status s = PictureReader::open(path, reader); !s) return s;
    failedAtHeader = false;
    std::vector<std::uint8_t> band(std::size_t{reader->info().width} * 4 * 16);
    while (reader->rowsLeft() > 0) {
        const std::uint32_t rows = std::min(16u, reader->rowsLeft());
        if (Status s = reader->readRows(band.data(), std::size_t{reader->info().width} * 4, rows);
            !s)
            return s;
    }
    return Status::success();
}

class BrokenPictureTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenPictureTest, IsRefusedWithItsNameAndReason) {
    const BrokenCase& c = GetParam();
    const std::string path = dataPath(c.file);
    bool failedAtHeader = false;
    const Status status = readEverything(path, failedAtHeader);
    ASSERT_FALSE(status.ok());
    const std::string prefix = "cannot read picture '" + path + "': ";
    ASSERT_EQ(status.message().rfind(prefix, 0), 0u) << status.message();
    EXPECT_GT(status.message().size(), prefix.size()) << "no reason given";
    EXPECT_NE(status.message().find(c.reason), std::string::npos) << status.message();
    if (c.kind != StatusKind::None)
        EXPECT_EQ(status.kind(), c.kind) << status.message();
    else
        EXPECT_TRUE(isDataFault(status.kind())) << status.kind() << ": " << status.message();
    if (c.failsAtHeader) {
        EXPECT_TRUE(failedAtHeader) << status.message();
    }
}

// The listed cases, then every other file of `folder` that `chosen` picks (those the
// fuzzers found, say): refused for some fault of their data.
template <class Choice>
void addWithTheRestOf(std::vector<BrokenCase>& cases, const std::vector<BrokenCase>& listed,
                      const std::string& folder, const Choice& chosen) {
    cases.insert(cases.end(), listed.begin(), listed.end());
    for (const std::string& name : dataFiles(folder, chosen)) {
        const std::string file = folder + "/" + name;
        if (std::none_of(listed.begin(), listed.end(),
                         [&file](const BrokenCase& c) { return c.file == file; }))
            cases.push_back({file, StatusKind::None, "", false});
    }
}

std::vector<BrokenCase> brokenCases() {
    std::vector<BrokenCase> cases = {
        {"broken/png-truncated.png", StatusKind::Truncated, "truncated", false},
        {"broken/png-bad-header-crc.png", StatusKind::Damaged, "", true},
        {"broken/png-huge-header.png", StatusKind::TooLarge, "100000 x 100000", true},
        {"broken/png-huge-interlaced.png", StatusKind::TooLarge, "more than the 268435456", true},
        {"broken/png-palette-missing.png", StatusKind::Damaged, "PLTE", true},
        {"broken/png-data-short.png", StatusKind::Damaged, "", false},
        {"broken/png-width-zero.png", StatusKind::Damaged, "width", true},
        {"broken/bmp-huge-header.bmp", StatusKind::Truncated, "100000 x 100000", true},
        {"broken/bmp-offset-beyond-file.bmp", StatusKind::Truncated, "offset 1000000", true},
        {"broken/bmp-offset-into-header.bmp", StatusKind::Damaged, "points into its header", true},
        {"broken/bmp-width-negative.bmp", StatusKind::Damaged, "-4 x 4", true},
        {"broken/bmp-height-most-negative.bmp", StatusKind::Damaged, "-2147483648", true},
        {"broken/bmp-run-length-top-down.bmp", StatusKind::Damaged, "must be stored bottom-up",
         true},
        {"broken/bmp-bits-7.bmp", StatusKind::Unsupported, "7 bits", true},
        {"broken/bmp-header-size-20.bmp", StatusKind::Unsupported, "20 bytes", true},
        {"broken/bmp-os2-huffman.bmp", StatusKind::Unsupported, "Huffman", true},
        {"broken/bmp-truncated.bmp", StatusKind::Truncated, "truncated", true},
        {"broken/bmp-masks-split.bmp", StatusKind::Damaged, "masks", true},
        {"broken/bmp-header-only.bmp", StatusKind::Truncated, "truncated", true},
        {"broken/jpeg-truncated.jpg", StatusKind::Truncated, "truncated", false},
        {"broken/jpeg-scan-cut.jpg", StatusKind::Damaged,
         "damaged JPEG data: part of the picture's data is missing", false},
        {"broken/jpeg-progressive-scan-cut.jpg", StatusKind::Damaged,
         "damaged JPEG data: part of the picture's data is missing", false},
        {"broken/jpeg-no-frame.jpg", StatusKind::Damaged, "no frame header", true},
        {"broken/jpeg-garbage.jpg", StatusKind::Damaged, "damaged", true},
        {"broken/jpeg-segment-beyond-file.jpg", StatusKind::Truncated, "truncated", true},
        {"broken/webp-truncated.webp", StatusKind::Truncated, "", false},
        {"broken/webp-garbage.webp", StatusKind::Damaged, "damaged", false},
        {"broken/empty.png", StatusKind::Truncated, "empty", true},
        {"broken/text.png", StatusKind::Unsupported, "not a PNG, JPEG, WebP or BMP picture", true},
        {"no-such-file.png", StatusKind::InputOutput, "No such file", true},
        {"pictures", StatusKind::InputOutput, "folder", true},
    };
    // Small files that ask for gigabytes or minutes: refused by the decoding limits.
    const std::vector<BrokenCase> hostile = {
        {"hostile/jpeg-progressive-16384x16384.jpg", StatusKind::TooLarge,
         "decoding it would take 1536 MiB", true},
        {"hostile/jpeg-progressive-13392x13392.jpg", StatusKind::TooLarge,
         "decoding it would take 1026 MiB", true},
        {"hostile/jpeg-101-scans.jpg", StatusKind::TooLarge, "101 scans, more than the 100", true},
        {"hostile/webp-lossless-16383x16383.webp", StatusKind::TooLarge,
         "decoding it would take 2047 MiB", true},
        {"hostile/webp-lossless-12000x12000.webp", StatusKind::TooLarge,
         "decoding it would take 1098 MiB", true},
        {"hostile/webp-lossy-alpha-12000x12000.webp", StatusKind::TooLarge,
         "decoding it would take 1235 MiB", true},
        {"hostile/png-1x2000000.png", StatusKind::TooLarge,
         "a side may have at most 1048576 pixels", true},
        {"hostile/png-2000000x1-16bit.png", StatusKind::TooLarge,
         "a side may have at most 1048576 pixels", true},
        {"hostile/png-interlaced-16bit-10000x10000.png", StatusKind::TooLarge,
         "decoding it would take 1144 MiB", true},
        {"hostile/bmp-rle8-16385x16384.bmp", StatusKind::TooLarge, "more than the 268435456", true},
    };
    addWithTheRestOf(cases, hostile, "hostile",
                     [](const std::string& n) { return !n.ends_with(".py"); });
    // PngSuite's damaged pictures: colour types, bit depths, checksums, a missing image
    // data chunk. A damaged signature leaves a file that is no PNG, so its format is
    // not one that is read.
    const std::vector<BrokenCase> pngSuite = {
        {"pngsuite/xc1n0g08.png", StatusKind::Damaged, "", true},
        {"pngsuite/xc9n2c08.png", StatusKind::Damaged, "", true},
        {"pngsuite/xcrn0g04.png", StatusKind::Unsupported, "", true},
        {"pngsuite/xcsn0g01.png", StatusKind::Damaged, "", false},
        {"pngsuite/xd0n2c08.png", StatusKind::Damaged, "", true},
        {"pngsuite/xd3n2c08.png", StatusKind::Damaged, "", true},
        {"pngsuite/xd9n2c08.png", StatusKind::Damaged, "", true},
        {"pngsuite/xdtn0g01.png", StatusKind::Damaged, "", false},
        {"pngsuite/xhdn0g08.png", StatusKind::Damaged, "", true},
        {"pngsuite/xlfn0g04.png", StatusKind::Unsupported, "", true},
        {"pngsuite/xs1n0g01.png", StatusKind::Unsupported, "", true},
        {"pngsuite/xs2n0g01.png", StatusKind::Unsupported, "", true},
        {"pngsuite/xs4n0g01.png", StatusKind::Unsupported, "", true},
        {"pngsuite/xs7n0g01.png", StatusKind::Unsupported, "", true},
    };
    addWithTheRestOf(cases, pngSuite, "pngsuite", [](const std::string& n) {
        return n.starts_with("x") && n.ends_with(".png");
    });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenPictureTest, ::testing::ValuesIn(brokenCases()));

}  // namespace

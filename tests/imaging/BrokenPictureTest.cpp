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
    if (c.failsAtHeader) {
        EXPECT_TRUE(failedAtHeader) << status.message();
    }
}

std::vector<BrokenCase> brokenCases() {
    std::vector<BrokenCase> cases = {
        {"broken/png-truncated.png", "truncated", false},
        {"broken/png-bad-header-crc.png", "", true},
        {"broken/png-huge-header.png", "100000 x 100000", true},
        {"broken/png-huge-interlaced.png", "more than the 268435456", true},
        {"broken/png-palette-missing.png", "PLTE", true},
        {"broken/png-data-short.png", "", false},
        {"broken/png-width-zero.png", "width", true},
        {"broken/bmp-huge-header.bmp", "100000 x 100000", true},
        {"broken/bmp-offset-beyond-file.bmp", "offset 1000000", true},
        {"broken/bmp-offset-into-header.bmp", "points into its header", true},
        {"broken/bmp-width-negative.bmp", "-4 x 4", true},
        {"broken/bmp-height-most-negative.bmp", "-2147483648", true},
        {"broken/bmp-run-length-top-down.bmp", "must be stored bottom-up", true},
        {"broken/bmp-bits-7.bmp", "7 bits", true},
        {"broken/bmp-header-size-20.bmp", "20 bytes", true},
        {"broken/bmp-truncated.bmp", "truncated", true},
        {"broken/bmp-masks-split.bmp", "masks", true},
        {"broken/bmp-header-only.bmp", "truncated", true},
        {"broken/jpeg-truncated.jpg", "truncated", false},
        {"broken/jpeg-scan-cut.jpg", "damaged JPEG data: part of the picture's data is missing",
         false},
        {"broken/jpeg-progressive-scan-cut.jpg",
         "damaged JPEG data: part of the picture's data is missing", false},
        {"broken/jpeg-no-frame.jpg", "no frame header", true},
        {"broken/jpeg-garbage.jpg", "damaged", true},
        {"broken/jpeg-segment-beyond-file.jpg", "truncated", true},
        {"broken/webp-truncated.webp", "", false},
        {"broken/webp-garbage.webp", "damaged", false},
        {"broken/empty.png", "empty", true},
        {"broken/text.png", "not a PNG, JPEG, WebP or BMP picture", true},
        {"no-such-file.png", "No such file", true},
        {"pictures", "folder", true},
    };
    // Small files that ask for gigabytes or minutes: refused by the decoding limits.
    const std::vector<BrokenCase> hostile = {
        {"hostile/jpeg-progressive-16384x16384.jpg", "decoding it would take 1536 MiB", true},
        {"hostile/jpeg-progressive-13392x13392.jpg", "decoding it would take 1026 MiB", true},
        {"hostile/jpeg-101-scans.jpg", "101 scans, more than the 100", true},
        {"hostile/webp-lossless-16383x16383.webp", "decoding it would take 2047 MiB", true},
        {"hostile/webp-lossless-12000x12000.webp", "decoding it would take 1098 MiB", true},
        {"hostile/webp-lossy-alpha-12000x12000.webp", "decoding it would take 1235 MiB", true},
        {"hostile/png-1x2000000.png", "a side may have at most 1048576 pixels", true},
        {"hostile/png-2000000x1-16bit.png", "a side may have at most 1048576 pixels", true},
        {"hostile/png-interlaced-16bit-10000x10000.png", "decoding it would take 1144 MiB", true},
        {"hostile/bmp-rle8-16385x16384.bmp", "more than the 268435456", true},
    };
    cases.insert(cases.end(), hostile.begin(), hostile.end());
    for (const std::string& name :
         dataFiles("hostile", [](const std::string& n) { return !n.ends_with(".py"); })) {
        const std::string file = "hostile/" + name;
        if (std::none_of(hostile.begin(), hostile.end(),
                         [&file](const BrokenCase& c) { return c.file == file; }))
            cases.push_back({file, "", false});
    }
    // PngSuite's damaged pictures: bad signatures, colour types, bit depths,
    // checksums, a missing image data chunk.
    for (const std::string& name : dataFiles("pngsuite", [](const std::string& n) {
             return n.starts_with("x") && n.ends_with(".png");
         }))
        cases.push_back({"pngsuite/" + name, "", false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenPictureTest, ::testing::ValuesIn(brokenCases()));

}  // namespace

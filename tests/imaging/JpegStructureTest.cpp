// The JPEG marker walk: frame, first scan and the number of scans as the decoder
// meets them, through scan data, restarts, stuffed bytes and segments between scans;
// and the refusals of damaged marker structure.
#include "imaging/JpegStructure.h"

#include "imaging/InputFile.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The walk over the bytes in memory, and over the same bytes in a file read a few
// bytes at a time, which must agree: the small windows put every marker, fill byte,
// stuffed byte and segment across a window's edge somewhere.
Status walk(const Bytes& jpeg, JpegStructure& s) {
    // The in-memory walk is the reference that every windowed file read below must reproduce
    // exactly.
    const Status inMemory = readJpegStructure(jpeg.data(), jpeg.size(), s);
    SandboxDir sandbox;
    const std::string path =
        (std::filesystem::path(sandbox.path().toStdString()) / "walk.jpg").string();
    // The temporary stream is destroyed at the end of this full expression, which flushes and
    // closes the file before InputFile opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    // A window of 1 splits every two-byte marker and length field. Windows of 2, 3 and 5 land
    // segment and marker boundaries at different offsets within a window. 64 and 65536 read much
    // more per call.
    for (const std::size_t window : {1, 2, 3, 5, 64, 65536}) {
        SCOPED_TRACE("read " + std::to_string(window) + " bytes at a time");
        // Each window gets a fresh file and structure, so no state from an earlier read can make
        // the results agree.
        InputFile file;
        EXPECT_TRUE(file.open(path).ok());
        JpegStructure fromFile;
        const Status status = readJpegStructure(file, fromFile, window);
        EXPECT_EQ(status.ok(), inMemory.ok());
        // The message and kind must match as well, so a refusal through windows must use the same
        // words as the one from memory.
        EXPECT_EQ(status.message(), inMemory.message());
        EXPECT_EQ(status.kind(), inMemory.kind());
        // Fields are compared even when the walk is refused, so whatever a failed walk leaves
        // behind must also be the same both ways.
        EXPECT_EQ(fromFile.width, s.width);
        EXPECT_EQ(fromFile.height, s.height);
        EXPECT_EQ(fromFile.progressive, s.progressive);
        EXPECT_EQ(fromFile.firstScanComponents, s.firstScanComponents);
        EXPECT_EQ(fromFile.scans, s.scans);
        EXPECT_EQ(fromFile.coefficientBytes(), s.coefficientBytes());
    }
    return inMemory;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The big-endian length counts its own two bytes and the body but not the marker. For example,
// kApp0's five-byte body gives the bytes ff e0 00 07.
Bytes segment(std::uint8_t marker, const Bytes& body) {
    const std::size_t length = body.size() + 2;
    return Bytes{0xff, marker, static_cast<std::uint8_t>(length >> 8),
                 static_cast<std::uint8_t>(length & 0xff)} +
           body;
}

// A frame of `width` x `height` with one component per sampling byte (0xHV).
Bytes frame(std::uint8_t marker, std::uint16_t width, std::uint16_t height,
            const Bytes& samplings) {
    // Precision 8, then height before width, each big-endian, then the component count. Each
    // component is an id from 1, its sampling byte and quantisation table 0. A 17 x 9 grey frame
    // has a nine-byte body and length 11.
    Bytes body{8,
               static_cast<std::uint8_t>(height >> 8),
               static_cast<std::uint8_t>(height),
               static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(width),
               static_cast<std::uint8_t>(samplings.size())};
    for (std::size_t i = 0; i < samplings.size(); ++i)
        body = body + Bytes{static_cast<std::uint8_t>(i + 1), samplings[i], 0};
    return segment(marker, body);
}

// The count, an id from 1 and table byte 0 per component, then spectral range 0..63 and
// approximation 0. scan(1) has a six-byte body and length 8, which is the header the comment case
// below hides inside a comment.
Bytes scan(std::uint8_t components) {
    Bytes body{components};
    for (std::uint8_t i = 0; i < components; ++i)
        body = body + Bytes{static_cast<std::uint8_t>(i + 1), 0};
    return segment(0xda, body + Bytes{0, 63, 0});
}

const Bytes kStart{0xff, 0xd8};
const Bytes kEnd{0xff, 0xd9};
const Bytes kApp0 = segment(0xe0, {'J', 'F', 'I', 'F', 0});
// The 0xff followed by 0x00 must be read as data inside a scan, never as a marker.
const Bytes kData{0x12, 0x34, 0xff, 0x00, 0x56};  // with a stuffed 0xff

// Every file is 17 x 9, so only these fields vary. keepsAllCoefficients is expected true in each
// case here that is progressive or spreads its components over several scans, and false for a
// single baseline scan.
struct WalkCase {
    std::string desc;
    Bytes file;
    bool progressive;
    unsigned components;
    unsigned firstScanComponents;
    // The scan headers counted before the end-of-image marker; scans after it are not counted.
    std::uint32_t scans;
    bool keepsAllCoefficients;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.desc; }

class JpegWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(JpegWalkTest, FindsFrameAndScans) {
    const WalkCase& c = GetParam();
    JpegStructure s;
    const Status status = walk(c.file, s);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(s.width, 17u);
    EXPECT_EQ(s.height, 9u);
    EXPECT_EQ(s.progressive, c.progressive);
    EXPECT_EQ(s.components.size(), c.components);
    EXPECT_EQ(s.firstScanComponents, c.firstScanComponents);
    EXPECT_EQ(s.scans, c.scans);
    EXPECT_EQ(s.keepsAllCoefficients(), c.keepsAllCoefficients);
}

// Restart markers (ff d0, ff d1) and the fill byte before ff d1 sit inside entropy data and do not
// end the scan. The comment segment's ff da is skipped by its length, so only two scans count.
// After the 0xdd segment, the stray 00 01 bytes are skipped up to the next marker. Both "cut
// short" cases are accepted with the counts reached so far, not refused.
INSTANTIATE_TEST_SUITE_P(
    Files, JpegWalkTest,
    ::testing::Values(
        WalkCase{"baseline, one interleaved scan",
                 kStart + kApp0 + frame(0xc0, 17, 9, {0x22, 0x11, 0x11}) + scan(3) + kData + kEnd,
                 false, 3, 3, 1, false},
        WalkCase{"baseline grey", kStart + frame(0xc0, 17, 9, {0x11}) + scan(1) + kData + kEnd,
                 false, 1, 1, 1, false},
        WalkCase{"components in separate scans",
                 kStart + frame(0xc1, 17, 9, {0x11, 0x11, 0x11}) + scan(1) + kData + scan(1) +
                     kData + scan(1) + kData + kEnd,
                 false, 3, 1, 3, true},
        WalkCase{"progressive, a table between scans",
                 kStart + frame(0xc2, 17, 9, {0x11, 0x11, 0x11}) + scan(3) + kData +
                     segment(0xc4, {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                     scan(1) + kData + kEnd,
                 true, 3, 3, 2, true},
        WalkCase{"arithmetic progressive", kStart + frame(0xca, 17, 9, {0x11}) + scan(1) + kEnd,
                 true, 1, 1, 1, true},
        WalkCase{"restart markers and fill bytes inside the scan data",
                 kStart + frame(0xc0, 17, 9, {0x11}) + scan(1) + kData +
                     Bytes{0xff, 0xd0, 0x01, 0xff, 0xff, 0xd1, 0x02} + kEnd,
                 false, 1, 1, 1, false},
        WalkCase{"a comment between scans that holds a start-of-scan marker",
                 kStart + frame(0xc2, 17, 9, {0x11}) + scan(1) + kData +
                     segment(0xfe, {0xff, 0xda, 0x00, 0x08}) + scan(1) + kEnd,
                 true, 1, 1, 2, true},
        WalkCase{"stray bytes before a marker between scans",
                 kStart + frame(0xc2, 17, 9, {0x11}) + scan(1) + kData + segment(0xdd, {0, 4}) +
                     Bytes{0x00, 0x01} + scan(1) + kEnd,
                 true, 1, 1, 2, true},
        WalkCase{"stray bytes and a stuffed zero before a marker in the header, which the "
                 "decoder skips",
                 kStart + kApp0 + Bytes{0x12, 0xff, 0x00, 0x34} + frame(0xc0, 17, 9, {0x11}) +
                     scan(1) + kData + kEnd,
                 false, 1, 1, 1, false},
        WalkCase{"scans after the end of the picture do not count",
                 kStart + frame(0xc2, 17, 9, {0x11}) + scan(1) + kData + kEnd + scan(1) + kData,
                 true, 1, 1, 1, true},
        WalkCase{"scan data cut short", kStart + frame(0xc2, 17, 9, {0x11}) + scan(1) + kData, true,
                 1, 1, 1, true},
        WalkCase{"a segment after the scan cut short",
                 kStart + frame(0xc2, 17, 9, {0x11}) + scan(1) + kData +
                     Bytes{0xff, 0xc4, 0x00, 0x40, 1},
                 true, 1, 1, 1, true}));

// reason is a fragment that must appear in the message, not the whole message.
struct RefusalCase {
    std::string desc;
    Bytes file;
    std::string reason;
    StatusKind kind;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.desc; }

class JpegWalkRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(JpegWalkRefusalTest, NamesTheReason) {
    const RefusalCase& c = GetParam();
    JpegStructure s;
    const Status status = walk(c.file, s);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.message().find(c.reason), std::string::npos) << status.message();
    EXPECT_EQ(status.kind(), c.kind) << status.message();
}

// A length field of 1 is below the minimum of 2, so the segment is Damaged ("too short"). A length
// of 0x1000 with three body bytes runs past the end, so it is Truncated, a different kind. Stray
// bytes that never reach a marker before the end are refused, unlike the walk cases where a real
// marker follows them. A frame with no components has only a six-byte body.
INSTANTIATE_TEST_SUITE_P(
    Files, JpegWalkRefusalTest,
    ::testing::Values(RefusalCase{"no start-of-image marker", Bytes{0x00, 0xd8} + kEnd,
                                  "no start-of-image", StatusKind::Damaged},
                      RefusalCase{"end of picture before a frame", kStart + kApp0 + kEnd,
                                  "no frame header", StatusKind::Damaged},
                      RefusalCase{"scan before a frame", kStart + scan(1) + kData + kEnd,
                                  "no frame header", StatusKind::Damaged},
                      RefusalCase{"a frame without scans",
                                  kStart + frame(0xc0, 17, 9, {0x11}) + kEnd, "no image data",
                                  StatusKind::Damaged},
                      RefusalCase{"garbage where a marker belongs, to the end of the file",
                                  kStart + Bytes{0x12, 0x34, 0xff, 0x00, 0x56},
                                  "a marker was expected", StatusKind::Damaged},
                      RefusalCase{"a segment shorter than its length field",
                                  kStart + Bytes{0xff, 0xe0, 0x00, 0x01} + kEnd, "too short",
                                  StatusKind::Damaged},
                      RefusalCase{"a segment that runs past the file",
                                  kStart + Bytes{0xff, 0xe0, 0x10, 0x00, 1, 2, 3}, "truncated",
                                  StatusKind::Truncated},
                      RefusalCase{"a file that ends inside the header", kStart + Bytes{0xff},
                                  "truncated", StatusKind::Truncated},
                      RefusalCase{"a frame without components",
                                  kStart + frame(0xc0, 17, 9, {}) + kEnd, "short frame header",
                                  StatusKind::Damaged},
                      RefusalCase{"two frames",
                                  kStart + frame(0xc0, 17, 9, {0x11}) + frame(0xc0, 17, 9, {0x11}) +
                                      scan(1) + kEnd,
                                  "two frame headers", StatusKind::Damaged}));

// The expected scan counts of real files, reached by the memory walk and by every window size
// alike.
TEST(JpegWalk, RealFilesWalkAlikeFromMemoryAndFile) {
    const struct {
        const char* file;
        std::uint32_t scans;
    } cases[] = {{"pictures/photo-progressive.jpg", 10},
                 {"pictures/photo-restarts.jpg", 1},
                 {"pictures/photo-cmyk.jpg", 1},
                 {"limits/jpeg-100-scans.jpg", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The whole file is read into memory so the same bytes feed walk, which writes them back
        // to a sandbox file for the windowed reads.
        std::ifstream in(std::string(OVINTA_TEST_DATA) + "/" + c.file, std::ios::binary);
        const Bytes jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        JpegStructure s;
        const Status status = walk(jpeg, s);
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(s.scans, c.scans);
    }
}

// The decoder's copy of every coefficient: blocks of 8 x 8 samples, each component
// at its own sampling, rounded up to whole sampling units, 128 bytes a block.
TEST(JpegCoefficientBytes, FollowsTheSampling) {
    // Each component pairs two sampling factors, listed in the same order as the sampling nibbles
    // of frame().
    struct Case {
        std::uint32_t width, height;
        std::vector<JpegStructure::Component> components;
        std::uint64_t blocks;
    };
    // For 17 x 9 grey: ceil(17/8) = 3 and ceil(9/8) = 2, so 6 blocks, or 768 bytes. For 4:2:0, the
    // unit is 16 x 16: 17 wide needs 2 units, so luma is 4 blocks wide, and 9 high needs 1 unit,
    // so luma is 2 high, giving 8 blocks plus 2 for each chroma, 12 in all.
    const Case cases[] = {
        {8, 8, {{1, 1}}, 1},
        {17, 9, {{1, 1}}, 3 * 2},
        // 4:2:0: luma 3 x 2 blocks rounded up to 4 x 2; each chroma 2 x 1.
        {17, 9, {{2, 2}, {1, 1}, {1, 1}}, 4 * 2 + 2 + 2},
        // 4:2:2: luma 3 x 2 rounded to 4 x 2; chroma 2 x 2.
        {17, 9, {{2, 1}, {1, 1}, {1, 1}}, 4 * 2 + 2 * 2 + 2 * 2},
        {16384, 16384, {{1, 1}, {1, 1}, {1, 1}}, 3ull * 2048 * 2048},
    };
    for (const Case& c : cases) {
        JpegStructure s;
        s.width = c.width;
        s.height = c.height;
        s.components = c.components;
        // 128 bytes is 64 coefficients of two bytes each. The largest case is 3 x 2048 x 2048
        // blocks, 1,610,612,736 bytes.
        EXPECT_EQ(s.coefficientBytes(), c.blocks * 128)
            << c.width << " x " << c.height << ", " << c.components.size() << " components";
    }
}

}  // namespace

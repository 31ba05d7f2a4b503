// The JPEG reader decodes rows as they are asked for, straight into the caller's
// rows: any split into bands gives the pixels of one whole read and of Qt's reader;
// a file cut short fails on the band that reaches the cut, not before and not after;
// warnings that leave a picture (stray bytes, odd segments) still give it, while data
// missing from a scan does not; and the decoder holds its own limits on scans and
// coefficient memory.
//
// Fixtures: pictures/photo-420.jpg (75 x 61, 4:2:0 sampling, so rows depend on the
// rows below them) is `convert -seed 7 -size 75x61 plasma:fractal -sampling-factor
// 2x2 -quality 85`; pictures/photo-restarts.jpg (64 x 80, 4:4:4, a restart marker
// after every eight rows) is the same plasma with -seed 11 through `cjpeg -sample 1x1
// -restart 1 -quality 85`.
#include "imaging/PictureTestSupport.h"

#include "imaging/JpegRowDecoder.h"
#include "imaging/PictureReader.h"
#include "support/SandboxDir.h"

#include <fstream>
#include <functional>
#include <iterator>

using namespace picturetest;

namespace {

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Offsets of the markers `first`..`last` (second byte) that follow the first scan header.
std::vector<std::size_t> markersInScans(const std::vector<std::uint8_t>& jpeg, std::uint8_t first,
                                        std::uint8_t last) {
    std::vector<std::size_t> found;
    bool inScans = false;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xff) continue;
        if (jpeg[i + 1] == 0xda) inScans = true;
        if (inScans && jpeg[i + 1] >= first && jpeg[i + 1] <= last) found.push_back(i);
    }
    return found;
}

struct BandCase {
    std::string file;
    int qtTolerance;  // CMYK: Qt converts inverted inks by a slightly different rounding
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.file; }

class JpegBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(JpegBandTest, AnyBandsGiveTheWholeReadAndQtsPixels) {
    const std::string path = dataPath(GetParam().file);
    Pixels whole;
    PictureInfo info;
    ASSERT_TRUE(PictureReader::readInfo(path, info).ok());
    const Status read = readPixels(path, info.height, whole);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_TRUE(samePixels(whole, qtPixels(path), GetParam().qtTolerance));
    for (const std::uint32_t band : {1u, 2u, 7u, 8u, 15u, 16u, 17u, 33u}) {
        Pixels banded;
        const Status s = readPixels(path, band, banded);
        ASSERT_TRUE(s.ok()) << s.message();
        EXPECT_TRUE(samePixels(banded, whole)) << "in bands of " << band;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegBandTest,
                         ::testing::Values(BandCase{"pictures/photo-420.jpg", 0},
                                           BandCase{"pictures/photo-restarts.jpg", 0},
                                           BandCase{"pictures/photo-progressive.jpg", 0},
                                           BandCase{"pictures/photo-grey.jpg", 0},
                                           BandCase{"pictures/photo-cmyk.jpg", 1}));

// photo-restarts.jpg cut just after the restart marker that follows eight-row stripe
// `stripe`: rows up to 8 * (stripe + 1) are whole, the rest are missing.
TEST(JpegReader, FileCutShortFailsOnTheBandThatReachesTheCut) {
    const std::string source = dataPath("pictures/photo-restarts.jpg");
    const std::vector<std::uint8_t> jpeg = fileBytes(source);
    const std::vector<std::size_t> restarts = markersInScans(jpeg, 0xd0, 0xd7);
    ASSERT_EQ(restarts.size(), 9u);
    const Pixels intact = qtPixels(source);
    SandboxDir sandbox;
    const std::string cut =
        (std::filesystem::path(sandbox.path().toStdString()) / "cut.jpg").string();

    for (const std::size_t stripe : {0u, 3u, 8u}) {
        writeBytes(cut, {jpeg.begin(), jpeg.begin() + static_cast<long>(restarts[stripe] + 2)});
        const std::uint32_t firstMissing = 8 * static_cast<std::uint32_t>(stripe + 1);
        for (const std::uint32_t band : {1u, 5u, 8u, 13u, 80u}) {
            SCOPED_TRACE("cut after row " + std::to_string(firstMissing) + ", bands of " +
                         std::to_string(band));
            std::unique_ptr<PictureReader> reader;
            ASSERT_TRUE(PictureReader::open(cut, reader).ok());
            Pixels got = blankPixels(64, 80);
            std::uint32_t y = 0;
            Status status = Status::success();
            while (reader->rowsLeft() > 0) {
                const std::uint32_t rows = std::min(band, reader->rowsLeft());
                status = reader->readRows(got.at(0, y), 64 * 4, rows);
                if (!status) break;
                y += rows;
            }
            ASSERT_FALSE(status.ok());
            EXPECT_NE(status.message().find("'" + cut + "': the file is truncated"),
                      std::string::npos)
                << status.message();
            EXPECT_EQ(status.kind(), StatusKind::Truncated);
            EXPECT_EQ(reader->rowsLeft(), 0u) << "a failed reader hands out nothing more";
            // The band that failed holds the first missing row...
            EXPECT_LE(y, firstMissing);
            EXPECT_GT(y + band, firstMissing);
            // ...and every row handed out before it is the intact picture's.
            for (std::uint32_t r = 0; r < y; ++r)
                ASSERT_TRUE(std::equal(got.at(0, r), got.at(0, r) + 64 * 4, intact.at(0, r)))
                    << "row " << r;
        }
    }
}

// What real cameras' and editors' files often carry, and libjpeg only warns of, still
// gives the picture, pixel for pixel: each case edits a good file.
struct QuirkCase {
    const char* desc;
    const char* source;
    std::function<void(std::vector<std::uint8_t>&)> edit;
};

void PrintTo(const QuirkCase& c, std::ostream* os) { *os << c.desc; }

class JpegQuirkTest : public ::testing::TestWithParam<QuirkCase> {};

TEST_P(JpegQuirkTest, StillGivesThePicture) {
    const QuirkCase& c = GetParam();
    const std::string source = dataPath(c.source);
    std::vector<std::uint8_t> jpeg = fileBytes(source);
    c.edit(jpeg);
    SandboxDir sandbox;
    const std::string edited =
        (std::filesystem::path(sandbox.path().toStdString()) / "quirk.jpg").string();
    writeBytes(edited, jpeg);
    Pixels ours;
    const Status status = readPixels(edited, 5, ours);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(samePixels(ours, qtPixels(source)));
}

void insertBefore(std::vector<std::uint8_t>& jpeg, std::size_t at,
                  std::vector<std::uint8_t> bytes) {
    jpeg.insert(jpeg.begin() + static_cast<long>(at), bytes.begin(), bytes.end());
}

std::size_t endOfImage(const std::vector<std::uint8_t>& jpeg) { return jpeg.size() - 2; }

INSTANTIATE_TEST_SUITE_P(
    Edits, JpegQuirkTest,
    ::testing::Values(
        QuirkCase{
            "stray bytes between scans", "pictures/photo-progressive.jpg",
            [](std::vector<std::uint8_t>& jpeg) {
                insertBefore(jpeg, markersInScans(jpeg, 0xda, 0xda).at(1), {0x12, 0x34, 0x56});
            }},
        QuirkCase{"stray bytes before the end of the picture", "pictures/photo.jpg",
                  [](std::vector<std::uint8_t>& jpeg) {
                      insertBefore(jpeg, endOfImage(jpeg), {0x00, 0x3c, 0x00});
                  }},
        QuirkCase{"stray bytes between header segments", "pictures/photo.jpg",
                  [](std::vector<std::uint8_t>& jpeg) {
                      insertBefore(jpeg, 20, {0x00, 0x12});
                  }},
        QuirkCase{"fill bytes before a marker", "pictures/photo.jpg",
                  [](std::vector<std::uint8_t>& jpeg) {
                      insertBefore(jpeg, 20, {0xff, 0xff});
                  }},
        QuirkCase{
            "an application segment of odd length", "pictures/photo.jpg",
            [](std::vector<std::uint8_t>& jpeg) {
                insertBefore(jpeg, 2, {0xff, 0xe1, 0x00, 0x09, 'E', 'x', 'i', 'f', 0, 0, 0x4d});
            }},
        QuirkCase{"data after the end of the picture", "pictures/photo-420.jpg",
                  [](std::vector<std::uint8_t>& jpeg) {
                      const std::string trailer = "camera maker's trailer";
                      jpeg.insert(jpeg.end(), trailer.begin(), trailer.end());
                  }},
        QuirkCase{"a restart interval padded with stray bytes", "pictures/photo-restarts.jpg",
                  [](std::vector<std::uint8_t>& jpeg) {
                      insertBefore(jpeg, markersInScans(jpeg, 0xd0, 0xd7).at(2), {0x00, 0x00});
                  }},
        QuirkCase{"the end marker left out of a picture in one scan", "pictures/photo-420.jpg",
                  [](std::vector<std::uint8_t>& jpeg) { jpeg.resize(endOfImage(jpeg)); }},
        QuirkCase{"the end marker left out of a grey picture", "pictures/photo-grey.jpg",
                  [](std::vector<std::uint8_t>& jpeg) { jpeg.resize(endOfImage(jpeg)); }}));

// Without its end marker, a picture in several scans, or with restart intervals, may
// as well have been cut just before a scan or a restart marker: libjpeg says no more
// than that the file ended, and would fill the rest with grey. Its arithmetic decoder
// does not even say when a scan's data runs out. Such a file is refused, whole or cut
// there. (photo-arithmetic.jpg: `cjpeg -arithmetic -quality 85` of photo.png.)
TEST(JpegReader, FileWithoutItsEndMarkerIsRefusedWhenDataMayBeMissing) {
    struct Case {
        const char* name;
        std::uint8_t marker;  // the cut is before the last of these; 0: halfway
    };
    for (const Case& c :
         {Case{"pictures/photo-progressive.jpg", 0xda}, Case{"pictures/photo-restarts.jpg", 0xd7},
          Case{"pictures/photo-arithmetic.jpg", 0}}) {
        std::vector<std::uint8_t> whole = fileBytes(dataPath(c.name));
        whole.resize(endOfImage(whole));
        const std::size_t last = c.marker == 0
                                     ? whole.size() / 2
                                     : markersInScans(whole, c.marker & 0xf8, c.marker).back();
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(last));
        SandboxDir sandbox;
        const std::string path =
            (std::filesystem::path(sandbox.path().toStdString()) / "no-end.jpg").string();
        for (const std::vector<std::uint8_t>& bytes : {whole, cut}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bytes.size()) + " bytes");
            writeBytes(path, bytes);
            Pixels ours;
            const Status status = readPixels(path, 5, ours);
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.message(),
                      "cannot read picture '" + path + "': the file is truncated");
            EXPECT_EQ(status.kind(), StatusKind::Truncated);
        }
    }
}

// The decoder's own limits, beside those checked when a picture is opened: they hold
// for a file that changed after it was opened.
TEST(JpegRowDecoder, RefusesScansAndCoefficientMemoryBeyondItsLimits) {
    struct Case {
        const char* file;
        std::uint32_t maxScans;
        std::uint64_t maxMemory;
        const char* reason;  // empty: every row is decoded
        StatusKind kind;
    } const cases[] = {
        {"pictures/photo-progressive.jpg", 100, 1u << 20, "", StatusKind::None},
        {"pictures/photo-progressive.jpg", 2, 1u << 20, "more than the 2 scans",
         StatusKind::TooLarge},
        {"pictures/photo-progressive.jpg", 100, 4096, "more memory than a picture may take",
         StatusKind::TooLarge},
        // A baseline picture keeps no coefficients: it needs no more than its rows.
        {"pictures/photo.jpg", 1, 16384, "", StatusKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + std::to_string(c.maxScans) + " scans, " +
                     std::to_string(c.maxMemory) + " bytes");
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
            std::fopen(dataPath(c.file).c_str(), "rb"), std::fclose);
        ASSERT_TRUE(file);
        JpegRowDecoder decoder;
        std::vector<std::uint8_t> rows(48 * 4 * 32);
        const bool ok = decoder.readHeader(file.get(), c.maxScans, c.maxMemory) &&
                        decoder.start() && decoder.readRows(rows.data(), 48 * 4, 32);
        if (std::string(c.reason).empty()) {
            EXPECT_TRUE(ok) << decoder.reason();
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(decoder.reason().find(c.reason), std::string::npos) << decoder.reason();
            EXPECT_EQ(decoder.kind(), c.kind) << decoder.reason();
        }
    }
}

}  // namespace

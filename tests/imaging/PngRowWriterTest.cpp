// PNG pictures written row by row read back, through libspng, exactly as given.
#include "PngDecodeForTest.h"
#include "WriterTestSupport.h"

#include "imaging/PngRowWriter.h"
#include "support/SandboxDir.h"

#include <zlib.h>
#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>

using namespace writertest;

namespace {

std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

struct Chunk {
    std::string type;
    std::size_t offset;  // of its data
    std::uint32_t length;
};

// Walks the file's chunks the way a strict reader does: signature, every CRC, IHDR
// first, IDATs in one run, IEND last and nothing after it, and a zlib stream in the
// IDATs that inflates (checking its Adler-32) to exactly `rawBytes`.
void checkStructure(const std::vector<std::uint8_t>& file, std::size_t rawBytes,
                    std::vector<Chunk>& chunks) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_GE(file.size(), 8u);
    ASSERT_TRUE(std::equal(signature, signature + 8, file.begin()));
    std::size_t at = 8;
    while (at < file.size()) {
        ASSERT_LE(at + 12, file.size()) << "chunk header cut short";
        const std::uint32_t length = bigEndian(&file[at]);
        ASSERT_LE(at + 12 + length, file.size()) << "chunk data cut short";
        const uLong crc = crc32(0, &file[at + 4], length + 4);
        EXPECT_EQ(crc, bigEndian(&file[at + 8 + length])) << "CRC of chunk " << chunks.size();
        chunks.push_back({std::string(file.begin() + static_cast<long>(at) + 4,
                                      file.begin() + static_cast<long>(at) + 8),
                          at + 8, length});
        at += 12 + length;
    }
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.front().length, 13u);
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(chunks.back().length, 0u);
    std::vector<std::uint8_t> compressed;
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT") << "chunk " << i;
        compressed.insert(compressed.end(), file.begin() + static_cast<long>(chunks[i].offset),
                          file.begin() + static_cast<long>(chunks[i].offset + chunks[i].length));
    }
    std::vector<std::uint8_t> raw(rawBytes + 1);
    z_stream z{};
    ASSERT_EQ(inflateInit(&z), Z_OK);
    z.next_in = compressed.data();
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(raw.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << (z.msg ? z.msg : "");
    EXPECT_EQ(z.total_out, rawBytes);
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the end of the zlib stream";
    inflateEnd(&z);
}

struct RoundTrip {
    const char* desc;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t rowsPerCall;  // how the rows are handed over
    int threads = 2;
    std::size_t segmentBytes = PngEncodeOptions{}.segmentBytes;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.desc; }

class PngRoundTripTest : public ::testing::TestWithParam<RoundTrip> {
protected:
    SandboxDir m_dir;
};

TEST_P(PngRoundTripTest, DecodesToTheSamePixelsFromAWellFormedFile) {
    const RoundTrip& c = GetParam();
    const std::string path = m_dir.path().toStdString() + "/joined.png";
    const auto pixels = mixedPicture(c.width, c.height, c.width * 31 + c.height);

    PngRowWriter writer;
    Status status =
        writer.open(path, c.width, c.height, PngEncodeOptions{c.threads, c.segmentBytes});
    ASSERT_TRUE(status.ok()) << status.message();
    for (std::uint32_t y = 0; y < c.height; y += c.rowsPerCall) {
        const std::uint32_t rows = std::min(c.rowsPerCall, c.height - y);
        status = writer.writeRows(pixels.data() + std::size_t{y} * c.width * 4, rows);
        ASSERT_TRUE(status.ok()) << status.message();
    }
    status = writer.finish();
    ASSERT_TRUE(status.ok()) << status.message();

    const std::vector<std::uint8_t> file = readFile(path);
    std::vector<Chunk> chunks;
    checkStructure(file, (std::size_t{c.width} * 4 + 1) * c.height, chunks);
    // One IDAT chunk per segment: the picture went through as many segments as planned.
    const std::size_t segmentRows =
        std::max<std::size_t>(1, c.segmentBytes / (std::size_t{c.width} * 4));
    EXPECT_EQ(chunks.size() - 2, (c.height + segmentRows - 1) / segmentRows);

    const DecodedPng decoded = decodePng(file);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.colourType, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
    EXPECT_EQ(decoded.bitDepth, 8);
    EXPECT_TRUE(decoded.rgba == pixels) << "pixels differ";
    EXPECT_EQ(namesIn(m_dir.path().toStdString()), std::set<std::string>{"joined.png"});
}

// Segments of 7 rows of 101 pixels, and of 7 rows of 37, so that heights and batches
// fall on, just before and just after segment edges.
constexpr std::size_t sevenRowsOf101 = 7 * 101 * 4;
constexpr std::size_t sevenRowsOf37 = 7 * 37 * 4;

INSTANTIATE_TEST_SUITE_P(
    Sizes, PngRoundTripTest,
    ::testing::Values(RoundTrip{"one pixel", 1, 1, 1}, RoundTrip{"one column", 1, 257, 3},
                      RoundTrip{"one column in many segments", 1, 1000, 100, 2, 64},
                      RoundTrip{"one column in two large segments", 1, 300000, 4096},
                      RoundTrip{"one row", 613, 1, 1},
                      RoundTrip{"one row wider than a segment", 5000, 1, 1, 2, 4096},
                      RoundTrip{"rows wider than a segment", 3001, 9, 2, 2, 4096},
                      RoundTrip{"odd width, row by row", 37, 13, 1},
                      RoundTrip{"odd width, all at once", 37, 13, 13},
                      RoundTrip{"odd width, many segments", 37, 100, 1, 2, sevenRowsOf37},
                      RoundTrip{"height a multiple of the segment", 101, 70, 70, 2, sevenRowsOf101},
                      RoundTrip{"one row past a segment edge", 101, 71, 4, 2, sevenRowsOf101},
                      RoundTrip{"one row short of a segment edge", 101, 69, 10, 2, sevenRowsOf101},
                      RoundTrip{"batches across segment edges", 101, 65, 10, 2, sevenRowsOf101},
                      RoundTrip{"several IDAT chunks", 401, 300, 64},
                      RoundTrip{"large, several segments", 1531, 700, 50},
                      RoundTrip{"on the calling thread", 129, 65, 7, 0, sevenRowsOf101},
                      RoundTrip{"one worker", 129, 65, 7, 1, sevenRowsOf101},
                      RoundTrip{"three workers", 129, 65, 7, 3, sevenRowsOf101}));

// The file depends on the picture and the segment size only, never on how many
// workers made it or how the rows were handed over.
TEST(PngRowWriterTest, SameBytesWhateverTheWorkersAndBatches) {
    SandboxDir dir;
    const std::uint32_t w = 203, h = 157;
    const auto pixels = mixedPicture(w, h, 9);
    std::vector<std::vector<std::uint8_t>> files;
    const std::pair<int, std::uint32_t> runs[] = {{0, h}, {1, 1}, {2, 5}, {3, 64}, {8, 13}};
    for (const auto& [threads, batch] : runs) {
        const std::string path = dir.path().toStdString() + "/t" + std::to_string(threads) + ".png";
        PngRowWriter writer;
        ASSERT_TRUE(writer.open(path, w, h, PngEncodeOptions{threads, 4 * w * 6}).ok());
        for (std::uint32_t y = 0; y < h; y += batch)
            ASSERT_TRUE(
                writer.writeRows(pixels.data() + std::size_t{y} * w * 4, std::min(batch, h - y))
                    .ok());
        ASSERT_TRUE(writer.finish().ok());
        files.push_back(readFile(path));
    }
    for (std::size_t i = 1; i < files.size(); ++i) EXPECT_TRUE(files[i] == files[0]) << "run " << i;
}

// A picture that compresses well (flat areas, repeated glyph-like marks) goes through
// the strong compressor, in parts when a segment is larger than it takes at once: the
// file still depends on the picture, segment size and level only, decodes to the
// pixels, and is smaller than the fast compressor alone makes it.
TEST(PngRowWriterTest, StrongCompressorKeepsPixelsAndBytesWhateverTheWorkers) {
    SandboxDir dir;
    const std::uint32_t w = 640, h = 300;
    std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4, 240);
    std::mt19937 random(4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[(std::size_t{y} * w + x) * 4];
            if (y % 16 < 11 && ((x * 7 + y * 3 + (x / 9) * 5) % 13 < 4))
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(20 + random() % 3);
            if (x > 600) p[2] = static_cast<std::uint8_t>(y);  // a gradient down the side
            p[3] = 255;
        }
    std::map<int, std::size_t> sizes;
    for (int level : {0, 6, 10}) {
        std::vector<std::vector<std::uint8_t>> files;
        for (int threads : {0, 1, 2, 3}) {
            const std::string path = dir.path().toStdString() + "/s" + std::to_string(level) + "-" +
                                     std::to_string(threads) + ".png";
            PngRowWriter writer;
            // Segments of 150 rows: 384,000 bytes, more than the strong compressor
            // takes at once.
            PngEncodeOptions options{threads, std::size_t{w} * 4 * 150};
            options.strongLevel = level;
            ASSERT_TRUE(writer.open(path, w, h, options).ok());
            for (std::uint32_t y = 0; y < h; y += 37)
                ASSERT_TRUE(
                    writer.writeRows(pixels.data() + std::size_t{y} * w * 4, std::min(37u, h - y))
                        .ok());
            ASSERT_TRUE(writer.finish().ok());
            files.push_back(readFile(path));
        }
        for (std::size_t i = 1; i < files.size(); ++i)
            EXPECT_TRUE(files[i] == files[0]) << "level " << level << ", run " << i;
        const DecodedPng decoded = decodePng(files[0]);
        ASSERT_EQ(decoded.error, "") << "level " << level;
        EXPECT_TRUE(decoded.rgba == pixels) << "level " << level;
        sizes[level] = files[0].size();
    }
    EXPECT_LT(sizes[6], sizes[0]);
    EXPECT_LT(sizes[10], sizes[6]);
}

// Dropped while workers still hold segments: nothing is left, nothing hangs.
TEST(PngRowWriterTest, DroppedWithSegmentsInFlightLeavesNothing) {
    SandboxDir dir;
    const std::uint32_t w = 640, h = 480;
    const auto pixels = mixedPicture(w, h, 10);
    {
        PngRowWriter writer;
        ASSERT_TRUE(
            writer.open(dir.path().toStdString() + "/gone.png", w, h, PngEncodeOptions{2, 4 * w})
                .ok());
        ASSERT_TRUE(writer.writeRows(pixels.data(), h - 1).ok());
    }
    EXPECT_TRUE(namesIn(dir.path().toStdString()).empty());
}

// Reads the zlib data of all IDAT chunks and returns the filter type of each row.
std::vector<int> rowFilters(const std::vector<std::uint8_t>& file, std::uint32_t w,
                            std::uint32_t h) {
    std::vector<std::uint8_t> compressed;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = (std::uint32_t{file[at]} << 24) | (file[at + 1] << 16) |
                                     (file[at + 2] << 8) | file[at + 3];
        if (std::string(file.begin() + static_cast<long>(at) + 4,
                        file.begin() + static_cast<long>(at) + 8) == "IDAT")
            compressed.insert(compressed.end(), file.begin() + static_cast<long>(at) + 8,
                              file.begin() + static_cast<long>(at) + 8 + length);
        at += 12 + length;
    }
    const std::size_t stride = std::size_t{w} * 4 + 1;
    std::vector<std::uint8_t> raw(stride * h);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, compressed.data(), compressed.size()), Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    std::vector<int> filters;
    for (std::uint32_t y = 0; y < h; ++y) filters.push_back(raw[y * stride]);
    return filters;
}

// Flat areas, gradients and noise call for different filters; every one of the five
// must then undo exactly, which only a reader that applies them can show.
TEST(PngRowWriterTest, MixedContentUsesEveryFilterAndStillDecodesExactly) {
    SandboxDir dir;
    const std::string path = dir.path().toStdString() + "/mixed.png";
    const std::uint32_t w = 64, h = 160;
    std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
    std::mt19937 random(7);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[(std::size_t{y} * w + x) * 4];
            for (std::uint32_t c = 0; c < 4; ++c) {
                switch ((y / 8) % 5) {
                    case 0:
                        p[c] = static_cast<std::uint8_t>(random() % 3 + 255);
                        break;  // -1, 0 or 1
                    case 1:
                        p[c] = static_cast<std::uint8_t>(x * 4 + c * 60 + random() % 3);
                        break;
                    case 2:
                        p[c] = static_cast<std::uint8_t>(y * 5 + c * 60 + random() % 3);
                        break;
                    case 3: {  // each value near the mean of its left and upper neighbours
                        const unsigned left = x > 0 ? (p - 4)[c] : 0;
                        const unsigned up = (p - std::size_t{w} * 4)[c];
                        p[c] = static_cast<std::uint8_t>(((left + up) >> 1) + random() % 3 - 1);
                        break;
                    }
                    default:
                        p[c] = static_cast<std::uint8_t>(((x + y) * 2 + random() % 4) + c * 60);
                        break;
                }
            }
        }
    }
    PngRowWriter writer;
    ASSERT_TRUE(writer.open(path, w, h).ok());
    ASSERT_TRUE(writer.writeRows(pixels.data(), h).ok());
    ASSERT_TRUE(writer.finish().ok());

    const std::vector<std::uint8_t> file = readFile(path);
    const std::vector<int> filters = rowFilters(file, w, h);
    EXPECT_EQ(std::set<int>(filters.begin(), filters.end()), (std::set<int>{0, 1, 2, 3, 4}));
    const DecodedPng decoded = decodePng(file);
    ASSERT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.rgba == pixels);
}

TEST(PngRowWriterTest, SidesBeyondWhatPngStoresAreRefused) {
    SandboxDir dir;
    const std::string path = dir.path().toStdString() + "/huge.png";
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {0x80000000u, 1}, {1, 0x80000000u}, {0xffffffffu, 0xffffffffu}};
    for (const auto& [w, h] : sizes) {
        PngRowWriter writer;
        const Status status = writer.open(path, w, h);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.message(), "cannot write '" + path +
                                        "': the picture is too large for PNG (" +
                                        std::to_string(w) + " x " + std::to_string(h) + " pixels)");
        EXPECT_EQ(status.kind(), StatusKind::TooLarge);
    }
    EXPECT_TRUE(namesIn(dir.path().toStdString()).empty());
}

}  // namespace

// Parts handed over on their own threads, the later ones complete before the first
// has begun: the pieces wait and the file is whole, with the same bytes whatever the
// number of workers. Each part's first row may only use a filter that does not look
// at the row above, which another thread had.
TEST(PngRowWriterPartsTest, PartsFromSeveralThreadsMakeOnePicture) {
    SandboxDir dir;
    const std::uint32_t w = 97;
    const std::vector<std::uint32_t> heights = {40, 1, 23, 60};
    const std::uint32_t h = 124;
    const auto pixels = mixedPicture(w, h, 12);
    std::vector<std::vector<std::uint8_t>> files;
    for (int threads : {0, 1, 2, 3}) {
        const std::string path =
            dir.path().toStdString() + "/parts" + std::to_string(threads) + ".png";
        PngRowWriter writer;
        ASSERT_TRUE(writer.open(path, w, h, PngEncodeOptions{threads, 4 * w * 9}).ok());
        ASSERT_TRUE(writer.divide(heights).ok());
        std::vector<std::thread> parts;
        std::atomic<int> failures{0};
        std::uint32_t top = 0;
        std::vector<std::uint32_t> tops;
        for (std::uint32_t height : heights) {
            tops.push_back(top);
            top += height;
        }
        // The last parts first, in batches of 5 rows.
        for (std::size_t part = heights.size(); part-- > 0;) {
            auto run = [&, part] {
                for (std::uint32_t y = 0; y < heights[part]; y += 5) {
                    const std::uint32_t rows = std::min(5u, heights[part] - y);
                    const auto* rgba = pixels.data() + std::size_t{tops[part] + y} * w * 4;
                    if (!writer.writePartRows(part, rgba, rows).ok()) ++failures;
                }
            };
            if (threads >= 2)
                parts.emplace_back(run);
            else
                run();  // the inline encoder: one part after the other, still last first
        }
        for (std::thread& t : parts) t.join();
        ASSERT_EQ(failures, 0);
        const Status status = writer.finish();
        ASSERT_TRUE(status.ok()) << status.message();
        files.push_back(readFile(path));

        const std::vector<int> filters = rowFilters(files.back(), w, h);
        for (std::size_t part = 1; part < heights.size(); ++part)
            EXPECT_LE(filters[tops[part]], 1) << "first row of part " << part;
        const DecodedPng decoded = decodePng(files.back());
        ASSERT_EQ(decoded.error, "");
        EXPECT_TRUE(decoded.rgba == pixels) << "threads " << threads;
    }
    for (std::size_t i = 1; i < files.size(); ++i) EXPECT_TRUE(files[i] == files[0]) << "run " << i;
}

TEST(PngRowWriterPartsTest, MisfitPartsAndRowsAreRefusedAndLeaveNothing) {
    SandboxDir dir;
    const std::string folder = dir.path().toStdString();
    const std::uint32_t w = 8, h = 10;
    const auto pixels = mixedPicture(w, h, 3);
    struct Case {
        const char* desc;
        std::vector<std::uint32_t> heights;
        const char* reason;
    };
    for (const Case& c :
         {Case{"short", {4, 5}, "parts of 9 rows"}, Case{"long", {4, 7}, "parts of 11 rows"},
          Case{"empty part", {10, 0}, "has no rows"}}) {
        PngRowWriter writer;
        ASSERT_TRUE(writer.open(folder + "/misfit.png", w, h).ok());
        const Status status = writer.divide(c.heights);
        ASSERT_FALSE(status.ok()) << c.desc;
        EXPECT_NE(status.message().find(c.reason), std::string::npos) << status.message();
        EXPECT_EQ(status.kind(), StatusKind::Internal) << c.desc;
        EXPECT_FALSE(writer.finish().ok()) << c.desc;
        EXPECT_TRUE(namesIn(folder).empty()) << c.desc;
    }

    PngRowWriter writer;
    ASSERT_TRUE(writer.open(folder + "/misfit.png", w, h).ok());
    ASSERT_TRUE(writer.divide({4, 6}).ok());
    const Status tooMany = writer.writePartRows(0, pixels.data(), 5);
    ASSERT_FALSE(tooMany.ok());
    EXPECT_NE(tooMany.message().find("more rows than the 4 of part 0"), std::string::npos)
        << tooMany.message();
    EXPECT_EQ(tooMany.kind(), StatusKind::Internal);
    EXPECT_FALSE(writer.writePartRows(1, pixels.data(), 6).ok()) << "the writer stays failed";
    EXPECT_FALSE(writer.finish().ok());
    EXPECT_TRUE(namesIn(folder).empty());
}

// A writer given up on while another thread hands over a part far ahead (waiting for
// room, or about to): its call ends with a failure, finish fails, and nothing is left.
// (StackedJoinTest shows a thread that surely waits being let go.)
TEST(PngRowWriterPartsTest, AbandonStopsAPartAndLeavesNothing) {
    SandboxDir dir;
    const std::string folder = dir.path().toStdString();
    // Noise does not compress: 40 MiB of part 1 cannot all wait for part 0 (4 MiB of
    // pieces wait, 8 MiB of rows are encoded).
    const std::uint32_t w = 2048, partHeight = 5000;
    std::vector<std::uint8_t> noise(std::size_t{w} * 4 * partHeight);
    std::mt19937 random(11);
    for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
    PngRowWriter writer;
    ASSERT_TRUE(writer.open(folder + "/abandoned.png", w, 2 * partHeight).ok());
    ASSERT_TRUE(writer.divide({partHeight, partHeight}).ok());
    Status later = Status::success();
    std::thread ahead([&] { later = writer.writePartRows(1, noise.data(), partHeight); });
    // Part 0 never comes: part 1's pieces cannot be written, so it runs out of room.
    writer.abandon();
    ahead.join();
    EXPECT_FALSE(later.ok());
    EXPECT_FALSE(writer.finish().ok());
    EXPECT_TRUE(namesIn(folder).empty());
}

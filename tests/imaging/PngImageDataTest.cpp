// 8-bit RGB and RGBA PNGs, whose image data the reader takes straight from the file:
// files made here byte by byte, with every filter type and the image data split into
// chunks anywhere, read back exactly; damage of each kind refused with its reason; a
// file that merely ends after its last row accepted.
#include "PictureTestSupport.h"
#include "WriterTestSupport.h"

#include "support/SandboxDir.h"

#include <zlib.h>

#include <random>

using namespace picturetest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, as PNG stores lengths, sizes and CRCs.
void putBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk is length, type, data, then CRC. The CRC covers the type and data, data.size() + 4 bytes
// from typeAt, but not the length. badCrc flips its lowest bit.
void appendChunk(Bytes& file, const char* type, const Bytes& data, bool badCrc = false) {
    putBigEndian(file, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    const uLong crc = crc32(0, &file[typeAt], static_cast<uInt>(data.size() + 4));
    putBigEndian(file, static_cast<std::uint32_t>(crc) ^ (badCrc ? 1u : 0u));
}

// A picture of `channels` samples a pixel (3 or 4) and the same as RGBA.
struct Picture {
    std::uint32_t width = 0, height = 0;
    unsigned channels = 4;
    Bytes samples;
    Pixels rgba;
};

Picture makePicture(std::uint32_t width, std::uint32_t height, unsigned channels,
                    std::uint32_t seed) {
    Picture p{width, height, channels, {}, blankPixels(width, height)};
    const Bytes mixed = writertest::mixedPicture(width, height, seed);
    // Keeps the first `channels` samples of each mixedPicture pixel. The RGBA copy gets alpha 255
    // when there are 3 channels, as a reader expands RGB.
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        for (unsigned c = 0; c < channels; ++c) p.samples.push_back(mixed[i * 4 + c]);
        std::copy_n(&mixed[i * 4], 3, &p.rgba.rgba[i * 4]);
        p.rgba.rgba[i * 4 + 3] = channels == 4 ? mixed[i * 4 + 3] : 255;
    }
    return p;
}

// The rows filtered the plain way, row y with filter y % 5 unless `filterOf` says.
Bytes filteredRows(const Picture& p, int forcedType = -1) {
    // With 8-bit samples a pixel is `channels` bytes, so neighbours lie bpp bytes back. Row 0 is
    // filtered against zeros.
    const std::size_t bpp = p.channels, n = std::size_t{p.width} * bpp;
    const Bytes zeros(n, 0);
    Bytes out;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        const std::uint8_t* row = &p.samples[y * n];
        const std::uint8_t* up = y > 0 ? row - n : zeros.data();
        // With forcedType at -1, rows 0 to 4 use None, Sub, Up, Average and Paeth, and the cycle
        // repeats.
        const int type = forcedType >= 0 ? forcedType : static_cast<int>(y % 5);
        out.push_back(static_cast<std::uint8_t>(type));
        for (std::size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
            int predicted = 0;
            if (type == 1) predicted = a;
            if (type == 2) predicted = b;
            if (type == 3) predicted = (a + b) / 2;
            if (type == 4) {
                // These equal |p - a|, |p - b| and |p - c| for p = a + b - c, written without p,
                // so the Paeth choice is the standard one.
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            }
            out.push_back(static_cast<std::uint8_t>(row[i] - predicted));
        }
    }
    return out;
}

Bytes zlibStream(const Bytes& raw) {
    // compress2 at level 6 writes a zlib stream: a 2-byte header, deflate data, then a 4-byte
    // Adler-32. The buffer is cut to its real size.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

// Signature, IHDR, the stream cut into IDAT chunks at `cuts` (offsets into it; an
// offset twice gives an empty chunk), IEND.
Bytes pngFile(const Picture& p, const Bytes& stream, const std::vector<std::size_t>& cuts) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    putBigEndian(header, p.width);
    putBigEndian(header, p.height);
    // Bit depth 8; colour type 6 (RGBA) or 2 (RGB); compression, filter and interlace methods 0.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(p.channels == 4 ? 6 : 2), 0, 0, 0});
    appendChunk(file, "IHDR", header);
    // A tEXt chunk between IHDR and the image data, which the reader must step over.
    appendChunk(file, "tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    // The stream's end closes the last chunk, so k cuts give k + 1 IDAT chunks. A 1000-byte stream
    // with cuts {500, 996} gives chunks of 500, 496 and 4 bytes.
    ends.push_back(stream.size());
    for (std::size_t to : ends) {
        appendChunk(file, "IDAT",
                    Bytes(stream.begin() + static_cast<long>(from),
                          stream.begin() + static_cast<long>(to)));
        from = to;
    }
    appendChunk(file, "IEND", {});
    return file;
}

void save(const std::string& path, const Bytes& bytes) {
    writertest::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// One undamaged file to build and read back: its size, channels, how its stream is cut into
// chunks, and the rows asked for at once.
struct Sound {
    const char* desc;
    std::uint32_t width, height;
    unsigned channels;
    std::size_t chunkBytes;  // the stream cut every so many bytes; 0: one chunk
    std::uint32_t bandRows;  // rows a request
};

void PrintTo(const Sound& c, std::ostream* os) { *os << c.desc; }

class PngImageDataTest : public ::testing::TestWithParam<Sound> {
protected:
    SandboxDir m_dir;
};

TEST_P(PngImageDataTest, ReadsEveryFilterInChunksOfAnySize) {
    const Sound& c = GetParam();
    // Seeding with width + height gives each case different content.
    const Picture picture = makePicture(c.width, c.height, c.channels, c.width + c.height);
    const Bytes stream = zlibStream(filteredRows(picture));
    std::vector<std::size_t> cuts;
    if (c.chunkBytes > 0) {
        for (std::size_t at = c.chunkBytes; at < stream.size(); at += c.chunkBytes)
            cuts.push_back(at);
        // Repeating the middle cut makes one chunk empty: cuts {13, 26, 39} become {13, 26, 26,
        // 39}.
        cuts.insert(cuts.begin() + static_cast<long>(cuts.size() / 2),
                    cuts[cuts.size() / 2]);  // an empty chunk
    }
    const std::string path = m_dir.path().toStdString() + "/picture.png";
    save(path, pngFile(picture, stream, cuts));

    Pixels read;
    const Status status = readPixels(path, c.bandRows, read);
    ASSERT_TRUE(status.ok()) << status.message();
    // Exact equality: every filter type must decode without any tolerance.
    EXPECT_EQ(read.rgba, picture.rgba.rgba);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngImageDataTest,
    ::testing::Values(Sound{"RGBA one pixel", 1, 1, 4, 0, 1}, Sound{"RGB one pixel", 1, 1, 3, 0, 1},
                      Sound{"RGB one column", 1, 40, 3, 5, 3},
                      Sound{"RGBA odd width, one-byte chunks", 5, 11, 4, 1, 4},
                      Sound{"RGB odd width, one-byte chunks", 7, 11, 3, 1, 11},
                      Sound{"RGBA, chunks of 13 bytes", 61, 37, 4, 13, 5},
                      Sound{"RGB, chunks of 13 bytes", 61, 37, 3, 13, 37},
                      Sound{"RGBA, larger than the read buffer in one chunk", 700, 200, 4, 0, 64},
                      Sound{"RGB, larger than the read buffer in one chunk", 700, 200, 3, 0, 7}));

// Every filter type over a whole picture, so that Sub, Average and Paeth run along
// full rows (the table above changes the filter every row).
TEST(PngImageDataTest, EachFilterOverAWholePicture) {
    SandboxDir dir;
    for (unsigned channels : {3u, 4u}) {
        // The odd width 123 puts a tail on every row. One seed per channel count.
        const Picture picture = makePicture(123, 20, channels, channels);
        for (int type = 0; type < 5; ++type) {
            // One path for every type; each save replaces the file before it is read.
            const std::string path = dir.path().toStdString() + "/filter.png";
            save(path, pngFile(picture, zlibStream(filteredRows(picture, type)), {}));
            Pixels read;
            const Status status = readPixels(path, 6, read);
            ASSERT_TRUE(status.ok()) << status.message();
            EXPECT_EQ(read.rgba, picture.rgba.rgba)
                << "filter " << type << ", " << channels << " channels";
        }
    }
}

struct Damage {
    const char* desc;
    // Turns a sound file (picture 40 x 30 RGBA, stream cut in three: two halves of the
    // rows' data and a last chunk holding only the Adler-32) into a damaged one.
    Bytes (*damage)(const Picture&, const Bytes& stream);
    const char* reason;  // in the message; empty: the file is accepted
    StatusKind kind;     // None when it is accepted
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.desc; }

// The second cut 4 bytes before the end leaves the last IDAT holding only the stream's Adler-32.
std::vector<std::size_t> threeChunks(const Bytes& stream) {
    return {stream.size() / 2, stream.size() - 4};
}

// Offset of the n-th chunk's CRC (0: IHDR, 1: tEXt, 2.. the IDATs, last IEND).
std::size_t crcOffset(const Bytes& file, int n) {
    // Starts past the 8-byte signature. Each chunk takes 12 bytes plus its data, with the CRC
    // after length, type and data. With threeChunks, n = 2, 3, 4 are the IDATs and 5 is IEND.
    std::size_t at = 8;
    for (int i = 0;; ++i) {
        const std::uint32_t length = (std::uint32_t{file[at]} << 24) | (file[at + 1] << 16) |
                                     (file[at + 2] << 8) | file[at + 3];
        if (i == n) return at + 8 + length;
        at += 12 + length;
    }
}

Bytes flipped(Bytes file, std::size_t at) {
    // Flipping one bit is enough to change the byte and so break any check over it.
    file[at] ^= 0x20;
    return file;
}

class PngImageDamageTest : public ::testing::TestWithParam<Damage> {
protected:
    SandboxDir m_dir;
};

TEST_P(PngImageDamageTest, IsRefusedWithItsReasonOrAcceptedWhenEveryRowIsThere) {
    const Damage& c = GetParam();
    const Picture picture = makePicture(40, 30, 4, 3);
    const Bytes stream = zlibStream(filteredRows(picture));
    const std::string path = m_dir.path().toStdString() + "/damaged.png";
    save(path, c.damage(picture, stream));

    // Reads one row at a time and all 30 rows at once, so the outcome must not depend on how
    // requests line up with chunks.
    for (std::uint32_t bandRows : {1u, 30u}) {
        Pixels read;
        const Status status = readPixels(path, bandRows, read);
        EXPECT_EQ(status.kind(), c.kind) << status.message();
        if (std::string(c.reason).empty()) {
            ASSERT_TRUE(status.ok()) << status.message();
            EXPECT_EQ(read.rgba, picture.rgba.rgba);
        } else {
            ASSERT_FALSE(status.ok());
            EXPECT_NE(status.message().find(c.reason), std::string::npos) << status.message();
            // The message must also name the file.
            EXPECT_NE(status.message().find(path), std::string::npos) << status.message();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngImageDamageTest,
    ::testing::Values(
        Damage{"sound",
               [](const Picture& p, const Bytes& s) { return pngFile(p, s, threeChunks(s)); }, "",
               StatusKind::None},
        Damage{"CRC of a chunk of rows",
               [](const Picture& p, const Bytes& s) {
                   const Bytes file = pngFile(p, s, threeChunks(s));
                   // The CRC of the first IDAT, met while rows are still being read.
                   return flipped(file, crcOffset(file, 2));
               },
               "bad CRC", StatusKind::Damaged},
        // The last chunk is read only after the last row has been given.
        Damage{"CRC of the chunk after the last row",
               [](const Picture& p, const Bytes& s) {
                   const Bytes file = pngFile(p, s, threeChunks(s));
                   return flipped(file, crcOffset(file, 4));
               },
               "bad CRC", StatusKind::Damaged},
        Damage{"CRC and data of a chunk damaged alike (Adler-32 wrong)",
               [](const Picture& p, const Bytes& s) {
                   Bytes wrong = s;
                   // The stream is damaged before the chunks are built, so their CRCs match. Only
                   // the zlib Adler-32 can catch it.
                   wrong[wrong.size() - 1] ^= 0x01;
                   return pngFile(p, wrong, threeChunks(wrong));
               },
               "bad checksum", StatusKind::Damaged},
        Damage{"compressed data damaged",
               [](const Picture& p, const Bytes& s) {
                   Bytes wrong = s;
                   // Bytes 2 to 39 skip the 2-byte zlib header and spoil the start of the deflate
                   // data.
                   for (std::size_t i = 2; i < 40; ++i) wrong[i] = 0xff;
                   return pngFile(p, wrong, threeChunks(wrong));
               },
               "damaged", StatusKind::Damaged},
        Damage{"unknown filter type",
               [](const Picture& p, const Bytes&) {
                   Bytes raw = filteredRows(p);
                   // Each RGBA row takes 40 * 4 + 1 = 161 bytes with its type byte, so index 161 *
                   // 7 is row 7's filter byte.
                   raw[(40 * 4 + 1) * 7] = 5;
                   const Bytes s = zlibStream(raw);
                   return pngFile(p, s, threeChunks(s));
               },
               "unknown filter type (5)", StatusKind::Damaged},
        Damage{"image data for fewer rows",
               [](const Picture& p, const Bytes&) {
                   Bytes raw = filteredRows(p);
                   // Removes the last row's 161 bytes, so the stream decodes to 29 rows where the
                   // header says 30.
                   raw.resize(raw.size() - 40 * 4 - 1);
                   const Bytes s = zlibStream(raw);
                   return pngFile(p, s, threeChunks(s));
               },
               "ends before the last row", StatusKind::Damaged},
        Damage{"IEND after the first chunk",
               [](const Picture& p, const Bytes& s) {
                   // Only the first half of the stream, in one IDAT, before IEND.
                   Bytes file = pngFile(
                       p, Bytes(s.begin(), s.begin() + static_cast<long>(s.size() / 2)), {});
                   return file;
               },
               "ends before the last row", StatusKind::Damaged},
        Damage{"file cut in the rows' data",
               [](const Picture& p, const Bytes& s) {
                   Bytes file = pngFile(p, s, threeChunks(s));
                   // Cuts the file 10 bytes before the first IDAT's CRC, inside that chunk's data.
                   file.resize(crcOffset(file, 2) - 10);
                   return file;
               },
               "truncated", StatusKind::Truncated},
        Damage{"file ending after the last row, before the Adler-32",
               [](const Picture& p, const Bytes& s) {
                   Bytes file = pngFile(p, s, threeChunks(s));
                   // Cuts the file where the last IDAT's 4 Adler-32 bytes begin. All rows are
                   // already there, so the file is accepted.
                   file.resize(crcOffset(file, 4) - 4);
                   return file;
               },
               "", StatusKind::None},
        Damage{"file ending after the image data, without IEND",
               [](const Picture& p, const Bytes& s) {
                   Bytes file = pngFile(p, s, threeChunks(s));
                   // Keeps the last IDAT whole, CRC included, and drops only IEND.
                   file.resize(crcOffset(file, 4) + 4);
                   return file;
               },
               "", StatusKind::None},
        Damage{"more image data than rows",
               [](const Picture& p, const Bytes&) {
                   Bytes raw = filteredRows(p);
                   // 5000 zero bytes past the last row are compressed in; the reader accepts them
                   // as long as every row decoded.
                   raw.insert(raw.end(), 5000, 0);
                   const Bytes s = zlibStream(raw);
                   return pngFile(p, s, threeChunks(s));
               },
               "", StatusKind::None}));

}  // namespace

#pragma once

// Photos whose EXIF says how to turn them, for the reader, joiner, converter and join
// tests. A picture is a grid of coloured blocks named by letters, rows separated by
// '/': the upright picture is "ABC/DEF", and each orientation's table entry says how
// a camera that was held that way stores it. Its EXIF is written in by hand: an APP1
// segment in a JPEG, an eXIf chunk in a PNG, an EXIF chunk in an extended WebP.

#include "imaging/PictureTestSupport.h"

#include <gtest/gtest.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <webp/encode.h>
#include <zlib.h>
#include <cstdio>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace picturetest {

using Bytes = std::vector<std::uint8_t>;

struct OrientationCase {
    std::uint16_t orientation;
    const char* stored;  // the blocks as the file stores them
};

inline void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << "orientation " << c.orientation << " (" << c.stored << ")";
}

// How "ABC/DEF" is stored under each orientation: mirrored, turned half round,
// mirrored top to bottom, along the main diagonal, a quarter anticlockwise (to be
// shown a quarter clockwise), along the other diagonal, a quarter clockwise.
inline const OrientationCase kOrientationCases[] = {
    {1, "ABC/DEF"},  {2, "CBA/FED"},  {3, "FED/CBA"},  {4, "DEF/ABC"},
    {5, "AD/BE/CF"}, {6, "CF/BE/AD"}, {7, "FC/EB/DA"}, {8, "DA/EB/FC"},
};

inline const char* const kUpright = "ABC/DEF";
inline constexpr std::uint32_t kBlock = 16;  // pixels a side, a whole JPEG block

inline const std::uint8_t* blockColour(char letter) {
    static const std::uint8_t colours[][4] = {
        {220, 40, 40, 255},  {40, 200, 40, 255},  {40, 40, 220, 255},
        {230, 220, 40, 255}, {40, 200, 210, 255}, {200, 40, 200, 255},
    };
    return colours[letter - 'A'];
}

inline std::vector<std::string> layoutRows(const std::string& layout) {
    std::vector<std::string> rows(1);
    for (const char c : layout) {
        if (c == '/')
            rows.emplace_back();
        else
            rows.back() += c;
    }
    return rows;
}

// The grid drawn with `block` pixels a side.
inline Pixels blockPicture(const std::string& layout, std::uint32_t block = kBlock) {
    const std::vector<std::string> rows = layoutRows(layout);
    Pixels pixels = blankPixels(static_cast<std::uint32_t>(rows[0].size()) * block,
                                static_cast<std::uint32_t>(rows.size()) * block);
    for (std::uint32_t y = 0; y < pixels.height; ++y)
        for (std::uint32_t x = 0; x < pixels.width; ++x)
            std::memcpy(pixels.at(x, y), blockColour(rows[y / block][x / block]), 4);
    return pixels;
}

// The centre of every block shows the block's colour, within `tolerance` (a JPEG is
// lossy; its blocks are whole JPEG blocks, so their centres stay close).
inline ::testing::AssertionResult showsBlocks(const Pixels& pixels, const std::string& layout,
                                              std::uint32_t block, int tolerance) {
    const std::vector<std::string> rows = layoutRows(layout);
    const auto across = static_cast<std::uint32_t>(rows[0].size());
    const auto down = static_cast<std::uint32_t>(rows.size());
    if (pixels.width != across * block || pixels.height != down * block)
        return ::testing::AssertionFailure()
               << "size " << pixels.width << "x" << pixels.height << ", expected " << across * block
               << "x" << down * block;
    for (std::uint32_t by = 0; by < down; ++by) {
        for (std::uint32_t bx = 0; bx < across; ++bx) {
            const std::uint8_t* got = pixels.at(bx * block + block / 2, by * block + block / 2);
            const std::uint8_t* want = blockColour(rows[by][bx]);
            for (int c = 0; c < 4; ++c)
                if (std::abs(got[c] - want[c]) > tolerance)
                    return ::testing::AssertionFailure()
                           << "block (" << bx << "," << by << ") should be " << rows[by][bx]
                           << " but is " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
                           << "," << int(got[3]);
        }
    }
    return ::testing::AssertionSuccess();
}

// The `width` x `height` part of `pixels` whose top-left corner is (x, y).
inline Pixels crop(const Pixels& pixels, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                   std::uint32_t height) {
    Pixels part = blankPixels(width, height);
    for (std::uint32_t r = 0; r < height; ++r)
        std::memcpy(part.at(0, r), pixels.at(x, y + r), std::size_t{width} * 4);
    return part;
}

// `bytes` added at the end of `out`.
inline void append(Bytes& out, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t at = out.size();
    out.resize(at + count);
    if (count != 0) std::memcpy(out.data() + at, bytes, count);
}
inline void append(Bytes& out, const Bytes& bytes) { append(out, bytes.data(), bytes.size()); }

inline void put16(Bytes& b, std::size_t at, unsigned v, bool big) {
    b[at] = static_cast<std::uint8_t>(big ? v >> 8 : v);
    b[at + 1] = static_cast<std::uint8_t>(big ? v : v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v, bool big) {
    put16(b, at, big ? v >> 16 : v & 0xffff, big);
    put16(b, at + 2, big ? v & 0xffff : v >> 16, big);
}

// A TIFF block as cameras write it: a first directory with the maker's name (stored
// after the directory), the orientation and the resolution unit, and no next one.
inline Bytes exifTiff(std::uint16_t orientation, bool bigEndian) {
    Bytes b(8 + 2 + 3 * 12 + 4 + 6, 0);
    b[0] = b[1] = bigEndian ? 'M' : 'I';
    put16(b, 2, 42, bigEndian);
    put32(b, 4, 8, bigEndian);
    put16(b, 8, 3, bigEndian);
    const struct {
        unsigned tag, type;
        std::uint32_t count, value;
    } entries[] = {{0x010f, 2, 6, 8 + 2 + 36 + 4}, {0x0112, 3, 1, orientation}, {0x0128, 3, 1, 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t at = 10 + i * 12;
        put16(b, at, entries[i].tag, bigEndian);
        put16(b, at + 2, entries[i].type, bigEndian);
        put32(b, at + 4, entries[i].count, bigEndian);
        if (entries[i].type == 3)
            put16(b, at + 8, entries[i].value, bigEndian);  // a short stands first
        else
            put32(b, at + 8, entries[i].value, bigEndian);
    }
    std::memcpy(b.data() + 8 + 2 + 36 + 4, "Phone", 6);
    return b;
}

// An 8-bit RGB JPEG of `pixels` (alpha dropped), every colour at full resolution.
inline Bytes encodeJpeg(const Pixels& pixels, int quality = 95) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = pixels.width;
    info.image_height = pixels.height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
        JSAMPROW row = const_cast<std::uint8_t*>(pixels.at(0, y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

// `jpeg` with an APP1 EXIF segment holding `tiff` right after its start-of-image.
inline Bytes withJpegExif(const Bytes& jpeg, const Bytes& tiff) {
    static const std::uint8_t name[] = {'E', 'x', 'i', 'f', 0, 0};
    const std::size_t length = 2 + sizeof name + tiff.size();
    const std::uint8_t marker[] = {0xff, 0xe1, static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length)};
    Bytes out;
    append(out, jpeg.data(), 2);
    append(out, marker, sizeof marker);
    append(out, name, sizeof name);
    append(out, tiff);
    append(out, jpeg.data() + 2, jpeg.size() - 2);
    return out;
}

inline Bytes pngChunk(const char* name, const Bytes& data) {
    Bytes chunk(12 + data.size(), 0);
    put32(chunk, 0, static_cast<std::uint32_t>(data.size()), true);
    std::memcpy(chunk.data() + 4, name, 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size()));
    put32(chunk, chunk.size() - 4, static_cast<std::uint32_t>(crc), true);
    return chunk;
}

// `png` with an eXIf chunk holding `tiff` before its first image data chunk.
inline Bytes withPngExif(const Bytes& png, const Bytes& tiff) {
    std::size_t at = 8;
    while (at + 8 <= png.size() && std::memcmp(png.data() + at + 4, "IDAT", 4) != 0)
        at += 12 + ((std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                    (std::size_t{png[at + 2]} << 8) | png[at + 3]);
    Bytes out;
    append(out, png.data(), at);
    append(out, pngChunk("eXIf", tiff));
    append(out, png.data() + at, png.size() - at);
    return out;
}

inline Bytes losslessWebp(const Pixels& pixels) {
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(
        pixels.rgba.data(), static_cast<int>(pixels.width), static_cast<int>(pixels.height),
        static_cast<int>(pixels.width * 4), &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// A simple WebP (one image chunk) made extended, with an EXIF chunk after its image.
inline Bytes withWebpExif(const Bytes& simple, std::uint32_t width, std::uint32_t height,
                          const Bytes& tiff) {
    Bytes out = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'E',
                 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0,   0};
    Bytes header(10, 0);
    header[0] = 0x08;  // EXIF (the pictures here are opaque)
    for (int i = 0; i < 3; ++i) {
        header[4 + i] = static_cast<std::uint8_t>((width - 1) >> (8 * i));
        header[7 + i] = static_cast<std::uint8_t>((height - 1) >> (8 * i));
    }
    append(out, header);
    append(out, simple.data() + 12, simple.size() - 12);
    Bytes exif = {'E', 'X', 'I', 'F', 0, 0, 0, 0};
    put32(exif, 4, static_cast<std::uint32_t>(tiff.size()), false);
    append(exif, tiff);
    if (tiff.size() % 2 == 1) exif.push_back(0);
    append(out, exif);
    put32(out, 4, static_cast<std::uint32_t>(out.size() - 8), false);
    return out;
}

inline Bytes readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The JPEG a camera held as `c` says writes of the upright picture.
inline Bytes orientedJpeg(const OrientationCase& c, bool bigEndian = false) {
    return withJpegExif(encodeJpeg(blockPicture(c.stored)), exifTiff(c.orientation, bigEndian));
}

}  // namespace picturetest

// Photos are read as they are shown: the EXIF orientation of a JPEG, PNG or WebP turns
// or mirrors the pixels, and the size the reader gives is the shown one. Each of the
// eight orientations is checked by where the coloured blocks of a small picture land,
// in any split into bands; a picture without orientation, or with orientation 1, is
// read as before; damaged EXIF blocks never read outside themselves and leave the
// picture as stored; and a turned picture is held whole within the decoding limits.
#include "imaging/OrientedPictures.h"

#include "imaging/ExifOrientation.h"
#include "imaging/PictureReader.h"
#include "imaging/PngRowWriter.h"
#include "support/SandboxDir.h"

#include <QImageReader>

using namespace picturetest;

namespace {

// --- the EXIF block alone -------------------------------------------------------

struct ExifCase {
    const char* desc;
    Bytes block;
    std::uint16_t orientation;
};

void PrintTo(const ExifCase& c, std::ostream* os) { *os << c.desc; }

Bytes patched(Bytes b, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) b[at++] = byte;
    return b;
}

Bytes cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

Bytes prefixed(const Bytes& tiff) {
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    append(b, tiff);
    return b;
}

class ExifBlockTest : public ::testing::TestWithParam<ExifCase> {};

TEST_P(ExifBlockTest, GivesTheOrientationOrUpright) {
    const ExifCase& c = GetParam();
    // A copy of exactly the block's size, so that the address sanitizer sees any read
    // past its end.
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.block.size() + 1]);
    std::copy(c.block.begin(), c.block.end(), exact.get());
    EXPECT_EQ(ExifOrientation::read(exact.get(), c.block.size()), c.orientation);
}

// In exifTiff's little-endian block: the directory at 8, its count at 8, the entries
// at 10 (the maker's name), 22 (the orientation) and 34, the value of the orientation
// at 30.
const Bytes kLittle6 = exifTiff(6, false);

INSTANTIATE_TEST_SUITE_P(
    Blocks, ExifBlockTest,
    ::testing::Values(
        ExifCase{"little-endian", exifTiff(6, false), 6},
        ExifCase{"big-endian", exifTiff(8, true), 8},
        ExifCase{"after Exif\\0\\0, as in a JPEG", prefixed(exifTiff(3, true)), 3},
        ExifCase{"orientation 1", exifTiff(1, false), 1},
        ExifCase{"no orientation entry", patched(kLittle6, 22, {0x13, 0x01}), 1},
        ExifCase{"value 0", exifTiff(0, false), 1}, ExifCase{"value 9", exifTiff(9, false), 1},
        ExifCase{"value 0x0106, a short read as the wrong half", patched(kLittle6, 30, {6, 1}), 1},
        ExifCase{"orientation as a long", patched(kLittle6, 24, {4, 0}), 1},
        ExifCase{"count of 0", patched(kLittle6, 26, {0, 0, 0, 0}), 1},
        ExifCase{"neither II nor MM", patched(kLittle6, 0, {'I', 'M'}), 1},
        ExifCase{"not 42", patched(kLittle6, 2, {43, 0}), 1}, ExifCase{"empty", Bytes{}, 1},
        ExifCase{"header cut short", cut(kLittle6, 7), 1},
        ExifCase{"directory beyond the block", patched(kLittle6, 4, {0xf0, 0xff, 0xff, 0xff}), 1},
        ExifCase{"directory at the last byte", patched(kLittle6, 4, {63, 0, 0, 0}), 1},
        ExifCase{"orientation entry cut off by the end", cut(kLittle6, 30), 1},
        ExifCase{"65535 entries claimed, the real ones first", patched(kLittle6, 8, {0xff, 0xff}),
                 6},
        ExifCase{"65535 entries claimed, orientation not among those present",
                 patched(patched(kLittle6, 8, {0xff, 0xff}), 22, {0x13, 0x01}), 1},
        // No link to a further directory is followed, so one that points back to the
        // first cannot make a loop.
        ExifCase{"next directory pointing to the first",
                 patched(patched(kLittle6, 22, {0x13, 0x01}), 46, {8, 0, 0, 0}), 1}));

// --- pictures through the readers ------------------------------------------------

enum class Container { JpegLittleEndian, JpegBigEndian, Png, Webp };

const char* nameOf(Container container) {
    switch (container) {
        case Container::JpegLittleEndian:
            return "JPEG (II)";
        case Container::JpegBigEndian:
            return "JPEG (MM)";
        case Container::Png:
            return "PNG";
        case Container::Webp:
            return "WebP";
    }
    return "";
}

// The stored picture of `c` in `container`, its EXIF written in; `tiff` replaces the
// orientation's own block when it is given.
std::string writeOriented(const SandboxDir& sandbox, Container container, const OrientationCase& c,
                          const Bytes* tiff = nullptr) {
    const Pixels stored = blockPicture(c.stored);
    const Bytes exif =
        tiff ? *tiff : exifTiff(c.orientation, container == Container::JpegBigEndian);
    const std::string path =
        sandbox.file(QStringLiteral("o%1-%2").arg(c.orientation).arg(static_cast<int>(container)))
            .toStdString();
    switch (container) {
        case Container::JpegLittleEndian:
        case Container::JpegBigEndian:
            writeFileBytes(path, withJpegExif(encodeJpeg(stored), exif));
            break;
        case Container::Png: {
            writePicture<PngRowWriter>(path, stored);
            writeFileBytes(path, withPngExif(readFileBytes(path), exif));
            break;
        }
        case Container::Webp:
            writeFileBytes(path,
                           withWebpExif(losslessWebp(stored), stored.width, stored.height, exif));
            break;
    }
    return path;
}

int toleranceOf(Container container) {
    return container == Container::Png || container == Container::Webp ? 0 : 12;
}

constexpr Container kContainers[] = {Container::JpegLittleEndian, Container::JpegBigEndian,
                                     Container::Png, Container::Webp};

class OrientedReadTest : public ::testing::TestWithParam<OrientationCase> {
protected:
    SandboxDir sandbox;
};

TEST_P(OrientedReadTest, ShowsThePictureUprightInAnyBands) {
    for (const Container container : kContainers) {
        SCOPED_TRACE(nameOf(container));
        const std::string path = writeOriented(sandbox, container, GetParam());
        PictureInfo info;
        ASSERT_TRUE(PictureReader::readInfo(path, info).ok());
        EXPECT_EQ(info.width, 3 * kBlock);
        EXPECT_EQ(info.height, 2 * kBlock);
        Pixels whole;
        const Status read = readPixels(path, info.height, whole);
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_TRUE(showsBlocks(whole, kUpright, kBlock, toleranceOf(container)));
        for (const std::uint32_t band : {1u, 7u, 16u}) {
            Pixels banded;
            ASSERT_TRUE(readPixels(path, band, banded).ok());
            EXPECT_TRUE(samePixels(banded, whole)) << "in bands of " << band;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, OrientedReadTest,
                         ::testing::ValuesIn(kOrientationCases));

// Through Qt's reader with its EXIF transformation on.
Pixels qtUprightPixels(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    return pixelsOf(reader.read());
}

TEST(OrientedReadTest, JpegTurnedReadsLikeQtsAutoTransformingReader) {
    // Qt turns JPEG photos by their EXIF too: an independent judge of the same rule,
    // on a picture whose pixels all differ, wide enough that a turned row is copied in
    // several stretches, read in bands of 5 rows.
    SandboxDir sandbox;
    Pixels stored = blankPixels(150, 70);
    for (std::uint32_t y = 0; y < stored.height; ++y)
        for (std::uint32_t x = 0; x < stored.width; ++x) {
            std::uint8_t* p = stored.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 3);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = static_cast<std::uint8_t>(128 + x - y);
            p[3] = 255;
        }
    for (const OrientationCase& c : kOrientationCases) {
        const std::string path =
            sandbox.file(QStringLiteral("q%1.jpg").arg(c.orientation)).toStdString();
        writeFileBytes(path, withJpegExif(encodeJpeg(stored), exifTiff(c.orientation, false)));
        Pixels ours;
        ASSERT_TRUE(readPixels(path, 5, ours).ok());
        EXPECT_TRUE(samePixels(ours, qtUprightPixels(path))) << "orientation " << c.orientation;
    }
}

TEST(OrientedReadTest, WithoutOrientationOrWithOrientationOneNothingChanges) {
    // The same stored picture with no EXIF, with orientation 1, with an EXIF block that
    // has no orientation and with damaged ones: all read as the plain file reads.
    SandboxDir sandbox;
    const OrientationCase sideways{6, "CF/BE/AD"};
    const Bytes noOrientation = patched(kLittle6, 22, {0x13, 0x01});
    const Bytes directoryOutside = patched(kLittle6, 4, {0xf0, 0xff, 0xff, 0xff});
    const Bytes hugeCount = patched(noOrientation, 8, {0xff, 0xff});
    const Bytes one = exifTiff(1, false);
    for (const Container container : kContainers) {
        SCOPED_TRACE(nameOf(container));
        const Pixels stored = blockPicture(sideways.stored);
        const std::string plain = sandbox.file(QStringLiteral("plain")).toStdString();
        switch (container) {
            case Container::Png:
                writePicture<PngRowWriter>(plain, stored);
                break;
            case Container::Webp:
                writeFileBytes(plain, losslessWebp(stored));
                break;
            default:
                writeFileBytes(plain, encodeJpeg(stored));
        }
        Pixels expected;
        ASSERT_TRUE(readPixels(plain, 7, expected).ok());
        ASSERT_TRUE(showsBlocks(expected, sideways.stored, kBlock, toleranceOf(container)));
        for (const Bytes* tiff : {&one, &noOrientation, &directoryOutside, &hugeCount}) {
            const std::string path = writeOriented(sandbox, container, sideways, tiff);
            Pixels got;
            const Status read = readPixels(path, 7, got);
            ASSERT_TRUE(read.ok()) << read.message();
            EXPECT_TRUE(samePixels(got, expected));
        }
    }
}

// --- limits --------------------------------------------------------------------

TEST(OrientedLimitsTest, ATurnedPictureIsCountedWholeOnceAgainstTheLimit) {
    SandboxDir sandbox;
    const std::string path = sandbox.file(QStringLiteral("turned")).toStdString();
    std::unique_ptr<PictureReader> reader;

    // A progressive JPEG whose coefficients just fit: held whole as well, it does not.
    writeFileBytes(path,
                   withJpegExif(readFileBytes(dataPath("limits/jpeg-progressive-13376x13376.jpg")),
                                exifTiff(6, false)));
    Status opened = PictureReader::open(path, reader);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.message().find("turning it as its orientation asks would take 1706 MiB, "
                                    "more than the 1024 MiB"),
              std::string::npos)
        << opened.message();
    EXPECT_NE(opened.message().find(path), std::string::npos) << opened.message();
    EXPECT_EQ(opened.kind(), StatusKind::TooLarge);

    // A WebP is decoded whole anyway: turned, it is not held twice, so one just
    // within the limit still opens, its sides exchanged.
    const Bytes lossy = readFileBytes(dataPath("limits/webp-lossy-16383x16383.webp"));
    writeFileBytes(path, withWebpExif(lossy, 16383, 16383, exifTiff(8, true)));
    opened = PictureReader::open(path, reader);
    EXPECT_TRUE(opened.ok()) << opened.message();
}

TEST(OrientedLimitsTest, ATurnedPictureHeldWholeCountsItsPixelsInTheMemoryItTakes) {
    // A join refuses what the machine cannot hold from the memory each reader reports:
    // a JPEG otherwise read a few rows at a time is held whole once it must be turned.
    SandboxDir sandbox;
    const OrientationCase sideways{6, "CF/BE/AD"};
    const std::string plain = sandbox.file(QStringLiteral("plain.jpg")).toStdString();
    writeFileBytes(plain, encodeJpeg(blockPicture(sideways.stored)));
    const Bytes six = exifTiff(6, false);
    const std::string turned = writeOriented(sandbox, Container::JpegLittleEndian, sideways, &six);
    PictureInfo stored;
    PictureInfo shown;
    ASSERT_TRUE(PictureReader::readInfo(plain, stored).ok());
    ASSERT_TRUE(PictureReader::readInfo(turned, shown).ok());
    EXPECT_GE(shown.memoryBytes,
              stored.memoryBytes + std::uint64_t{stored.width} * stored.height * 4);
}

TEST(OrientedLimitsTest, ShownSizeIsTheOneCheckedAndReported) {
    // A 1 x 1048576 PNG is within the limits as stored; turned a quarter it is
    // 1048576 wide, still within, and its info says so.
    SandboxDir sandbox;
    const std::string path = sandbox.file(QStringLiteral("tall.png")).toStdString();
    writeFileBytes(
        path, withPngExif(readFileBytes(dataPath("limits/png-1x1048576.png")), exifTiff(6, false)));
    PictureInfo info;
    const Status s = PictureReader::readInfo(path, info);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(info.width, 1048576u);
    EXPECT_EQ(info.height, 1u);
}

}  // namespace

// The built nconvert, run as a process with the two command lines the join uses.
#include "imaging/BmpRowWriter.h"
#include "imaging/PictureConverter.h"
#include "imaging/PictureTestSupport.h"
#include "imaging/PngDecodeForTest.h"
#include "joiner/ToolTestSupport.h"
#include "support/SandboxDir.h"

#include "Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace picturetest;
using namespace tooltest;

namespace {

// The built tool's name, resolved by runTool from the test support.
const QString kTool = QStringLiteral("nconvert");

ToolRun convert(const char* target, const QString& path) {
    return runTool(kTool, {QStringLiteral("-out"), QString::fromLatin1(target), path});
}

struct RoundTripCase {
    const char* file;  // under the test data folder
    int tolerance;     // Qt rounds 16-bit samples a little differently
};

// Lets gtest name a failing instance by its data file instead of by raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.file; }

class NconvertRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Picture to bitmap to PNG: both steps keep every pixel, alpha included.
TEST_P(NconvertRoundTripTest, KeepsEveryPixel) {
    // The input is copied into the sandbox so that the tool's outputs, written beside it, land
    // there too.
    const RoundTripCase& c = GetParam();
    SandboxDir dir;
    const QString name = QFileInfo(QString::fromLatin1(c.file)).fileName();
    const QString input = dir.file(name);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(dataPath(c.file)), input));
    // The reference pixels are decoded by Qt from the data folder, not from the sandbox copy. For
    // PNG inputs the later bmp-to-png step writes base.png over that copy.
    const Pixels original = qtPixels(dataPath(c.file));
    // The complete base name drops only the last extension: "basn6a08.png" gives "basn6a08",
    // matching where the tool writes.
    const QString base = dir.file(QFileInfo(name).completeBaseName());

    const ToolRun toBitmap = convert("bmp", input);
    ASSERT_TRUE(toBitmap.finished);
    ASSERT_EQ(toBitmap.exitCode, 0) << toBitmap.err.toStdString();
    // A successful conversion writes nothing to standard error.
    EXPECT_TRUE(toBitmap.err.isEmpty());
    Pixels bitmap;
    // The bitmap is read both by the project's reader and by Qt (next check), so it must be a
    // bitmap other readers accept, not only one this code reads back.
    ASSERT_TRUE(readPixels((base + QStringLiteral(".bmp")).toStdString(), 64, bitmap).ok());
    EXPECT_TRUE(samePixels(bitmap, original, c.tolerance)) << "the bitmap";
    EXPECT_TRUE(
        samePixels(qtPixels((base + QStringLiteral(".bmp")).toStdString()), original, c.tolerance))
        << "the bitmap, read by Qt";

    // The second step converts the bitmap just written, producing base.png beside it.
    const ToolRun toPng = convert("png", base + QStringLiteral(".bmp"));
    ASSERT_TRUE(toPng.finished);
    ASSERT_EQ(toPng.exitCode, 0) << toPng.err.toStdString();
    EXPECT_TRUE(
        samePixels(qtPixels((base + QStringLiteral(".png")).toStdString()), original, c.tolerance))
        << "the PNG";
}

// Two cases allow a difference of 1 per sample; all the others must match exactly.
INSTANTIATE_TEST_SUITE_P(Pictures, NconvertRoundTripTest,
                         ::testing::Values(RoundTripCase{"pngsuite/basn6a08.png", 0},
                                           RoundTripCase{"pngsuite/basn0g01.png", 0},
                                           RoundTripCase{"pngsuite/basi3p04.png", 0},
                                           RoundTripCase{"pngsuite/tbrn2c08.png", 0},
                                           RoundTripCase{"pngsuite/basn4a16.png", 1},
                                           RoundTripCase{"pngsuite/s35n3p04.png", 0},
                                           RoundTripCase{"pictures/photo.jpg", 0},
                                           RoundTripCase{"pictures/photo-cmyk.jpg", 1},
                                           RoundTripCase{"pictures/alpha-lossless.webp", 0},
                                           RoundTripCase{"pictures/photo-lossy.webp", 0}));

// A folder whose name holds a dot shows that only the file name's dot decides the extension.
TEST(NconvertTool, WritesBesideTheInputUnderItsNameWithTheLastExtensionReplaced) {
    SandboxDir dir;
    dir.add(QStringLiteral("pictures.d/"));
    const struct {
        const char* input;
        const char* target;
        const char* output;
    } cases[] = {
        {"a.b.png", "bmp", "a.b.bmp"},
        {"pictures.d/scan", "bmp", "pictures.d/scan.bmp"},
        {"pictures.d/photo.jpg", "png", "pictures.d/photo.png"},
    };
    for (const auto& c : cases) {
        const QString input = dir.file(QString::fromLatin1(c.input));
        // JPEG bytes go to the .jpg input and PNG bytes to every other input, including the
        // extensionless "scan". The tool must therefore read a picture whose name carries no
        // extension.
        QFile::copy(QString::fromStdString(dataPath(std::string(c.input).ends_with(".jpg")
                                                        ? "pictures/photo.jpg"
                                                        : "pngsuite/basn2c08.png")),
                    input);
        const ToolRun run = convert(c.target, input);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dir.file(QString::fromLatin1(c.output)))) << c.output;
    }
    // Inputs plus one output each, nothing else.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The root holds a.b.png and a.b.bmp. pictures.d holds scan, scan.bmp, photo.jpg and
    // photo.png. Any temporary or extra file would raise these counts.
    EXPECT_EQ(
        QDir(dir.file(QStringLiteral("pictures.d"))).entryList(QDir::Files | QDir::Hidden).size(),
        4);
}

// Converting onto the input's own name: the input is read while the new file is
// written beside it, and only then replaced.
TEST(NconvertTool, ConvertsAFileOntoItsOwnName) {
    // Each target gets a fresh sandbox, so the bmp pass cannot see files left by the png pass.
    for (const char* target : {"png", "bmp"}) {
        SandboxDir dir;
        const QString input = dir.file(QStringLiteral("same.") + QString::fromLatin1(target));
        const std::string source = dataPath("pngsuite/basn6a16.png");
        if (std::string(target) == "png") {
            QFile::copy(QString::fromStdString(source), input);
        } else {
            // A bitmap input is made by converting the PNG first. Converting same.bmp to bmp then
            // targets the input's own name.
            QFile::copy(QString::fromStdString(source), dir.file(QStringLiteral("same.png")));
            ASSERT_EQ(convert("bmp", dir.file(QStringLiteral("same.png"))).exitCode, 0);
        }
        const ToolRun run = convert(target, input);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        Pixels after;
        ASSERT_TRUE(readPixels(input.toStdString(), 16, after).ok());
        // The pixels read back after the in-place conversion must still match the original data
        // file, so the input was fully read before being replaced.
        EXPECT_TRUE(samePixels(after, qtPixels(source), 1)) << target;
    }
}

TEST(NconvertTool, AnyOtherUseShowsTheUsageAndWritesNothing) {
    SandboxDir dir;
    const QString input = dir.file(QStringLiteral("in.png"));
    QFile::copy(QString::fromStdString(dataPath("pngsuite/basn2c08.png")), input);
    // Snapshot of the folder taken before any run. Every rejected use below must leave it exactly
    // like this.
    const std::string before = folderState(dir.path());
    const QString out = QStringLiteral("-out");
    // Each use is wrong in one way: nothing given, a missing target or file, an unknown or
    // uppercase target, the wrong flag, or one argument too many.
    const QList<QStringList> uses = {
        {},
        {out},
        {out, QStringLiteral("bmp")},
        {out, QStringLiteral("gif"), input},
        {out, QStringLiteral("BMP"), input},
        {QStringLiteral("-in"), QStringLiteral("bmp"), input},
        {out, QStringLiteral("bmp"), input, QStringLiteral("extra")},
    };
    for (const QStringList& arguments : uses) {
        const ToolRun run = runTool(kTool, arguments);
        ASSERT_TRUE(run.finished);
        // Usage errors only need a nonzero exit. Failures on a valid command line are held to
        // exactly 1 elsewhere.
        EXPECT_NE(run.exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.startsWith("Usage: nconvert -out bmp <file>\n"))
            << run.err.toStdString();
        EXPECT_EQ(folderState(dir.path()), before);
    }
}

// A lone --version or --help answers on standard output with exit 0.
TEST(NconvertTool, AnswersVersionAndHelpAsTheOnlyArgument) {
    const ToolRun version = runTool(kTool, {QStringLiteral("--version")});
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0);
    // The version line is the tool name, the project name in parentheses, the version from
    // Version.h and a newline, with nothing more.
    EXPECT_EQ(version.out, QByteArray("nconvert (Ovinta) ") + kOvintaVersion + '\n');
    EXPECT_TRUE(version.err.isEmpty());

    const ToolRun help = runTool(kTool, {QStringLiteral("--help")});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    // Help goes to standard output and starts with the same usage line that errors print on
    // standard error.
    EXPECT_TRUE(help.out.startsWith("Usage: nconvert -out bmp <file>\n")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("Exit status: 0")) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
}

struct FailureCase {
    const char* desc;
    const char* input;   // in the sandbox, made from `source`
    const char* source;  // test data file, or "" for none, "/" for a folder, "|" for a FIFO
    const char* target;
    const char* message;  // after "nconvert: "; %S stands for the sandbox
};

// Lets gtest name a failing instance by its description.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.desc; }

class NconvertFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NconvertFailureTest, FailsCleanly) {
    const FailureCase& c = GetParam();
    SandboxDir dir;
    const QString input = dir.file(QString::fromLatin1(c.input));
    const std::string source = c.source;
    // A folder or FIFO is created in place of the input. With an empty source nothing is made,
    // giving a missing input.
    if (source == "/")
        dir.add(QString::fromLatin1(c.input) + QLatin1Char('/'));
    else if (source == "|")
        ASSERT_EQ(mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    else if (!source.empty())
        QFile::copy(QString::fromStdString(dataPath(source)), input);
    // An earlier output, unless the case puts a folder there.
    const QString output =
        QString::fromStdString(convertedPath(input.toStdString(), *parseConvertTarget(c.target)));
    // A decoy file with known bytes sits at the output name. The test can then prove that a failed
    // run neither truncates nor replaces an earlier result.
    if (!QFileInfo(output).isDir()) writeBytes(output, "an earlier output");
    // Taken after the decoy is written, so the decoy is part of the state that must survive.
    const std::string before = folderState(dir.path());

    const ToolRun run = convert(c.target, input);
    ASSERT_TRUE(run.finished);
    // Failures on a well-formed command line exit with exactly 1.
    EXPECT_EQ(run.exitCode, 1);
    QString expected =
        QStringLiteral("nconvert: ") + QString::fromUtf8(c.message) + QLatin1Char('\n');
    // Replaces the %S marker with the sandbox path, so each message is compared against the
    // absolute path the tool reports.
    expected.replace(QStringLiteral("%S"), dir.path());
    EXPECT_EQ(QString::fromUtf8(run.err), expected);
    // Catches partial outputs or temporary files left after the failure.
    EXPECT_EQ(folderState(dir.path()), before) << "a file was written or left behind";
    if (!QFileInfo(output).isDir()) {
        EXPECT_EQ(fileBytes(output), "an earlier output");
    }
}

// The FIFO case has no writer, so the run finishing at all shows the tool did not wait on it. The
// bitmap case checks that the header's claim (100000 x 100000 pixels from offset 54) is tested
// against the 102 bytes actually present before any rows are read.
INSTANTIATE_TEST_SUITE_P(
    Cases, NconvertFailureTest,
    ::testing::Values(
        FailureCase{"missing input", "gone.png", "", "bmp",
                    "cannot read picture '%S/gone.png': No such file or directory"},
        FailureCase{"input is a folder", "folder.png", "/", "bmp",
                    "cannot read picture '%S/folder.png': it is a folder"},
        FailureCase{"input is a FIFO, which no one writes", "fifo.png", "|", "bmp",
                    "cannot read picture '%S/fifo.png': it is a FIFO, not a regular file"},
        FailureCase{"not a picture", "text.png", "broken/text.png", "bmp",
                    "cannot read picture '%S/text.png': not a PNG, JPEG, WebP or BMP picture"},
        FailureCase{"damage found while the rows are read", "bad.png", "pngsuite/xcsn0g01.png",
                    "bmp", "cannot read picture '%S/bad.png': invalid chunk checksum"},
        FailureCase{"truncated JPEG", "cut.jpg", "broken/jpeg-truncated.jpg", "png",
                    "cannot read picture '%S/cut.jpg': the file is truncated"},
        FailureCase{"bitmap claiming more than it holds", "huge.bmp", "broken/bmp-huge-header.bmp",
                    "png",
                    "cannot read picture '%S/huge.bmp': the file is truncated: its header "
                    "claims 100000 x 100000 pixels from offset 54, more than its 102 bytes "
                    "hold"}));

// The window's joined bitmap may be taller than any picture read from outside;
// -composed takes it, and only an uncompressed bitmap.
TEST(NconvertTool, TakesTheJoinedBitmapOfAnyHeightOnlyWhenToldSo) {
    SandboxDir dir;
    // 1048583 rows, seven over the 1048576-pixel side limit that the plain form enforces.
    constexpr std::uint32_t kTall = (1u << 20) + 7;
    const QString tall = dir.file(QStringLiteral("tall.bmp"));
    {
        BmpRowWriter writer;
        ASSERT_TRUE(writer.open(tall.toStdString(), 1, kTall).ok());
        for (std::uint32_t y = 0; y < kTall; ++y) {
            // Row y holds one pixel whose colour bytes are y's low, middle and high bytes with
            // alpha 255. Every row is distinct, so a lost, repeated or swapped row shows up.
            const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(y),
                                           static_cast<std::uint8_t>(y >> 8),
                                           static_cast<std::uint8_t>(y >> 16), 255};
            ASSERT_TRUE(writer.writeRows(pixel, 1).ok());
        }
        ASSERT_TRUE(writer.finish().ok());
    }
    const QString png = dir.file(QStringLiteral("tall.png"));
    // Without -composed the same bitmap is refused by the side limit, and no PNG appears.
    const ToolRun outside = convert("png", tall);
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_TRUE(outside.err.contains("a side may have at most 1048576 pixels"))
        << outside.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(png));

    const ToolRun composed = runTool(
        kTool, {QStringLiteral("-out"), QStringLiteral("png"), QStringLiteral("-composed"), tall});
    ASSERT_EQ(composed.exitCode, 0) << composed.err.toStdString();
    const QByteArray bytes = fileBytes(png);
    const writertest::DecodedPng decoded =
        writertest::decodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.width, 1u);
    ASSERT_EQ(decoded.height, kTall);
    // Counting mismatches, instead of one expectation per row, keeps a bad run from reporting a
    // million failures.
    std::uint32_t wrong = 0;
    for (std::uint32_t y = 0; y < kTall; ++y) {
        // Each row is a single RGBA pixel, so row y starts at y * 4.
        const std::uint8_t* p = decoded.rgba.data() + std::size_t{y} * 4;
        if (p[0] != std::uint8_t(y) || p[1] != std::uint8_t(y >> 8) ||
            p[2] != std::uint8_t(y >> 16) || p[3] != 255)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << "rows with wrong pixels";

    // Anything but an uncompressed bitmap is refused under -composed.
    const QString picture = dir.file(QStringLiteral("p.png"));
    // A PNG given under -composed must be refused with the exact message, and no p.bmp may be
    // written.
    QFile::copy(QString::fromStdString(dataPath("pngsuite/basn2c08.png")), picture);
    const ToolRun notBitmap = runTool(kTool, {QStringLiteral("-out"), QStringLiteral("bmp"),
                                              QStringLiteral("-composed"), picture});
    EXPECT_EQ(notBitmap.exitCode, 1);
    EXPECT_EQ(
        QString::fromUtf8(notBitmap.err),
        QStringLiteral("nconvert: cannot read picture '%1': a joined picture must be a bitmap\n")
            .arg(picture));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("p.bmp"))));
}

// A bitmap too large for its header's 32-bit size fields says 0 there; those
// fields are not needed to read it.
TEST(NconvertTool, ReadsABitmapWhoseSizeFieldsSayZero) {
    SandboxDir dir;
    const QString path = dir.file(QStringLiteral("zero.bmp"));
    // A 3 x 2 picture whose colour bytes follow i * 9 (0 to 207 for its 24 bytes), with every
    // fourth byte set to 255 so that alpha is opaque.
    Pixels pixels = blankPixels(3, 2);
    for (std::size_t i = 0; i < pixels.rgba.size(); ++i)
        pixels.rgba[i] = static_cast<std::uint8_t>(i * 9);
    for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) pixels.rgba[i] = 255;
    writePicture<BmpRowWriter>(path.toStdString(), pixels);
    QByteArray bytes = fileBytes(path);
    for (const int field : {2, 34})  // the file's size, the image data's size
        for (int i = 0; i < 4; ++i) bytes[field + i] = 0;
    // The bitmap written back has its size fields zeroed. Reading it must now rely on its width,
    // height and data offset instead.
    writeBytes(path, bytes);
    // Both the plain and the joined-bitmap reading paths must accept the zeroed fields. The second
    // pass writes zero.png over the first pass's output.
    for (const bool composed : {false, true}) {
        QStringList arguments{QStringLiteral("-out"), QStringLiteral("png")};
        if (composed) arguments << QStringLiteral("-composed");
        const ToolRun run = runTool(kTool, arguments << path);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        Pixels back;
        ASSERT_TRUE(readPixels(dir.file(QStringLiteral("zero.png")).toStdString(), 1, back).ok());
        EXPECT_TRUE(samePixels(back, pixels)) << composed;
    }
}

// The output name taken by something that is not a picture file: refused, left alone.
class NconvertOutputTakenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NconvertOutputTakenTest, Fails) {
    SandboxDir dir;
    const QString input = dir.file(QStringLiteral("in.png"));
    QFile::copy(QString::fromStdString(dataPath("pngsuite/basn2c08.png")), input);
    // The parameter doubles as the wording inside the error message, e.g. "it is a FIFO, not a
    // regular file".
    const std::string kind = GetParam();
    if (kind == "a folder")
        dir.add(QStringLiteral("in.bmp/"));
    else
        ASSERT_EQ(mkfifo(QFile::encodeName(dir.file(QStringLiteral("in.bmp"))).constData(), 0600),
                  0);
    // Snapshot taken after the blocker exists. The failed run must leave it and the input
    // unchanged, with nothing added.
    const std::string before = folderState(dir.path());
    const ToolRun run = convert("bmp", input);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    const std::string reason =
        kind == "a folder" ? "it is a folder" : "it is " + kind + ", not a regular file";
    EXPECT_EQ(QString::fromUtf8(run.err),
              QStringLiteral("nconvert: cannot write '") + dir.file(QStringLiteral("in.bmp")) +
                  QStringLiteral("': ") + QString::fromStdString(reason) + QLatin1Char('\n'));
    EXPECT_EQ(folderState(dir.path()), before);
}

// One instance puts a folder at in.bmp and the other a FIFO.
INSTANTIATE_TEST_SUITE_P(Kinds, NconvertOutputTakenTest, ::testing::Values("a folder", "a FIFO"));

}  // namespace

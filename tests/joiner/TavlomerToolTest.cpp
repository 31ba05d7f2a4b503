// The built tavlomer, run as a process: its usage text, the list file forms, the
// placement of pictures of every colour type, and what it writes.
#include "ToolTestSupport.h"
#include "imaging/PictureTestSupport.h"
#include "support/SandboxDir.h"

#include "Version.h"

#include <QColor>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/resource.h>

using namespace picturetest;
using namespace tooltest;

namespace {

const QString kTool = QStringLiteral("tavlomer");

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The output is decoded with Qt, the same decoder used for the expected pixels, so both sides of
// each comparison come from one decoder.
Pixels outputPixels(const QString& path) { return qtPixels(path.toStdString()); }

// A w x h picture with colours that change across it, saved by Qt.
QString savePicture(const SandboxDir& dir, const QString& name, int w, int h, int seed) {
    // Each seed gives a different picture and alpha varies from 249 to 255, so misplaced pictures
    // or dropped alpha both show. For example, with seed 1 the pixel (0,0) is (40,1,90,255) and
    // the pixel (1,2) is (45,7,90,252).
    QImage image(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y,
                                QColor((x * 5 + seed * 40) % 256, (y * 3 + seed) % 256,
                                       (seed * 90) % 256, 255 - (x + y) % 7));
    const QString path = dir.file(name);
    image.save(path, "PNG");
    return path;
}

// By default every path, including the last, ends with CR LF, and paths are written as UTF-8.
QByteArray listOf(const QStringList& paths, const char* lineEnd = "\r\n") {
    QByteArray text;
    for (const QString& path : paths) text += path.toUtf8() + lineEnd;
    return text;
}

TEST(TavlomerTool, FewerThanThreeArgumentsPrintTheUsageAndTouchNothing) {
    SandboxDir dir;
    // The list file exists, so the two-argument case names a real list. The folder snapshot still
    // has to stay the same.
    writeBytes(dir.file(QStringLiteral("list.txt")), "x\n");
    const std::string before = folderState(dir.path());
    // The check is byte for byte, so the exact line-end characters in this text must stay as
    // written.
    const QByteArray usage =
        "Usage: Tavlomer <mode> <file_list> <output_png>\n\rwhere mode equals horizontal or "
        "vertical\n";
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("horizontal")},
          QStringList{QStringLiteral("horizontal"), dir.file(QStringLiteral("list.txt"))}}) {
        const ToolRun run = runTool(kTool, arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, usage);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(folderState(dir.path()), before);
    }
}

// A lone --version or --help answers with exit 0 on standard output; any other
// single argument, or --version with company, still gets the usage alone.
TEST(TavlomerTool, AnswersVersionAndHelpAsTheOnlyArgument) {
    const QByteArray usage =
        "Usage: Tavlomer <mode> <file_list> <output_png>\n\rwhere mode equals horizontal or "
        "vertical\n";
    struct Case {
        QStringList arguments;
        bool usageAlone;
    };
    // Only the exact lowercase "--version" or "--help", given alone, is answered. Other spellings,
    // a single dash, or an extra argument fall back to the usage text.
    const Case cases[] = {
        {{QStringLiteral("-h")}, true},
        {{QStringLiteral("--Help")}, true},
        {{QStringLiteral("-version")}, true},
        {{QStringLiteral("--version"), QStringLiteral("x")}, true},
        {{QStringLiteral("--help"), QStringLiteral("x")}, true},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(kTool, c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, usage) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }

    const ToolRun version = runTool(kTool, {QStringLiteral("--version")});
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0);
    // The version line is "tavlomer", a space, kOvintaVersion and a newline.
    EXPECT_EQ(version.out, QByteArray("tavlomer ") + kOvintaVersion + '\n');
    EXPECT_TRUE(version.err.isEmpty());

    const ToolRun help = runTool(kTool, {QStringLiteral("--help")});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    // Help begins with the usage text followed by an empty line, and must also contain each listed
    // phrase.
    EXPECT_TRUE(help.out.startsWith(usage + '\n')) << help.out.toStdString();
    for (const char* part : {"The list file is UTF-8 text, one path a line", "Exit status: 0"})
        EXPECT_TRUE(help.out.contains(part)) << part << " missing from " << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
}

// A finished output survives a power cut: the joiner syncs the complete file to disk
// before it takes the output's name, and the folder after the rename. Seen in the
// system calls the built tool makes.
TEST(TavlomerTool, SyncsTheOutputToDiskBeforeItTakesItsName) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    // Without strace the system calls cannot be seen, so the test is skipped rather than failed.
    if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    SandboxDir dir;
    const QString a = savePicture(dir, QStringLiteral("a.png"), 5, 4, 1);
    writeBytes(dir.file(QStringLiteral("list.txt")), listOf({a, a}));
    const QString output = dir.file(QStringLiteral("joined.png"));
    const QString log = dir.file(QStringLiteral("calls.log"));
    QProcess process;
    // The -f option follows any child processes, -o writes the trace to the log, and -e limits the
    // trace to opens, syncs and renames. The tool's own arguments follow.
    process.start(strace, {QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                           QStringLiteral("trace=openat,fsync,fdatasync,rename,renameat,renameat2"),
                           QStringLiteral(OVINTA_BIN_DIR "/tavlomer"), QStringLiteral("horizontal"),
                           dir.file(QStringLiteral("list.txt")), output});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_FALSE(QImage(output).isNull());

    const QStringList calls = QString::fromUtf8(fileBytes(log)).split(QLatin1Char('\n'));
    // This captures the source and target of rename, renameat and renameat2. Only a rename whose
    // target is the output path counts.
    const QRegularExpression renamed(
        QString::fromUtf8(R"re(rename(?:at2?)?\(.*"([^"]+)",.*"([^"]+)")re"));
    const QRegularExpression opened(QString::fromUtf8(R"re(openat\(.*"([^"]+)",.*\) = (\d+))re"));
    const QRegularExpression synced(QString::fromUtf8(R"re(fsync\((\d+))re"));
    qsizetype renameAt = -1;
    QString temporary;
    // The last rename onto the output wins, and its source is taken as the temporary file.
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const auto m = renamed.match(calls[i]);
        if (m.hasMatch() && m.captured(2) == output) {
            renameAt = i;
            temporary = m.captured(1);
        }
    }
    ASSERT_GE(renameAt, 0) << "no rename onto the output in:\n"
                           << calls.join(QLatin1Char('\n')).toStdString();

    // The temporary file's descriptor is synced between its opening and the rename.
    QString fileFd;
    bool fileSynced = false;
    // Only calls before the rename are scanned. Each new opening of the temporary records its
    // descriptor and clears fileSynced, so a sync counts only if it follows the latest opening.
    for (qsizetype i = 0; i < renameAt; ++i) {
        if (const auto m = opened.match(calls[i]); m.hasMatch() && m.captured(1) == temporary) {
            fileFd = m.captured(2);
            fileSynced = false;
        }
        if (const auto m = synced.match(calls[i]); m.hasMatch() && m.captured(1) == fileFd)
            fileSynced = true;
    }
    EXPECT_FALSE(fileFd.isEmpty())
        << "the temporary file " << temporary.toStdString() << " was not opened";
    EXPECT_TRUE(fileSynced) << calls.join(QLatin1Char('\n')).toStdString();

    // After the rename, the output's folder is opened and synced.
    QString folderFd;
    bool folderSynced = false;
    // Only calls after the rename are scanned. An opening of the sandbox folder records its
    // descriptor, and an fsync on that number marks the folder as synced. Before such an opening,
    // folderFd is empty and cannot match the digits captured by the pattern.
    for (qsizetype i = renameAt + 1; i < calls.size(); ++i) {
        if (const auto m = opened.match(calls[i]); m.hasMatch() && m.captured(1) == dir.path())
            folderFd = m.captured(2);
        if (const auto m = synced.match(calls[i]); m.hasMatch() && m.captured(1) == folderFd)
            folderSynced = true;
    }
    EXPECT_TRUE(folderSynced) << calls.join(QLatin1Char('\n')).toStdString();
}

// Each case gives the expected canvas size and the offset at which the second picture must start.
struct PlacementCase {
    const char* mode;
    std::uint32_t width, height;
    std::uint32_t secondX, secondY;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.mode; }

class TavlomerPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// 100 x 50 and 30 x 80: the second at the first's far edge, the rest transparent.
TEST_P(TavlomerPlacementTest, PlacesTwoPicturesOnATransparentCanvas) {
    const PlacementCase& c = GetParam();
    SandboxDir dir;
    const QString first = savePicture(dir, QStringLiteral("first.png"), 100, 50, 1);
    const QString second = savePicture(dir, QStringLiteral("second.png"), 30, 80, 2);
    writeBytes(dir.file(QStringLiteral("list.txt")), listOf({first, second}));
    const QString output = dir.file(QStringLiteral("joined.png"));

    const ToolRun run =
        runTool(kTool, {QString::fromLatin1(c.mode), dir.file(QStringLiteral("list.txt")), output});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.isEmpty());

    Pixels expected = blankPixels(c.width, c.height);
    place(qtPixels(first.toStdString()), expected, 0, 0);
    place(qtPixels(second.toStdString()), expected, c.secondX, c.secondY);
    // The expected canvas is transparent wherever neither picture lies.
    EXPECT_TRUE(samePixels(outputPixels(output), expected));
}

// Horizontally, the canvas is 100+30 = 130 wide and max(50,80) = 80 high, with the second picture
// at x=100. Vertically, it is max(100,30) = 100 wide and 50+80 = 130 high, with the second picture
// at y=50.
INSTANTIATE_TEST_SUITE_P(Modes, TavlomerPlacementTest,
                         ::testing::Values(PlacementCase{"horizontal", 130, 80, 100, 0},
                                           PlacementCase{"vertical", 100, 130, 0, 50}));

// Pictures of every PNG colour type and depth, interlaced ones, JPEG of every kind, WebP
// and a bitmap, joined both ways; the judge decodes inputs and output with Qt.
class TavlomerMixedTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TavlomerMixedTest, JoinsEveryKindOfPicture) {
    const char* files[] = {
        "pngsuite/basn0g01.png",
        "pngsuite/basi0g04.png",
        "pngsuite/basn2c16.png",
        "pngsuite/basi3p02.png",
        "pngsuite/tbrn2c08.png",
        "pngsuite/basn4a08.png",
        "pngsuite/basi6a16.png",
        "pngsuite/s35n3p04.png",
        "pngsuite/tp1n3p08.png",
        "pictures/photo.jpg",
        "pictures/alpha-lossless.webp",
        "pictures/photo-lossy.webp",
        // JPEG of every kind the decoder reads a band at a time, several at once.
        "pictures/photo-progressive.jpg",
        "pictures/photo-420.jpg",
        "pictures/photo-cmyk.jpg",
        "pictures/photo-grey.jpg",
    };
    SandboxDir dir;
    QStringList paths;
    std::vector<Pixels> pictures;
    for (const char* file : files) {
        paths << qs(dataPath(file));
        pictures.push_back(qtPixels(dataPath(file)));
    }
    // A bitmap too: written by Qt from a PngSuite picture.
    const QString bitmap = dir.file(QStringLiteral("picture.bmp"));
    // Qt re-encodes a PNG from the suite as BMP, so the bitmap input is made at run time rather
    // than stored.
    QImage(qs(dataPath("pngsuite/basn2c08.png"))).save(bitmap, "BMP");
    paths << bitmap;
    pictures.push_back(qtPixels(bitmap.toStdString()));

    writeBytes(dir.file(QStringLiteral("list.txt")), listOf(paths));
    const QString output = dir.file(QStringLiteral("joined.png"));
    const bool horizontal = std::string(GetParam()) == "horizontal";
    const ToolRun run = runTool(
        kTool, {QString::fromLatin1(GetParam()), dir.file(QStringLiteral("list.txt")), output});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The along value sums each picture's extent in the join direction, and the across value takes
    // the largest extent the other way. Pictures are placed in list order from offset 0, aligned
    // to the top or left edge.
    std::uint32_t along = 0, across = 0;
    for (const Pixels& p : pictures) {
        along += horizontal ? p.width : p.height;
        across = std::max(across, horizontal ? p.height : p.width);
    }
    Pixels expected = horizontal ? blankPixels(along, across) : blankPixels(across, along);
    std::uint32_t offset = 0;
    for (const Pixels& p : pictures) {
        place(p, expected, horizontal ? offset : 0, horizontal ? 0 : offset);
        offset += horizontal ? p.width : p.height;
    }
    // Qt and we round 16-bit samples differently by at most one.
    EXPECT_TRUE(samePixels(outputPixels(output), expected, 1));
}

INSTANTIATE_TEST_SUITE_P(Modes, TavlomerMixedTest, ::testing::Values("horizontal", "vertical"));

// Side by side, more pictures than the process may have files open: tall ones that stay
// open over several bands (direct PNG, PNG through the general decoder, JPEG), and
// small ones read whole at once. The join succeeds under a limit of 32 open files and
// makes the same file as without it.
TEST(TavlomerTool, JoinsMorePicturesSideBySideThanFilesMayBeOpen) {
    SandboxDir dir;
    QStringList paths;
    std::vector<Pixels> pictures;
    // Sixty rounds each add a 150 x 260 picture and a 12 x 12 icon, giving 120 list entries. When
    // i % 3 is 0 the picture is Qt's RGBA PNG, when it is 1 a grey PNG, and when it is 2 a JPEG at
    // quality 90. The .tmp.png files stay in the folder but are not listed.
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("p%1").arg(i);
        QString path;
        if (i % 3 == 0) {
            path = savePicture(dir, name + QStringLiteral(".png"), 150, 260, i);
        } else {
            const QImage image(savePicture(dir, name + QStringLiteral(".tmp.png"), 150, 260, i));
            const bool grey = i % 3 == 1;
            path = dir.file(name + (grey ? QStringLiteral(".png") : QStringLiteral(".jpg")));
            if (grey)
                image.convertToFormat(QImage::Format_Grayscale8).save(path, "PNG");
            else
                image.convertToFormat(QImage::Format_RGB888).save(path, "JPEG", 90);
        }
        const QString icon = savePicture(dir, name + QStringLiteral("-icon.png"), 12, 12, i + 100);
        for (const QString& p : {path, icon}) {
            paths << p;
            pictures.push_back(qtPixels(p.toStdString()));
        }
    }
    writeBytes(dir.file(QStringLiteral("list.txt")), listOf(paths));
    const QString limited = dir.file(QStringLiteral("limited.png"));
    const QString free = dir.file(QStringLiteral("free.png"));
    const ToolRun run = runTool(
        kTool, {QStringLiteral("horizontal"), dir.file(QStringLiteral("list.txt")), limited}, [] {
            // The lambda given to runTool sets both the soft and hard limits on open descriptors
            // to 32, well below the 120 listed files.
            const rlimit files{32, 32};
            setrlimit(RLIMIT_NOFILE, &files);
        });
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(
        runTool(kTool, {QStringLiteral("horizontal"), dir.file(QStringLiteral("list.txt")), free})
            .exitCode,
        0);
    // The unlimited run is the reference, so the limit must not change a single byte.
    EXPECT_TRUE(fileBytes(limited) == fileBytes(free)) << "the limit changes the output";

    // The expected canvas is 60*150 + 60*12 = 9720 wide and 260 high, with pictures placed left to
    // right in list order.
    std::uint32_t width = 0, height = 0;
    for (const Pixels& p : pictures) {
        width += p.width;
        height = std::max(height, p.height);
    }
    Pixels expected = blankPixels(width, height);
    std::uint32_t x = 0;
    for (const Pixels& p : pictures) {
        place(p, expected, x, 0);
        x += p.width;
    }
    EXPECT_TRUE(samePixels(outputPixels(limited), expected, 1));
}

// The same pictures listed in different forms make the same file, byte for byte.
TEST(TavlomerTool, ListFormsGiveTheSameOutput) {
    SandboxDir dir;
    const QString a = savePicture(dir, QStringLiteral("a.png"), 20, 10, 1);
    const QString b = savePicture(dir, QStringLiteral("b.png"), 8, 16, 2);
    const QString missing = dir.file(QStringLiteral("gone.png"));
    dir.add(QStringLiteral("folder.png/"));
    // In each form the pictures still come down to a then b. Entries for a missing file, a folder,
    // and a line containing a NUL byte must be skipped without leaving a gap.
    const struct {
        const char* desc;
        QByteArray text;
    } forms[] = {
        {"CR LF with a final line end", listOf({a, b}, "\r\n")},
        {"LF without a final line end", a.toUtf8() + "\n" + b.toUtf8()},
        {"empty lines and trailing blanks",
         "\n\r\n" + a.toUtf8() + " \t\r\n\n\n" + b.toUtf8() + "\t\n\n"},
        {"a missing file leaves no gap", listOf({a, missing, b}, "\n")},
        {"a folder is not a file", listOf({a, dir.file(QStringLiteral("folder.png")), b})},
        {"a line with a NUL byte names no file",
         a.toUtf8() + "\n" + a.toUtf8() + QByteArray("\0x", 2) + "\n" + b.toUtf8()},
    };
    // The first form's output is checked in pixels against a 28 x 16 canvas (20+8 wide, max(10,16)
    // high). Every later form must match that output byte for byte.
    QByteArray first;
    for (const auto& form : forms) {
        writeBytes(dir.file(QStringLiteral("list.txt")), form.text);
        const QString output = dir.file(QStringLiteral("joined.png"));
        const ToolRun run = runTool(
            kTool, {QStringLiteral("horizontal"), dir.file(QStringLiteral("list.txt")), output});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << form.desc << ": " << run.err.toStdString();
        const QByteArray bytes = fileBytes(output);
        if (first.isEmpty()) {
            first = bytes;
            Pixels expected = blankPixels(28, 16);
            place(qtPixels(a.toStdString()), expected, 0, 0);
            place(qtPixels(b.toStdString()), expected, 20, 0);
            EXPECT_TRUE(samePixels(outputPixels(output), expected));
        }
        EXPECT_EQ(bytes, first) << form.desc;
    }
}

TEST(TavlomerTool, FindsAndWritesPathsOutsideAscii) {
    SandboxDir dir;
    // The folder name, both picture names, the list name and the output name all use characters
    // outside ASCII.
    dir.add(QStringLiteral("Bilder für Ève/"));
    const QString a =
        savePicture(dir, QStringLiteral("Bilder für Ève/\u00e9t\u00e9.png"), 12, 9, 3);
    const QString b = savePicture(dir, QStringLiteral("\u65e5\u672c.png"), 5, 4, 4);
    writeBytes(dir.file(QStringLiteral("liste \u00e9.txt")), listOf({a, b}));
    const QString output = dir.file(QStringLiteral("r\u00e9sultat.png"));
    const ToolRun run = runTool(
        kTool, {QStringLiteral("vertical"), dir.file(QStringLiteral("liste \u00e9.txt")), output});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Vertically, the canvas is max(12,5) = 12 wide and 9+4 = 13 high, with b starting at y=9.
    Pixels expected = blankPixels(12, 13);
    place(qtPixels(a.toStdString()), expected, 0, 0);
    place(qtPixels(b.toStdString()), expected, 0, 9);
    EXPECT_TRUE(samePixels(outputPixels(output), expected));
}

TEST(TavlomerTool, ReplacesAnEarlierOutputAndIgnoresExtraArguments) {
    SandboxDir dir;
    const QString a = savePicture(dir, QStringLiteral("a.png"), 6, 6, 5);
    writeBytes(dir.file(QStringLiteral("list.txt")), listOf({a}));
    const QString output = dir.file(QStringLiteral("joined.png"));
    // The earlier output is not a picture, so passing the check means it was replaced, not reused.
    writeBytes(output, "an earlier result");
    const ToolRun run =
        runTool(kTool, {QStringLiteral("horizontal"), dir.file(QStringLiteral("list.txt")), output,
                        QStringLiteral("extra"), QStringLiteral("--more")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A single-picture join must give back that picture's pixels unchanged.
    EXPECT_TRUE(samePixels(outputPixels(output), qtPixels(a.toStdString())));
    // Nothing but the pictures, the list and the output is left in the folder.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
        3);
}

}  // namespace

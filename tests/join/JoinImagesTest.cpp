/*
 * Tests the image join against real files in a sandbox: each test sets the fake controls (list,
 * size choice, direction, slider), runs one join through join(), and then checks the returned
 * result paths, the pixels of the saved PNGs, what is left in the output and temporary folders,
 * and the error reports with their step numbers. Full-sized joins write a list file and run the
 * joiner, tavlomer, from the temporary folder; reduced-size joins copy each input there, scale it
 * through nconvert into numbered bitmaps and compose a canvas. Cases looped inside one test share
 * the fixture, so each case clears the reports, the list or the files it left.
 */
#include "JoinFixture.h"
#include "imaging/PngDecodeForTest.h"
#include "imaging/PngRowWriter.h"
#include "join/EmbeddedTools.h"
#include "join/JoinImages.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/stat.h>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
// Fully transparent: wherever a reduced-size canvas lies under it, the canvas colour shows, so the
// expected pictures paint nothing for it.
const QColor kClear(0, 0, 0, 0);

// An unreadable or missing file gives an empty array, so a comparison with a non-empty expected
// content fails when the file is gone.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture of `w` x `h` in `fill`, with rectangles painted in.
struct Paint {
    // Inclusive bounds: QRect(2, 0, 3, 1) has right() 4 and bottom() 0, so the loops in expected()
    // paint x 2..4 of row 0, exactly 3 by 1 pixels.
    QRect area;
    QColor colour;
};
// Built as ARGB32, the format result() and samePixels convert to, so a comparison is exact to the
// pixel; a later paint overwrites an earlier one where they overlap.
QImage expected(int w, int h, QColor fill, std::initializer_list<Paint> paints) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    for (const Paint& paint : paints)
        for (int y = paint.area.top(); y <= paint.area.bottom(); ++y)
            for (int x = paint.area.left(); x <= paint.area.right(); ++x)
                image.setPixelColor(x, y, paint.colour);
    return image;
}

// The reduced-size join fills the canvas outside the pictures with this colour; it comes from the
// running platform's palette, so the tests read it rather than fix a value.
QColor menuColour() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Window); }

class JoinImagesTest : public JoinFixture {
protected:
    // The output name passed is always joined.bmp in the output folder, while the returned paths
    // name PNGs (joined.png, or joined-N.png for strips), so that name is the composed bitmap's.
    // `vertical` steers only reduced-size joins: the full-sized case at 227 passes the opposite of
    // its direction and still gets the right picture. A new JoinImages per call means only files
    // on disk and the shared controls, errors and clock carry over.
    QStringList join(bool vertical = false) {
        JoinImages job(controls, errors, clock);
        return job.run(controls.outputFolder + QStringLiteral("joined.bmp"), vertical);
    }

    // A PNG made a row at a time through our writer, `row(y, rgba)` filling each row:
    // a picture of many pixels that costs little to make or to keep.
    QString largePicture(const QString& name, int width, int height,
                         const std::function<void(int y, std::uint8_t* rgba)>& row) const {
        QDir().mkpath(sandbox.file(QStringLiteral("in")));
        const QString path = sandbox.file(QStringLiteral("in/") + name);
        PngRowWriter writer;
        EXPECT_TRUE(writer.open(path.toStdString(), width, height).ok());
        // One RGBA row buffer of width * 4 bytes, reused for every row; widening to size_t before
        // the multiply keeps it from overflowing int.
        std::vector<std::uint8_t> rgba(std::size_t(width) * 4);
        for (int y = 0; y < height; ++y) {
            row(y, rgba.data());
            // One row per write, so even a 6000 by 6000 or a 600000-row picture needs only one row
            // in memory here.
            EXPECT_TRUE(writer.writeRows(rgba.data(), 1).ok());
        }
        EXPECT_TRUE(writer.finish().ok());
        return path;
    }
};

// Writes `count` pixels as R, G, B, A bytes, the order used both for the rows handed to the row
// writer and for the decoded rows compared at 621.
void fill(std::uint8_t* rgba, int count, QColor colour) {
    for (int i = 0; i < count; ++i, rgba += 4) {
        rgba[0] = static_cast<std::uint8_t>(colour.red());
        rgba[1] = static_cast<std::uint8_t>(colour.green());
        rgba[2] = static_cast<std::uint8_t>(colour.blue());
        rgba[3] = static_cast<std::uint8_t>(colour.alpha());
    }
}

}  // namespace

// At full size each picture keeps its size: left and right, red 2x3 then blue 3x1 make 5 by max(3,
// 1) = 3 with blue at x 2; up and down they make max(2, 3) = 3 by 3 + 1 = 4 with blue on row 3.
TEST_F(JoinImagesTest, FullSizedJoinPlacesPicturesAtTheirSizeOnATransparentCanvas) {
    const struct {
        const char* desc;
        bool vertical;
        QImage picture;
    } cases[] = {
        {"left and right, aligned to the top", false,
         expected(5, 3, kClear, {{QRect(0, 0, 2, 3), kRed}, {QRect(2, 0, 3, 1), kBlue}})},
        {"up and down, aligned to the left", true,
         expected(3, 4, kClear, {{QRect(0, 0, 2, 3), kRed}, {QRect(0, 3, 3, 1), kBlue}})},
    };
    controls.list.items << picture(QStringLiteral("red.png"), 2, 3, kRed)
                        << picture(QStringLiteral("blue.png"), 3, 1, kBlue);
    for (const auto& c : cases) {
        // The direction comes from these two controls; join() gets the opposite value, so a match
        // shows the full-sized join ignores that argument.
        controls.horizontal = !c.vertical;
        controls.vertical = c.vertical;
        // The reduced-size direction argument is not what a full-sized join uses.
        EXPECT_EQ(join(!c.vertical), QStringList{out(QStringLiteral("joined.png"))}) << c.desc;
        EXPECT_TRUE(samePixels(result(), c.picture)) << c.desc;
    }
    // Reports are not cleared between cases, so this covers both.
    EXPECT_TRUE(errors.reports.empty());
}

// The second name has a non-ASCII letter and a space: the list must hold the paths as UTF-8 bytes,
// each followed by CR LF, with a repeated entry written each time it appears.
TEST_F(JoinImagesTest, ListFileHoldsEveryPathWithCrLfAndTheToolIsGoneAfterwards) {
    const QString a = picture(QStringLiteral("a.png"), 1, 1, kRed);
    const QString b = picture(QStringLiteral("Müller b.png"), 1, 1, kBlue);
    const struct {
        const char* desc;
        QStringList items;
        QByteArray list;
    } cases[] = {
        {"one picture", {a}, (a + QStringLiteral("\r\n")).toUtf8()},
        {"three pictures, one twice",
         {a, b, a},
         (a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n") + a + QStringLiteral("\r\n"))
             .toUtf8()},
    };
    for (const auto& c : cases) {
        controls.list.items = c.items;
        ASSERT_FALSE(join().isEmpty()) << c.desc;
        EXPECT_EQ(readBytes(tempFolder() + QStringLiteral("/filelist.txt")), c.list) << c.desc;
        // The joiner written into the temporary folder is removed after it runs.
        EXPECT_FALSE(QFileInfo::exists(tempFolder() + QStringLiteral("/tavlomer"))) << c.desc;
        // Every picture is 1 pixel wide and the default join is left and right, so the width
        // counts the pictures joined, duplicates included.
        EXPECT_EQ(result().width(), c.items.size()) << c.desc;
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(JoinImagesTest, FullSizedDirectionIsReadAfterTheListIsGathered) {
    controls.list.items << picture(QStringLiteral("a.png"), 2, 1, kRed)
                        << picture(QStringLiteral("b.png"), 2, 1, kBlue);
    // Progress 100 is reported during the last pause, after the list is gathered; switching there
    // gives 2 by 2 (up and down) rather than 4 by 1 only if the direction is read later.
    controls.onProgress = [&](int value, const QString&) {
        if (value == 100) {  // the user switches to "Up and down" during the last pause
            controls.horizontal = false;
            controls.vertical = true;
        }
    };
    join();
    EXPECT_EQ(result().size(), QSize(2, 2));
}

TEST_F(JoinImagesTest, FullSizedJoinWithoutDirectionWritesTheListButRunsNoJoiner) {
    controls.horizontal = controls.vertical = false;
    controls.list.items << picture(QStringLiteral("a.png"), 1, 1, kRed);
    // With neither direction the list file is still written, but no joiner is placed or run, no
    // result appears and nothing is reported.
    EXPECT_TRUE(join().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(tempFolder() + QStringLiteral("/filelist.txt")));
    EXPECT_FALSE(QFileInfo::exists(tempFolder() + QStringLiteral("/tavlomer")));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("joined.png"))));
    EXPECT_TRUE(errors.reports.empty());
}

// With neither size chosen the join returns at once: the earlier result keeps its bytes, the
// temporary folder is not even made and no progress is shown.
TEST_F(JoinImagesTest, NoSizeChoiceTouchesNoFile) {
    controls.full = controls.reduced = false;
    sandbox.add(QStringLiteral("out/joined.png"), "earlier result");
    controls.list.items << picture(QStringLiteral("a.png"), 1, 1, kRed);
    EXPECT_TRUE(join().isEmpty());
    EXPECT_EQ(readBytes(out(QStringLiteral("joined.png"))), QByteArray("earlier result"));
    EXPECT_FALSE(QFileInfo::exists(tempFolder()));
    EXPECT_TRUE(controls.progress.empty());
}

TEST_F(JoinImagesTest, PreviousResultIsGoneBeforeTheJoinStarts) {
    for (const bool reduced : {false, true}) {
        controls.reduced = reduced;
        controls.full = !reduced;
        sandbox.add(QStringLiteral("out/joined.png"), "earlier result");
        controls.list.items = {picture(QStringLiteral("a.png"), 1, 1, kRed)};
        std::vector<bool> earlierResultSeen;
        // Records at each progress update whether an earlier result is present; one picture gives
        // one update, so {false} means it was removed before the first.
        controls.onProgress = [&](int, const QString&) {
            earlierResultSeen.push_back(QFileInfo::exists(out(QStringLiteral("joined.png"))));
        };
        join();
        EXPECT_EQ(earlierResultSeen, std::vector<bool>{false}) << "reduced " << reduced;
        EXPECT_EQ(result().size(), QSize(1, 1)) << "reduced " << reduced;
    }
}

TEST_F(JoinImagesTest, EarlierResultInTheListIsJoinedNotDeleted) {
    // Joining the last result with one more picture: the earlier joined.png is one of
    // the pictures; removing it first would lose it.
    const QString blue = picture(QStringLiteral("b.png"), 3, 1, kBlue);
    const QString link = sandbox.file(QStringLiteral("in/link.png"));
    // The link is made before joined.png exists and points at it by path, so it reaches each
    // joined.png made later in the loops.
    ASSERT_TRUE(QFile::link(out(QStringLiteral("joined.png")), link));
    const struct {
        const char* desc;
        QString entry;
    } cases[] = {
        {"the result itself", out(QStringLiteral("joined.png"))},
        {"a link to it", link},
    };
    for (const bool reduced : {false, true}) {
        controls.reduced = reduced;
        for (const auto& c : cases) {
            errors.reports.clear();
            QFile::remove(out(QStringLiteral("joined.png")));
            // Recreated each round, 2 by 1 in red, because the join before it replaced joined.png
            // with its own result.
            ASSERT_TRUE(expected(2, 1, kRed, {}).save(out(QStringLiteral("joined.png"))));
            controls.list.items = {c.entry, blue};
            EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))})
                << c.desc << ", reduced " << reduced;
            EXPECT_TRUE(errors.reports.empty()) << c.desc << ", reduced " << reduced;
            // The earlier result is read before it is replaced: 2 red pixels then the 3 blue ones
            // give 5 by 1.
            EXPECT_TRUE(samePixels(result(), expected(5, 1, kRed, {{QRect(2, 0, 3, 1), kBlue}})))
                << c.desc << ", reduced " << reduced;
        }
        // A join that writes nothing leaves it in place.
        errors.reports.clear();
        // No direction: a full-sized join writes nothing, so joined.png, though it is in the list,
        // must keep its bytes; a reduced-size join takes its direction from join()'s argument, so
        // that check runs only when not reduced.
        controls.horizontal = controls.vertical = false;
        controls.list.items = {out(QStringLiteral("joined.png"))};
        const QByteArray before = readBytes(out(QStringLiteral("joined.png")));
        if (!reduced) {
            EXPECT_TRUE(join().isEmpty());
            EXPECT_EQ(readBytes(out(QStringLiteral("joined.png"))), before);
        }
        // Restores the direction for the next round of the loop.
        controls.horizontal = true;
    }
}

TEST_F(JoinImagesTest, ComposedBitmapsNameInTheListIsNeverWrittenOver) {
    // A reduced-size join composes its picture as the output folder's joined.bmp
    // (joined-N.bmp for the strips of a wide join) and removes it once converted:
    // a picture of the user's under that name, joined, would be lost. The join
    // says so and writes nothing; the file stays as it was.
    const QString blue = picture(QStringLiteral("b.png"), 3, 1, kBlue);
    // 10000 pixels wide: two of them exceed the 16383 a left-to-right strip holds (see 486), so
    // the join composes two strips and the second one's bitmap is joined-2.bmp.
    const QString wide = picture(QStringLiteral("wide.png"), 10000, 1, kGreen);
    const QString link = sandbox.file(QStringLiteral("in/link.bmp"));
    const struct {
        const char* desc;
        QString file;
        QString entry;
        QStringList others;
        int step;
    } cases[] = {
        {"the output folder's joined.bmp",
         out(QStringLiteral("joined.bmp")),
         out(QStringLiteral("joined.bmp")),
         {blue},
         248},
        {"a link to it", out(QStringLiteral("joined.bmp")), link, {blue}, 248},
        {"the bitmap of the second strip",
         out(QStringLiteral("joined-2.bmp")),
         out(QStringLiteral("joined-2.bmp")),
         {wide, wide},
         256},
    };
    controls.reduced = true;
    controls.slider = 100;
    for (const auto& c : cases) {
        errors.reports.clear();
        QFile::remove(link);
        // The link is re-pointed at this case's file each time; cases whose entry is the file
        // itself leave it unused.
        ASSERT_TRUE(QFile::link(c.file, link));
        ASSERT_TRUE(expected(2, 1, kRed, {}).save(c.file, "BMP"));
        const QByteArray before = readBytes(c.file);
        controls.list.items = QStringList{c.entry} + c.others;
        join();
        ASSERT_FALSE(errors.reports.empty()) << c.desc;
        // Only the last report is checked: the step expected there is 248 for joined.bmp and 256
        // for a strip's bitmap.
        EXPECT_EQ(joinSteps().back(), c.step) << c.desc;
        EXPECT_TRUE(errors.reports.back().description.contains(c.file))
            << c.desc << ": " << errors.reports.back().description.toStdString();
        EXPECT_EQ(readBytes(c.file), before) << c.desc;
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("joined.png")))) << c.desc;
        // Removed so the next case starts without it, and the full-sized check below starts with a
        // joined.bmp it saves itself.
        QFile::remove(c.file);
    }
    // The full-sized join writes no bitmap: it joins that picture as any other.
    controls.reduced = false;
    errors.reports.clear();
    ASSERT_TRUE(expected(2, 1, kRed, {}).save(out(QStringLiteral("joined.bmp")), "BMP"));
    controls.list.items = {out(QStringLiteral("joined.bmp")), blue};
    EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))});
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_TRUE(samePixels(result(), expected(5, 1, kRed, {{QRect(2, 0, 3, 1), kBlue}})));
}

// Each side becomes side * slider / 100 rounded half to even: 29% of 100 is 29 and of 10 is 2.9,
// giving 3; 1% of 250 is 2.5 and of 150 is 1.5, both giving 2.
TEST_F(JoinImagesTest, ReducedSizeScalesEachPictureRoundingHalvesToEven) {
    const struct {
        int slider;
        QSize input;
        QSize joined;
    } cases[] = {
        {50, {301, 201}, {150, 100}},  // 150.5 and 100.5 go to the even neighbour
        {100, {7, 5}, {7, 5}},        {50, {3, 3}, {2, 2}},     // 1.5 goes to 2
        {29, {100, 10}, {29, 3}},     {1, {250, 150}, {2, 2}},  // 2.5 goes to 2, 1.5 to 2
    };
    controls.reduced = true;
    for (const auto& c : cases) {
        controls.slider = c.slider;
        controls.list.items = {
            picture(QStringLiteral("p.png"), c.input.width(), c.input.height(), kGreen)};
        EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))}) << c.slider;
        EXPECT_EQ(result().size(), c.joined) << c.slider << "% of " << c.input.width();
        EXPECT_EQ(result().pixelColor(0, 0), kGreen) << c.slider;
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("joined.bmp")))) << c.slider;
        // After a reduced-size join the converter and the bitmap of the input's copy are gone,
        // while the scaled copy stays, named after the picture's place in the list: 001.bmp for
        // the first.
        EXPECT_FALSE(QFileInfo::exists(tempFolder() + QStringLiteral("/nconvert"))) << c.slider;
        EXPECT_FALSE(QFileInfo::exists(tempFolder() + QStringLiteral("/p.bmp"))) << c.slider;
        EXPECT_TRUE(QFileInfo::exists(tempFolder() + QStringLiteral("/001.bmp"))) << c.slider;
    }
    EXPECT_TRUE(errors.reports.empty());
}

// The slider is left unchanged and the canvas measured below matches the inputs' own sizes: left
// and right, 4 + 2 + 1 = 7 wide by max(2, 4, 1) = 4 high; red's rows 2 and 3, blue's rows under
// nothing, and the clear pixel all show the menu colour.
TEST_F(JoinImagesTest, ReducedSizeFillsUncoveredAreaWithTheMenuColour) {
    controls.reduced = true;
    // The transparent picture shows the canvas through it.
    controls.list.items << picture(QStringLiteral("red.png"), 4, 2, kRed)
                        << picture(QStringLiteral("blue.png"), 2, 4, kBlue)
                        << picture(QStringLiteral("clear.png"), 1, 1, kClear);
    const QColor menu = menuColour();
    const struct {
        bool vertical;
        QImage picture;
    } cases[] = {
        {false, expected(7, 4, menu, {{QRect(0, 0, 4, 2), kRed}, {QRect(4, 0, 2, 4), kBlue}})},
        {true, expected(4, 7, menu, {{QRect(0, 0, 4, 2), kRed}, {QRect(0, 2, 2, 4), kBlue}})},
    };
    for (const auto& c : cases) {
        join(c.vertical);
        EXPECT_TRUE(samePixels(result(), c.picture)) << "vertical " << c.vertical;
    }
}

TEST_F(JoinImagesTest, ReducedSizeReadsTheSliderForEveryPicture) {
    controls.reduced = true;
    controls.list.items << picture(QStringLiteral("a.png"), 4, 4, kRed)
                        << picture(QStringLiteral("b.png"), 4, 4, kBlue);
    controls.onProgress = [&](int value, const QString&) {
        // The first picture's progress reaches 100 before the second is scaled, so the second, 4
        // by 4 at 50%, becomes 2 by 2, and the result is 4 + 2 = 6 by max(4, 2) = 4.
        if (value == 100) controls.slider = 50;  // moved before the second picture
    };
    join();
    EXPECT_EQ(result().size(), QSize(6, 4));
}

// At 1%, 10 by 10 becomes 0.1 by 0.1, which rounds to nothing: it is reported at step 188 naming
// its path, and left out; 400 by 200 becomes 4 by 2, the whole result.
TEST_F(JoinImagesTest, PictureSmallerThanOnePixelIsReportedAndLeftOut) {
    controls.reduced = true;
    controls.slider = 1;
    const QString tiny = picture(QStringLiteral("tiny.png"), 10, 10, kRed);
    controls.list.items << tiny << picture(QStringLiteral("big.png"), 400, 200, kBlue);
    EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))});
    EXPECT_EQ(joinSteps(), QList<int>{188});
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_TRUE(errors.reports[0].description.contains(tiny));
    EXPECT_TRUE(samePixels(result(), expected(4, 2, kBlue, {})));
}

// Left to right, a picture that would take a strip past 16383 pixels starts a new one: 16000 + 383
// fits, 16000 + 384 does not; with 10000, 7000, 9383 and 1, 7000 opens the second strip, 9383
// fills it to exactly 16383 and 1 opens a third. A single picture wider than the limit stays
// alone, as joined.png.
TEST_F(JoinImagesTest, LeftToRightStripsHoldAtMost16383Pixels) {
    const struct {
        const char* desc;
        QList<int> widths;
        QStringList results;
        QList<int> resultWidths;
    } cases[] = {
        {"exactly 16383", {16000, 383}, {QStringLiteral("joined.png")}, {16383}},
        {"one pixel more",
         {16000, 384},
         {QStringLiteral("joined-1.png"), QStringLiteral("joined-2.png")},
         {16000, 384}},
        {"three strips",
         {9000, 9000, 9000},
         {QStringLiteral("joined-1.png"), QStringLiteral("joined-2.png"),
          QStringLiteral("joined-3.png")},
         {9000, 9000, 9000}},
        {"a fresh strip counts anew",
         {10000, 7000, 9383, 1},
         {QStringLiteral("joined-1.png"), QStringLiteral("joined-2.png"),
          QStringLiteral("joined-3.png")},
         {10000, 16383, 1}},
        {"one picture wider than a strip", {16384}, {QStringLiteral("joined.png")}, {16384}},
    };
    controls.reduced = true;
    for (const auto& c : cases) {
        // Clears the earlier case's results, so the listing at 521 shows only this case's files.
        for (const QString& name : QDir(controls.outputFolder).entryList(QDir::Files))
            QFile::remove(out(name));
        controls.list.items.clear();
        for (int i = 0; i < c.widths.size(); ++i)
            controls.list.items << picture(QStringLiteral("w%1.png").arg(i), c.widths[i], 1 + i % 2,
                                           i % 2 ? kBlue : kRed);
        QStringList expectedPaths;
        for (const QString& name : c.results) expectedPaths << out(name);
        EXPECT_EQ(join(), expectedPaths) << c.desc;
        // entryList sorts by name, so this also shows that nothing but the results, no bitmap, is
        // left in the output folder.
        EXPECT_EQ(QDir(controls.outputFolder).entryList(QDir::Files), c.results) << c.desc;
        for (int i = 0; i < c.results.size(); ++i)
            EXPECT_EQ(result(c.results[i]).width(), c.resultWidths[i]) << c.desc << " " << i;
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(JoinImagesTest, BitmapInputsAreJoinedLikeAnyOther) {
    // The converter writes a bitmap input's bitmap onto the copy itself.
    controls.reduced = true;
    controls.slider = 50;
    // At 50%: red 8x4 becomes 4x2, blue 4x8 becomes 2x4 and green 2x2 becomes 1x1, 7 wide by 4
    // high when left and right.
    controls.list.items << picture(QStringLiteral("red.bmp"), 8, 4, kRed, "BMP")
                        << picture(QStringLiteral("blue.png"), 4, 8, kBlue)
                        << picture(QStringLiteral("green.BMP"), 2, 2, kGreen, "BMP");
    const QColor menu = menuColour();
    const struct {
        bool vertical;
        QImage picture;
    } cases[] = {
        {false,
         expected(
             7, 4, menu,
             {{QRect(0, 0, 4, 2), kRed}, {QRect(4, 0, 2, 4), kBlue}, {QRect(6, 0, 1, 1), kGreen}})},
        {true,
         expected(
             4, 7, menu,
             {{QRect(0, 0, 4, 2), kRed}, {QRect(0, 2, 2, 4), kBlue}, {QRect(0, 6, 1, 1), kGreen}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join(c.vertical), QStringList{out(QStringLiteral("joined.png"))});
        EXPECT_TRUE(samePixels(result(), c.picture)) << "vertical " << c.vertical;
        // Each bitmap is removed once its picture is placed, the copy of a bitmap
        // input with it.
        EXPECT_FALSE(QFileInfo::exists(tempFolder() + QStringLiteral("/red.bmp")));
        EXPECT_FALSE(QFileInfo::exists(tempFolder() + QStringLiteral("/green.bmp")));
        EXPECT_TRUE(QFileInfo::exists(tempFolder() + QStringLiteral("/green.BMP")));
        // The third picture's scaled copy stays, as 001.bmp does at 438.
        EXPECT_TRUE(QFileInfo::exists(tempFolder() + QStringLiteral("/003.bmp")));
    }
    // Empty: no report of any step, and joinSteps would flag one with another tag.
    EXPECT_EQ(joinSteps(), QList<int>{});
}

// Up and down there is no strip limit: 16000 + 1000 = 17000 rows in one result, max(1, 2) = 2
// wide.
TEST_F(JoinImagesTest, TopToBottomHasNoHeightLimit) {
    controls.reduced = true;
    controls.list.items << picture(QStringLiteral("a.png"), 1, 16000, kRed)
                        << picture(QStringLiteral("b.png"), 2, 1000, kBlue);
    EXPECT_EQ(join(true), QStringList{out(QStringLiteral("joined.png"))});
    EXPECT_EQ(result().size(), QSize(2, 17000));
}

// 6000 * 6000 * 4 = 144,000,000 bytes, more than 128 MiB (134,217,728); at 50% the result is 3000
// by 3000, each quarter 1500 on a side, the clear quarter showing the menu colour.
TEST_F(JoinImagesTest, PicturesOfMoreThan128MiBArePlacedWithAllTheirPixels) {
    // 6000 x 6000 pixels, 144 MB as RGBA, in four quarters of colour.
    constexpr int kSide = 6000;
    controls.reduced = true;
    controls.slider = 50;
    controls.list.items << largePicture(
        QStringLiteral("big.png"), kSide, kSide, [](int y, std::uint8_t* rgba) {
            const bool top = y < kSide / 2;
            fill(rgba, kSide / 2, top ? kRed : kGreen);
            fill(rgba + kSide / 2 * 4, kSide / 2, top ? kBlue : kClear);
        });
    EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))});
    EXPECT_EQ(joinSteps(), QList<int>{});
    const QImage joined = result();
    ASSERT_EQ(joined.size(), QSize(kSide / 2, kSide / 2));
    const QRgb menu = menuColour().rgb();
    // Rows are counted rather than each pixel asserted, so a failure reports one number instead of
    // millions of lines.
    int wrongRows = 0;
    for (int y = 0; y < kSide / 2; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(joined.constScanLine(y));
        const bool top = y < kSide / 4;
        const QRgb left = (top ? kRed : kGreen).rgb();
        const QRgb right = top ? kBlue.rgb() : menu;  // the clear quarter shows the canvas
        if (!std::all_of(line, line + kSide / 4, [&](QRgb p) { return p == left; }) ||
            !std::all_of(line + kSide / 4, line + kSide / 2, [&](QRgb p) { return p == right; }))
            ++wrongRows;
    }
    EXPECT_EQ(wrongRows, 0);
}

// 600000 + 500000 = 1,100,000 rows, max(1, 2) = 2 wide; the file is read with the test decoder and
// each row's 8 RGBA bytes compared: red then the menu colour for the first 600000, two blue pixels
// after.
TEST_F(JoinImagesTest, TopToBottomJoinsTallerThanAnyPictureReadFromOutside) {
    // 1,100,000 rows: more than a picture read may have on a side.
    controls.reduced = true;
    controls.list.items << largePicture(QStringLiteral("red.png"), 1, 600000,
                                        [](int, std::uint8_t* rgba) { fill(rgba, 1, kRed); })
                        << largePicture(QStringLiteral("blue.png"), 2, 500000,
                                        [](int, std::uint8_t* rgba) { fill(rgba, 2, kBlue); });
    EXPECT_EQ(join(true), QStringList{out(QStringLiteral("joined.png"))});
    EXPECT_EQ(joinSteps(), QList<int>{});
    // The composed bitmap is removed after conversion even for a picture this tall.
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("joined.bmp"))));
    const QByteArray bytes = readBytes(out(QStringLiteral("joined.png")));
    const writertest::DecodedPng joined =
        writertest::decodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(joined.error, "");
    ASSERT_EQ(joined.width, 2u);
    ASSERT_EQ(joined.height, 1100000u);
    const QColor menu = menuColour();
    std::uint8_t redRow[8], blueRow[8];
    fill(redRow, 1, kRed);
    fill(redRow + 4, 1, menu);
    fill(blueRow, 2, kBlue);
    int wrongRows = 0;
    for (std::size_t y = 0; y < joined.height; ++y)
        if (std::memcmp(joined.rgba.data() + y * 8, y < 600000 ? redRow : blueRow, 8) != 0)
            ++wrongRows;
    EXPECT_EQ(wrongRows, 0);
}

// The typed folder text is joined to the file name as it stands: "out" without a slash gives
// "outjoined.png" beside the folder, and a dot in a folder name is not taken for an extension.
TEST_F(JoinImagesTest, OutputFolderTextIsUsedAsTyped) {
    QDir().mkpath(sandbox.file(QStringLiteral("my.dir")));
    const struct {
        const char* desc;
        QString folderText;
        QString resultPath;
    } cases[] = {
        {"no final slash: the result lands beside the folder", sandbox.file(QStringLiteral("out")),
         sandbox.file(QStringLiteral("outjoined.png"))},
        {"a dot in the folder name", sandbox.file(QStringLiteral("my.dir/")),
         sandbox.file(QStringLiteral("my.dir/joined.png"))},
    };
    controls.list.items << picture(QStringLiteral("a.b.png"), 2, 2, kRed);
    for (const auto& c : cases) {
        for (const bool reduced : {false, true}) {
            controls.reduced = reduced;
            controls.full = !reduced;
            controls.outputFolder = c.folderText;
            QFile::remove(c.resultPath);
            EXPECT_EQ(join(), QStringList{c.resultPath}) << c.desc << ", reduced " << reduced;
            EXPECT_EQ(QImage(c.resultPath).size(), QSize(2, 2)) << c.desc;
            // Neither size choice leaves a composed bitmap under the typed text either.
            EXPECT_FALSE(QFileInfo::exists(c.folderText + QStringLiteral("joined.bmp"))) << c.desc;
        }
    }
    EXPECT_TRUE(errors.reports.empty());
}

// A reduced-size join copies each input into the temporary folder; the missing one is reported at
// step 158 with its path and the others are still joined, 2 red then 3 blue.
TEST_F(JoinImagesTest, MissingInputIsReportedAtTheCopyAndTheJoinGoesOn) {
    controls.reduced = true;
    const QString missing = sandbox.file(QStringLiteral("in/gone.png"));
    controls.list.items << picture(QStringLiteral("a.png"), 2, 1, kRed) << missing
                        << picture(QStringLiteral("b.png"), 3, 1, kBlue);
    // A copy of that name left by an earlier join must not stand in for it.
    QDir().mkpath(tempFolder());
    QFile::setPermissions(tempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A stale gone.png in the temporary folder, a copy of the red picture; were it used, red would
    // appear twice and the result would be 7 wide.
    ASSERT_TRUE(QFile::copy(controls.list.items[0], tempFolder() + QStringLiteral("/gone.png")));

    EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))});
    EXPECT_EQ(joinSteps(), QList<int>{158});
    ASSERT_FALSE(errors.reports.empty());
    EXPECT_TRUE(errors.reports[0].description.contains(missing))
        << errors.reports[0].description.toStdString();
    EXPECT_TRUE(samePixels(result(), expected(5, 1, kRed, {{QRect(2, 0, 3, 1), kBlue}})));
    // One progress update per list entry, the missing one included.
    EXPECT_EQ(controls.progress.size(), 3u);
}

TEST_F(JoinImagesTest, EntryThatCannotBeReadIsReportedAndTheJoinGoesOn) {
    const QString fifo = sandbox.file(QStringLiteral("in/pipe.png"));
    const QString folder = sandbox.file(QStringLiteral("in/folder.png"));
    const QString red = picture(QStringLiteral("a.png"), 2, 1, kRed);
    const QString blue = picture(QStringLiteral("b.png"), 3, 1, kBlue);
    // The named pipe is created with owner-only access; nothing writes to it, so opening it for
    // reading would block.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(folder);
    const struct {
        const char* desc;
        QString entry;
        QString reason;
    } cases[] = {
        // Its copy would wait for a writer for ever, and the window with it.
        {"named pipe", fifo, QStringLiteral("named pipe")},
        {"device", QStringLiteral("/dev/null"), QStringLiteral("device")},
        {"folder", folder, QStringLiteral("folder")},
        // The joiner would skip it without a word.
        {"missing", sandbox.file(QStringLiteral("in/gone.png")),
         QStringLiteral("No such file or directory")},
    };
    // The reduced-size join finds it when it copies the file, the full-sized one
    // while it gathers the list for the joiner.
    for (const bool reduced : {true, false}) {
        controls.reduced = reduced;
        for (const auto& c : cases) {
            errors.reports.clear();
            controls.list.items = {red, c.entry, blue};
            EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))}) << c.desc;
            // The reduced-size join reports the entry at step 158, where it copies files; the
            // full-sized one at 302, while it gathers the list.
            EXPECT_EQ(joinSteps(), QList<int>{reduced ? 158 : 302}) << c.desc;
            ASSERT_FALSE(errors.reports.empty()) << c.desc;
            EXPECT_TRUE(errors.reports[0].description.contains(c.entry)) << c.desc;
            EXPECT_TRUE(errors.reports[0].description.contains(c.reason))
                << c.desc << ": " << errors.reports[0].description.toStdString();
            EXPECT_TRUE(samePixels(result(), expected(5, 1, kRed, {{QRect(2, 0, 3, 1), kBlue}})))
                << c.desc;
            if (!reduced) {
                // The bad entry is left out of the list file, so the joiner sees only the two
                // pictures.
                EXPECT_EQ(readBytes(tempFolder() + QStringLiteral("/filelist.txt")),
                          (red + QStringLiteral("\r\n") + blue + QStringLiteral("\r\n")).toUtf8())
                    << c.desc;
            }
        }
    }
}

TEST_F(JoinImagesTest, NameTheJoinersListCannotCarryIsReportedNotJoinedAsAnotherPicture) {
    const QString red = picture(QStringLiteral("red.png"), 2, 1, kRed);
    const QString blue = picture(QStringLiteral("blue.png"), 3, 1, kBlue);
    // Each name is legal here, and each would reach the joiner as another path: the
    // list is split at line feeds and white space ending a line is dropped.
    const struct {
        const char* desc;
        QString name;
        QString shown;
        QString reason;
    } cases[] = {
        {"line break", QStringLiteral("red.png\nb.png"), QStringLiteral("red.png\\nb.png"),
         QStringLiteral("line break")},
        {"line break at the end", QStringLiteral("blue.png\n"), QStringLiteral("blue.png\\n"),
         QStringLiteral("line break")},
        {"trailing space", QStringLiteral("blue.png "), QStringLiteral("blue.png \""),
         QStringLiteral("white space")},
        {"trailing tab", QStringLiteral("blue.png\t"), QStringLiteral("blue.png\\t"),
         QStringLiteral("white space")},
        {"trailing carriage return", QStringLiteral("blue.png\r"), QStringLiteral("blue.png\\r"),
         QStringLiteral("white space")},
    };
    for (const auto& c : cases) {
        // A green 4 by 1 picture under the odd name, placed between red and blue; it is removed at
        // the end of the case so the next one's name gets a fresh file.
        const QString odd = picture(c.name, 4, 1, kGreen);
        controls.list.items = {red, odd, blue};
        for (const bool reduced : {false, true}) {
            errors.reports.clear();
            controls.reduced = reduced;
            EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))}) << c.desc;
            if (reduced) {
                // The reduced-size join copies each file by its name: it joins them all.
                EXPECT_TRUE(errors.reports.empty()) << c.desc;
                // The reduced-size join copies by name and joins all three: 2 red, 4 green and 3
                // blue make 9 by 1.
                EXPECT_TRUE(samePixels(
                    result(), expected(9, 1, kRed,
                                       {{QRect(2, 0, 4, 1), kGreen}, {QRect(6, 0, 3, 1), kBlue}})))
                    << c.desc;
                continue;
            }
            EXPECT_EQ(joinSteps(), QList<int>{302}) << c.desc;
            ASSERT_FALSE(errors.reports.empty()) << c.desc;
            const QString& description = errors.reports[0].description;
            // The reported path shows the odd characters escaped (\n, \t, \r), and a trailing
            // space is followed by the closing quote, so it can be seen.
            EXPECT_TRUE(description.contains(sandbox.file(QStringLiteral("in/")) + c.shown))
                << c.desc << ": " << description.toStdString();
            EXPECT_TRUE(description.contains(c.reason))
                << c.desc << ": " << description.toStdString();
            // The full-sized join leaves the odd name out of the list and joins the other two.
            EXPECT_EQ(readBytes(tempFolder() + QStringLiteral("/filelist.txt")),
                      (red + QStringLiteral("\r\n") + blue + QStringLiteral("\r\n")).toUtf8())
                << c.desc;
            EXPECT_TRUE(samePixels(result(), expected(5, 1, kRed, {{QRect(2, 0, 3, 1), kBlue}})))
                << c.desc;
        }
        QFile::remove(odd);
    }
}

// The system refuses writes past a file size while it is in force, for this process
// and the tools it starts, as a full disk does (EFBIG "File too large" in place of
// ENOSPC "No space left on device").
class FileSizeLimit {
public:
    // Keeps the current limits to restore, and ignores SIGXFSZ so that a write past the limit
    // fails with EFBIG instead of ending the process; only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        // False when the limit cannot be set; the test asserts on it before joining.
        m_ok = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // Restores the limit and the handler even when an ASSERT inside the scope returns early.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Not copyable, so the limit and handler are restored once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// Hidden and system entries are included, so a hidden partial file left by a failed write shows
// up.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

TEST_F(JoinImagesTest, WriteThatFailsHalfwayIsReportedWithItsReasonAndLeavesNothing) {
    // The limit lets the tools be written to the temporary folder; each side is
    // worked out from it.
    const auto toolBytes = std::max(embeddedToolBytes(EmbeddedTool::Joiner).size(),
                                    embeddedToolBytes(EmbeddedTool::Converter).size());
    // Room for the larger embedded tool plus 1 MiB, so both tools can be written to the temporary
    // folder before any picture fills it.
    const rlim_t limit = static_cast<rlim_t>(toolBytes) + (rlim_t{1} << 20);
    // The side of a square whose RGBA bytes, side * side * 4, come to `share` of the limit; were
    // the limit 3 MiB, side(0.6) = sqrt(3145728 * 0.6 / 4), about 686.
    const auto side = [&](double share) {
        return static_cast<int>(std::sqrt(static_cast<double>(limit) * share / 4.0));
    };
    // Noise does not compress: two such pictures make a result larger than the limit.
    std::uint32_t seed = 1;
    // A linear congruential generator whose top byte fills each channel; `seed` carries on from
    // one picture to the next, so the two noise pictures differ.
    const auto noise = [&seed](int, std::uint8_t* rgba, int width) {
        for (int x = 0; x < width * 4; ++x)
            rgba[x] = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    };
    // Each noise picture holds about 0.6 of the limit in pixels, so two of them, joined, come to
    // about 1.2 times the limit.
    const int n = side(0.6);
    const QString noiseA = largePicture(QStringLiteral("noise-a.png"), n, n,
                                        [&](int y, std::uint8_t* p) { noise(y, p, n); });
    const QString noiseB = largePicture(QStringLiteral("noise-b.png"), n, n,
                                        [&](int y, std::uint8_t* p) { noise(y, p, n); });
    // One colour compresses to little, but its bitmap is larger than the limit.
    const int f = side(1.2);
    const QString flat = largePicture(QStringLiteral("flat.png"), f, f,
                                      [&](int, std::uint8_t* p) { fill(p, f, kRed); });
    const struct {
        const char* desc;
        bool reduced;
        QStringList items;
        QList<int> steps;
        QStringList files;  // for each step, the file or folder that could not be written
    } cases[] = {
        {"full-sized: the joiner's result",
         false,
         {noiseA, noiseB},
         {314},
         {out(QStringLiteral("joined.png"))}},
        // The canvas keeps what is drawn in the temporary folder, so the second
        // picture cannot be drawn, and then the canvas cannot be saved.
        {"reduced-size: the canvas and the composed bitmap",
         true,
         {noiseA, noiseB},
         {238, 248},
         {tempFolder(), out(QStringLiteral("joined.bmp"))}},
        {"reduced-size: the converter's bitmap of a picture",
         true,
         {flat},
         {172},
         {tempFolder() + QStringLiteral("/flat.bmp")}},
    };
    for (const auto& c : cases) {
        errors.reports.clear();
        controls.reduced = c.reduced;
        controls.list.items = c.items;
        QStringList written;
        {
            // The limit is in force only inside this block, so the checks below read and list
            // files without it.
            const FileSizeLimit limited(limit);
            ASSERT_TRUE(limited.ok());
            written = join();
        }
        // No path is returned when the result could not be written.
        EXPECT_TRUE(written.isEmpty()) << c.desc;
        ASSERT_EQ(joinSteps(), c.steps) << c.desc;
        for (int i = 0; i < c.steps.size(); ++i) {
            const QString& description = errors.reports[i].description;
            // Each report names the file or folder for its step and carries the system's text for
            // EFBIG.
            EXPECT_TRUE(description.contains(c.files[i]))
                << c.desc << ": " << description.toStdString();
            EXPECT_TRUE(description.contains(QStringLiteral("File too large")))
                << c.desc << ": " << description.toStdString();
        }
        // Nothing half-written: no result, no composed bitmap, no hidden partial file.
        EXPECT_EQ(entriesOf(controls.outputFolder), QStringList{}) << c.desc;
        // In the temporary folder only what a join keeps: the list, the copies of
        // the inputs and the scaled copies (NNN.bmp).
        QStringList scratch = entriesOf(tempFolder());
        scratch.removeIf([](const QString& name) {
            static const QRegularExpression kept(
                QStringLiteral("^(filelist\\.txt|[a-z-]+\\.png|[0-9]{3}\\.bmp)$"));
            return kept.match(name).hasMatch();
        });
        EXPECT_EQ(scratch, QStringList{}) << c.desc;
    }
}

// A link planted under a name the join writes in the temporary folder, pointing at a file of the
// sandbox: the join must put its own file in the link's place and leave the link's target
// unchanged.
TEST_F(JoinImagesTest, LinksPlantedInTheTemporaryFolderAreReplacedNotWrittenThrough) {
    const QString input = picture(QStringLiteral("a.png"), 2, 2, kRed);
    controls.list.items << input;
    QDir().mkpath(tempFolder());
    // Owner-only permissions are set on the folder made here, as at 661 and 936, before the join
    // uses it.
    QFile::setPermissions(tempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        const char* desc;
        bool reduced;
        QString scratch;
    } cases[] = {
        {"list file of a full-sized join", false, QStringLiteral("filelist.txt")},
        {"copy of an input in a reduced-size join", true, QStringLiteral("a.png")},
    };
    for (const auto& c : cases) {
        const QString victim = sandbox.file(QStringLiteral("victim-") + c.scratch);
        sandbox.add(QStringLiteral("victim-") + c.scratch, "not the join's to write");
        const QString scratch = tempFolder() + QLatin1Char('/') + c.scratch;
        ASSERT_TRUE(QFile::link(victim, scratch)) << c.desc;
        controls.reduced = c.reduced;
        controls.full = !c.reduced;
        EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))}) << c.desc;
        EXPECT_EQ(readBytes(victim), QByteArray("not the join's to write")) << c.desc;
        EXPECT_FALSE(QFileInfo(scratch).isSymLink()) << c.desc;
        EXPECT_EQ(result().size(), QSize(2, 2)) << c.desc;
    }
    EXPECT_TRUE(errors.reports.empty());
}

// Both sizes return no path when joined.png cannot be replaced, so a result left from before is
// not taken for this join's own.
TEST_F(JoinImagesTest, EarlierResultThatCannotBeReplacedIsNotThisJoinsResult) {
    const struct {
        const char* desc;
        bool readOnlyFolder;  // else: "joined.png" is a folder, which nothing removes
    } cases[] = {
        {"joined.png is a folder", false},
        {"the output folder is read-only", true},
    };
    controls.list.items << picture(QStringLiteral("a.png"), 2, 2, kRed);
    for (const auto& c : cases) {
        // Skipped when the read-only case cannot be shown (running as the superuser).
        if (!plantUnreplaceableResult(c.readOnlyFolder)) continue;
        for (const bool reduced : {false, true}) {
            controls.reduced = reduced;
            controls.full = !reduced;
            EXPECT_TRUE(join().isEmpty()) << c.desc << ", reduced " << reduced;
        }
        // Restores write permission and removes the planted result, so the next case starts clean.
        clearUnreplaceableResult();
    }
}

// Executable shell scripts under both tools' names would leave the marker file if run; the join
// must write its own tools over them and remove the one it used afterwards.
TEST_F(JoinImagesTest, PlantedToolsAreReplacedNeverRunAndRemovedAfterwards) {
    const QString marker = sandbox.file(QStringLiteral("planted-tool-ran"));
    QDir().mkpath(tempFolder());
    QFile::setPermissions(tempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    controls.list.items << picture(QStringLiteral("a.png"), 2, 2, kRed);
    for (const bool reduced : {false, true}) {
        for (const char* tool : {"tavlomer", "nconvert"}) {
            const QString path = tempFolder() + QLatin1Char('/') + QLatin1String(tool);
            // The planted scripts are added afresh each round, as each join removes the tool it
            // used.
            sandbox.add(path.mid(sandbox.path().size() + 1),
                        "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        controls.reduced = reduced;
        controls.full = !reduced;
        EXPECT_EQ(join(), QStringList{out(QStringLiteral("joined.png"))}) << reduced;
        EXPECT_FALSE(QFileInfo::exists(marker)) << reduced;
        const QString used =
            tempFolder() + (reduced ? QStringLiteral("/nconvert") : QStringLiteral("/tavlomer"));
        EXPECT_FALSE(QFileInfo::exists(used)) << reduced;
    }
    EXPECT_TRUE(errors.reports.empty());
}

// The temporary folder is a symbolic link to another folder; every report must name it and say
// "symbolic link", the join returns no path and writes nothing through the link.
TEST_F(JoinImagesTest, UnsafeTemporaryFolderIsReportedAndNothingIsWrittenThere) {
    const QString elsewhere = sandbox.file(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The link's success is not checked here; the checks below fail if it was not made.
    QFile::link(elsewhere, tempFolder());
    controls.list.items << picture(QStringLiteral("a.png"), 2, 2, kRed);
    for (const bool reduced : {false, true}) {
        controls.reduced = reduced;
        controls.full = !reduced;
        errors.reports.clear();
        EXPECT_TRUE(join().isEmpty()) << reduced;
        ASSERT_FALSE(errors.reports.empty()) << reduced;
        for (const auto& report : errors.reports) {
            EXPECT_TRUE(report.description.contains(tempFolder())) << reduced;
            EXPECT_TRUE(report.description.contains(QStringLiteral("symbolic link"))) << reduced;
        }
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << reduced;
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("joined.png")))) << reduced;
    }
}

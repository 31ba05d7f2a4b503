/*
 * Checks JoinCanvas, which keeps a canvas filled with a background colour, grows or shrinks it,
 * draws pictures onto it row by row from a PictureReader, and saves it to a file. The fixture
 * writes one-colour BMP files with BmpRowWriter, opens them for reading, draws them at chosen
 * positions, then saves the canvas and turns each pixel into a letter. One string thus shows the
 * whole canvas. The tests cover growth keeping content, shrinking discarding it, clipping at
 * edges, blending later pictures over earlier ones, clearing, a scratch store that leaves no file
 * name, and a missing scratch folder reported when drawing.
 */
#include "join/JoinCanvas.h"

#include "app/ErrorReport.h"
#include "imaging/BmpRowWriter.h"
#include "imaging/PictureReader.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <memory>
#include <vector>

namespace {

// The canvas's background colour; pixels() shows it as 'm'.
const QColor kMenu(0xd4, 0xd0, 0xc8);

// A canvas whose scratch file lies in a sandbox, and pictures to draw on it.
class JoinCanvasTest : public ::testing::Test {
protected:
    // The scratch-folder function reads sandbox only when called. sandbox is declared below, so it
    // is constructed after canvas, and the canvas must not call the function during its own
    // construction.
    JoinCanvas canvas{kMenu, [this] { return sandbox.path(); }};

    // A picture of one colour, opened for its rows.
    std::unique_ptr<PictureReader> solid(int w, int h, QColor colour) {
        // Each picture gets a new name (p1.bmp, p2.bmp, ...), so an earlier picture's file is
        // never overwritten while its reader may still be open.
        const std::string path =
            sandbox.file(QStringLiteral("p%1.bmp").arg(++m_pictures)).toStdString();
        // One row of w pixels, four bytes each in red, green, blue, alpha order; for example, w=2
        // in red gives 255,0,0,255,255,0,0,255.
        const std::vector<std::uint8_t> row = [&] {
            std::vector<std::uint8_t> r;
            for (int x = 0; x < w; ++x)
                r.insert(r.end(), {static_cast<std::uint8_t>(colour.red()),
                                   static_cast<std::uint8_t>(colour.green()),
                                   static_cast<std::uint8_t>(colour.blue()),
                                   static_cast<std::uint8_t>(colour.alpha())});
            return r;
        }();
        BmpRowWriter writer;
        EXPECT_TRUE(writer.open(path, w, h).ok());
        // The same row is written h times, one row per call.
        for (int y = 0; y < h; ++y) EXPECT_TRUE(writer.writeRows(row.data(), 1).ok());
        EXPECT_TRUE(writer.finish().ok());
        std::unique_ptr<PictureReader> reader;
        EXPECT_TRUE(PictureReader::open(path, reader).ok());
        return reader;
    }
    // The reader is a temporary destroyed when draw returns, so the canvas must have taken the
    // pixels by then.
    void draw(int w, int h, QColor colour, int x, int y) {
        canvas.draw(*solid(w, h, colour), x, y);
    }

    QImage saved() {
        const QString path = sandbox.file(QStringLiteral("canvas.bmp"));
        canvas.save(path);
        // Converted to ARGB32 so that pixel() returns values directly comparable with
        // QColor::rgb().
        return QImage(path).convertToFormat(QImage::Format_ARGB32);
    }

    // Each pixel of the saved canvas: 'm' menu colour, 'r' red, 'b' blue.
    QString pixels() {
        const QImage view = saved();
        EXPECT_EQ(view.size(), QSize(canvas.width(), canvas.height()));
        QString text;
        for (int y = 0; y < view.height(); ++y) {
            for (int x = 0; x < view.width(); ++x) {
                const QRgb p = view.pixel(x, y);
                // Any other colour, such as a blend or a wrong channel order, shows as '?', which
                // no expected string contains.
                text += p == kMenu.rgb()              ? QLatin1Char('m')
                        : p == QColor(Qt::red).rgb()  ? QLatin1Char('r')
                        : p == QColor(Qt::blue).rgb() ? QLatin1Char('b')
                                                      : QLatin1Char('?');
            }
            // '|' ends each row; for example, "rrb|mmb|" is a canvas three wide and two high.
            text += QLatin1Char('|');
        }
        return text;
    }

    SandboxDir sandbox;

private:
    int m_pictures = 0;
};

TEST_F(JoinCanvasTest, GrowingKeepsWhatIsDrawnAndShowsTheBackgroundElsewhere) {
    // Even an odd size such as 33x33 is filled with the background up to its far corner.
    canvas.clear(33, 33);
    EXPECT_EQ(canvas.width(), 33);
    EXPECT_EQ(saved().pixel(32, 32), kMenu.rgb());

    // Trace: 2x1 drawn red gives "rr"; growing to 3x2 adds a background column and row; the blue
    // 1x2 strip at column 2 gives "rrb|mmb|".
    canvas.resize(2, 1);
    draw(2, 1, Qt::red, 0, 0);
    canvas.resize(3, 2);
    draw(1, 2, Qt::blue, 2, 0);
    EXPECT_EQ(pixels(), QStringLiteral("rrb|mmb|"));

    // Many small steps: the content survives every growth.
    for (int w = 4; w <= 300; ++w) canvas.resize(w, 2);
    // After 296 growth steps the first row still begins with the drawn pixels, followed by
    // background.
    EXPECT_EQ(pixels().left(4), QStringLiteral("rrbm"));
    EXPECT_EQ(saved().pixel(299, 1), kMenu.rgb());
}

TEST_F(JoinCanvasTest, WhatASmallerCanvasCutsOffIsGone) {
    // Trace: red across 3x1, then shrinking to 1x1 keeps only pixel (0,0); growing back to 3x2
    // fills everything else with background, not with the red that was cut off.
    canvas.clear(3, 1);
    draw(3, 1, Qt::red, 0, 0);
    canvas.resize(1, 1);
    canvas.resize(3, 2);
    EXPECT_EQ(pixels(), QStringLiteral("rmm|mmm|"));
}

TEST_F(JoinCanvasTest, DrawingIsCutAtTheCanvasEdge) {
    // A 5x5 picture at x=1 on a 2x1 canvas fills only pixel (1,0). Growing to 4x2 shows that
    // nothing beyond the edge was kept: "mrmm|mmmm|".
    canvas.clear(2, 1);
    draw(5, 5, Qt::red, 1, 0);
    canvas.resize(4, 2);
    EXPECT_EQ(pixels(), QStringLiteral("mrmm|mmmm|"));
    // A negative position clips the other way: 3x3 at (-1,-1) covers only columns 0 to 1 and rows
    // 0 to 1.
    draw(3, 3, Qt::blue, -1, -1);
    EXPECT_EQ(pixels(), QStringLiteral("bbmm|bbmm|"));
}

TEST_F(JoinCanvasTest, LaterPicturesLieOverEarlierOnesTransparentPartsShowingThrough) {
    // Trace: red at 0 to 1, then blue at 1 to 2 over it, gives "rbbm". The fully transparent green
    // changes nothing.
    canvas.clear(4, 1);
    draw(2, 1, Qt::red, 0, 0);
    draw(2, 1, Qt::blue, 1, 0);
    draw(4, 1, QColor(0, 255, 0, 0), 0, 0);  // fully transparent
    EXPECT_EQ(pixels(), QStringLiteral("rbbm|"));
    // Alpha 128 over the background roughly halves each channel and leaves the canvas opaque,
    // which the checks below allow to within one step.
    draw(1, 1, QColor(0, 0, 0, 128), 3, 0);  // half black over the menu colour
    const QRgb half = saved().pixel(3, 0);
    EXPECT_EQ(qAlpha(half), 255);
    EXPECT_NEAR(qRed(half), kMenu.red() / 2, 1);
    EXPECT_NEAR(qBlue(half), kMenu.blue() / 2, 1);
}

TEST_F(JoinCanvasTest, ClearingStartsAfresh) {
    // clear throws away what was drawn: after clear(1,1) and growing to 2x1, no blue remains.
    canvas.clear(2, 2);
    draw(2, 2, Qt::blue, 0, 0);
    canvas.clear(1, 1);
    canvas.resize(2, 1);
    EXPECT_EQ(pixels(), QStringLiteral("mm|"));
    // A 0x0 canvas cannot be saved: save throws StepFailure and leaves no file behind.
    canvas.clear(0, 0);
    EXPECT_THROW(canvas.save(sandbox.file(QStringLiteral("empty.bmp"))), StepFailure);
    EXPECT_FALSE(QFileInfo::exists(sandbox.file(QStringLiteral("empty.bmp"))));
}

TEST_F(JoinCanvasTest, KeepsWhatIsDrawnInAFileWithoutAName) {
    // solid() writes its BMP before the listing, so the only change the listing could show is a
    // file the canvas itself created while drawing.
    canvas.clear(4, 4);
    const auto red = solid(4, 4, Qt::red);
    const QStringList before = QDir(sandbox.path()).entryList(QDir::Files | QDir::Hidden);
    canvas.draw(*red, 0, 0);
    EXPECT_EQ(QDir(sandbox.path()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(pixels(), QStringLiteral("rrrr|rrrr|rrrr|rrrr|"));
}

// Works without the fixture, so the scratch folder can be a path that does not exist.
TEST(JoinCanvas, NoScratchFolderIsReportedWhenThePictureIsDrawn) {
    const SandboxDir sandbox;
    const QString gone = sandbox.file(QStringLiteral("gone"));
    JoinCanvas canvas(kMenu, [&] { return gone; });
    // clear on its own does not fail; the missing folder only shows when a picture is drawn.
    canvas.clear(2, 2);
    BmpRowWriter writer;
    const std::string path = sandbox.file(QStringLiteral("p.bmp")).toStdString();
    // One opaque pixel in red, green, blue, alpha order.
    const std::uint8_t pixel[4] = {1, 2, 3, 255};
    ASSERT_TRUE(writer.open(path, 1, 1).ok());
    ASSERT_TRUE(writer.writeRows(pixel, 1).ok());
    ASSERT_TRUE(writer.finish().ok());
    std::unique_ptr<PictureReader> reader;
    ASSERT_TRUE(PictureReader::open(path, reader).ok());
    try {
        canvas.draw(*reader, 0, 0);
        ADD_FAILURE() << "no failure";
    } catch (const StepFailure& failure) {
        // The message must name the missing folder.
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(gone)) << failure.what();
    }
}

}  // namespace

#include "join/JoinCanvas.h"

#include <gtest/gtest.h>

namespace {

const QColor kMenu(0xd4, 0xd0, 0xc8);

QImage solid(int w, int h, QColor colour) {
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// Each pixel of the canvas: 'm' menu colour, 'r' red, 'b' blue.
QString pixels(const JoinCanvas& canvas) {
    const QImage view = canvas.view();
    QString text;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            const QRgb p = view.pixel(x, y);
            text += p == kMenu.rgb() ? QLatin1Char('m')
                    : p == QColor(Qt::red).rgb() ? QLatin1Char('r')
                    : p == QColor(Qt::blue).rgb() ? QLatin1Char('b')
                                                   : QLatin1Char('?');
        }
        text += QLatin1Char('|');
    }
    return text;
}

}  // namespace

TEST(JoinCanvas, GrowingKeepsWhatIsDrawnAndShowsTheBackgroundElsewhere) {
    JoinCanvas canvas(kMenu);
    canvas.clear(33, 33);
    EXPECT_EQ(canvas.width(), 33);
    EXPECT_EQ(canvas.view().pixel(32, 32), kMenu.rgb());

    canvas.resize(2, 1);
    canvas.draw(solid(2, 1, Qt::red), 0, 0);
    canvas.resize(3, 2);
    canvas.draw(solid(1, 2, Qt::blue), 2, 0);
    EXPECT_EQ(pixels(canvas), QStringLiteral("rrb|mmb|"));

    // Many small steps: the content survives every growth.
    for (int w = 4; w <= 300; ++w) canvas.resize(w, 2);
    EXPECT_EQ(pixels(canvas).left(4), QStringLiteral("rrbm"));
    EXPECT_EQ(canvas.view().pixel(299, 1), kMenu.rgb());
}

TEST(JoinCanvas, WhatASmallerCanvasCutsOffIsGone) {
    JoinCanvas canvas(kMenu);
    canvas.clear(3, 1);
    canvas.draw(solid(3, 1, Qt::red), 0, 0);
    canvas.resize(1, 1);
    canvas.resize(3, 2);
    EXPECT_EQ(pixels(canvas), QStringLiteral("rmm|mmm|"));
}

TEST(JoinCanvas, DrawingIsCutAtTheCanvasEdge) {
    JoinCanvas canvas(kMenu);
    canvas.clear(2, 1);
    canvas.draw(solid(5, 5, Qt::red), 1, 0);
    canvas.resize(4, 2);
    EXPECT_EQ(pixels(canvas), QStringLiteral("mrmm|mmmm|"));
}

TEST(JoinCanvas, ClearingStartsAfresh) {
    JoinCanvas canvas(kMenu);
    canvas.clear(2, 2);
    canvas.draw(solid(2, 2, Qt::blue), 0, 0);
    canvas.clear(1, 1);
    canvas.resize(2, 1);
    EXPECT_EQ(pixels(canvas), QStringLiteral("mm|"));
    canvas.clear(0, 0);
    EXPECT_TRUE(canvas.view().isNull());
}

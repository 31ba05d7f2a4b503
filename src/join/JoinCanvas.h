#pragma once

#include <QColor>
#include <QImage>

// The join canvas of a reduced-size join: it keeps what has been drawn on it when
// it is made larger, and area that nothing has been drawn on shows the background
// colour. It grows in steps larger than asked for, so a long join does not copy
// the whole canvas for every picture.
class JoinCanvas {
public:
    explicit JoinCanvas(QColor background);

    // Empties the canvas and makes it `width` x `height` pixels of background.
    void clear(int width, int height);

    // Makes the canvas `width` x `height` pixels; its top-left corner stays where it
    // is and what has been drawn stays. Throws StepFailure when a canvas that large
    // cannot be held.
    void resize(int width, int height);

    // Copies `picture` onto the canvas with its top-left corner at (x, y); what
    // falls outside the canvas is cut off.
    void draw(const QImage& picture, int x, int y);

    int width() const { return m_width; }
    int height() const { return m_height; }
    QColor background() const { return m_background; }

    // The canvas as it stands (shares the canvas's pixels: use it before the next
    // change).
    QImage view() const;

private:
    void reserve(int width, int height);
    void fillOutside(int width, int height);

    QColor m_background;
    QImage m_pixels;  // at least m_width x m_height
    int m_width = 0;
    int m_height = 0;
};

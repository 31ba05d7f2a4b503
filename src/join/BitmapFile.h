#pragma once

#include <QImage>
#include <QString>

// Pictures the join keeps as Windows bitmaps in the temporary and output folders.

// Writes `picture` to `path` as a 32-bit Windows bitmap (BGRA, alpha kept); the
// file appears complete or not at all. Throws StepFailure naming the file and the reason.
void saveBitmap(const QImage& picture, const QString& path);

// Reads the picture in `path`. Throws StepFailure naming the file and the reason.
QImage loadPicture(const QString& path);

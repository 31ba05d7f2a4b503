#pragma once

#include <QString>

#include <memory>

class BmpRowWriter;
class PictureReader;

// Pictures the join reads and the bitmaps it keeps in the temporary folder, through
// the tools' own readers and writers, a band of rows at a time: memory does not grow
// with a picture, and every picture the tools read is read, within their limits.

// Opens the picture in `path` and reads its header. Throws StepFailure naming the
// file and the reason.
std::unique_ptr<PictureReader> openPicture(const QString& path);

// Starts `bitmap` as the 32-bit bitmap (BGRA, alpha kept) `path` of `width` x
// `height` pixels and writes the rows `picture` has left into it, scaled to that
// size; `path` appears only with finishBitmap(). The window handles its events now
// and then meanwhile. Throws StepFailure naming the file and the reason.
void writeScaledBitmap(PictureReader& picture, int width, int height, BmpRowWriter& bitmap,
                       const QString& path);

// Puts the complete bitmap in place at `path`. Throws StepFailure naming the file and the reason.
void finishBitmap(BmpRowWriter& bitmap, const QString& path);

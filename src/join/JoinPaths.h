#pragma once

#include <QString>

// A path split at every ".": the extension is the last piece; the stem is every
// other piece, each followed by "." (so dots inside folder and file names stay in
// it). A path without a dot has the whole path as its extension and an empty stem.
struct DotSplit {
    QString stem;
    QString extension;
};
DotSplit dotSplit(const QString& path);

// The text after the last "/" of the path; the whole path when it has none.
QString FileNameOfPath(const QString& path);

// The bitmap the converter writes for the copy `copyPath`: the copy's stem +
// "bmp". A copy whose file name has no dot gets ".bmp" added, so the bitmap
// always stays beside the copy.
QString bitmapPathOf(const QString& copyPath);

// The file name of the scaled copy of input `index` (1, 2, ...): the last three
// digits of the index, then "." and the last three characters of `bitmapPath`:
// 1 gives "001.bmp", 12 "012.bmp", 1000 "000.bmp".
QString scaledCopyName(int index, const QString& bitmapPath);

/*
 * Splits paths as plain strings, without touching the file system, with "/" as the only folder
 * separator.
 */
#include "join/JoinPaths.h"

#include <QStringList>

DotSplit dotSplit(const QString& path) {
    const QStringList pieces = path.split(QLatin1Char('.'));
    DotSplit result;
    result.extension = pieces.last();
    // For example, "/a.b/c.bmp" splits into "/a", "b/c" and "bmp", giving the stem "/a.b/c." and
    // the extension "bmp".
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) result.stem += pieces[i] + QLatin1Char('.');
    return result;
}

QString FileNameOfPath(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString bitmapPathOf(const QString& copyPath) {
    if (!FileNameOfPath(copyPath).contains(QLatin1Char('.')))
        return copyPath + QStringLiteral(".bmp");
    return dotSplit(copyPath).stem + QStringLiteral("bmp");
}

QString scaledCopyName(int index, const QString& bitmapPath) {
    return (QStringLiteral("00") + QString::number(index)).right(3) + QLatin1Char('.') +
           bitmapPath.right(3);
}

#include "join/BitmapFile.h"

#include "app/ErrorReport.h"

#include "imaging/BmpRowWriter.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdint>

namespace {
constexpr int kBandRows = 256;
}

void saveBitmap(const QImage& picture, const QString& path) {
    const auto fail = [&](const QString& reason) {
        throw StepFailure(QStringLiteral("Cannot save the bitmap \"%1\": %2").arg(path, reason));
    };
    if (picture.isNull()) fail(QStringLiteral("there is no picture to save"));
    BmpRowWriter writer;
    const auto check = [&](const Status& status) {
        if (!status) fail(QString::fromStdString(status.message()));
    };
    const int width = picture.width();
    const int height = picture.height();
    check(writer.open(QFile::encodeName(path).toStdString(), static_cast<std::uint32_t>(width),
                      static_cast<std::uint32_t>(height)));
    // A band of rows at a time, so a large canvas is not held twice.
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = std::min(kBandRows, height - top);
        const QImage band =
            picture.copy(0, top, width, rows).convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < rows; ++y)
            check(writer.writeRows(band.constScanLine(y), 1));
    }
    check(writer.finish());
}

QImage loadPicture(const QString& path) {
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull())
        throw StepFailure(
            QStringLiteral("Cannot load the picture \"%1\": %2").arg(path, reader.errorString()));
    return picture;
}

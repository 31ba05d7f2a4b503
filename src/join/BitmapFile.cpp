#include "join/BitmapFile.h"

#include "app/ErrorReport.h"

#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

void saveBitmap(const QImage& picture, const QString& path) {
    const auto fail = [&](const QString& reason) {
        throw StepFailure(QStringLiteral("Cannot save the bitmap \"%1\": %2").arg(path, reason));
    };
    if (picture.isNull()) fail(QStringLiteral("there is no picture to save"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
    QImageWriter writer(&file, "bmp");
    if (!writer.write(picture)) fail(writer.errorString());
    if (!file.commit()) fail(file.errorString());
}

QImage loadPicture(const QString& path) {
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull())
        throw StepFailure(
            QStringLiteral("Cannot load the picture \"%1\": %2").arg(path, reader.errorString()));
    return picture;
}

/*
 * Wraps the picture reader and the bitmap writer for the join, turning each failed Status into a
 * StepFailure whose text names the file and the reason. writeScaledBitmap opens the bitmap at the
 * target size and streams the picture's remaining rows through scalePicture into it, letting the
 * window's events run between bands. finishBitmap has to follow for the bitmap to be put in place.
 */
#include "join/BitmapFile.h"

#include "app/ErrorReport.h"
#include "imaging/BmpRowWriter.h"
#include "imaging/PictureReader.h"
#include "imaging/RowScaler.h"
#include "platform/EventLoop.h"

#include <QFile>

namespace {

[[noreturn]] void failSaving(const QString& path, const Status& status) {
    throw StepFailure(QStringLiteral("Cannot save the bitmap \"%1\": %2")
                          .arg(path, QString::fromStdString(status.message())));
}

}  // namespace

std::unique_ptr<PictureReader> openPicture(const QString& path) {
    std::unique_ptr<PictureReader> picture;
    // The reader takes a std::string path, so the name is converted with QFile::encodeName, the
    // file system's local encoding.
    if (Status s = PictureReader::open(QFile::encodeName(path).toStdString(), picture); !s)
        throw StepFailure(QStringLiteral("Cannot load the picture \"%1\": %2")
                              .arg(path, QString::fromStdString(s.message())));
    return picture;
}

void writeScaledBitmap(PictureReader& picture, int width, int height, BmpRowWriter& bitmap,
                       const QString& path) {
    // Checked before the casts below: a size of -1 would otherwise become 4294967295 as an
    // unsigned dimension.
    if (width < 1 || height < 1)
        failSaving(path, Status::failure(StatusKind::Internal, "there is no picture to save"));
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    if (Status s = bitmap.open(QFile::encodeName(path).toStdString(), w, h); !s)
        failSaving(path, s);
    EventPacer pacer;
    // Each band that scalePicture produces goes straight to the writer, and the writer's Status is
    // handed back to scalePicture.
    const RowSink toBitmap = [&](const std::uint8_t* rgba, std::uint32_t rows) {
        return bitmap.writeRows(rgba, rows);
    };
    // A scaling failure names the source picture by the reader's own path rather than the bitmap
    // path.
    if (Status s = scalePicture(picture, w, h, toBitmap, [&] { pacer.pace(); }); !s)
        throw StepFailure(
            QStringLiteral("Cannot scale the picture \"%1\": %2")
                .arg(QString::fromStdString(picture.path()), QString::fromStdString(s.message())));
}

void finishBitmap(BmpRowWriter& bitmap, const QString& path) {
    if (Status s = bitmap.finish(); !s) failSaving(path, s);
}

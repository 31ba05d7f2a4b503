/*
 * Turns a pointer file into a QCursor, and says in words why that failed. loadPointerFile decodes
 * the bytes as a picture with Qt's image readers and separately parses the cursor header for a hot
 * spot; pointerFileFailure reopens the path to tell a file that cannot be opened from one that
 * cannot be decoded.
 */
#include "ui/PointerFile.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace {

// The hot spot of the first picture of a .cur file: the file header (reserved,
// type 2, count) is followed by 16-byte entries whose bytes 4..7 hold x and y.
std::optional<QPoint> cursorHotSpot(const QByteArray& bytes) {
    // A worked layout: the header is bytes 0..5 and the first entry starts at 6, so x is read from
    // bytes 10..11 and y from 12..13; a file shorter than 22 bytes gives no hot spot.
    constexpr int kHeaderSize = 6;
    constexpr int kEntrySize = 16;
    if (bytes.size() < kHeaderSize + kEntrySize) return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint16 type = qFromLittleEndian<quint16>(data + 2);
    const quint16 count = qFromLittleEndian<quint16>(data + 4);
    // An icon (type 1) or an empty directory gives no hot spot.
    if (type != 2 || count == 0) return std::nullopt;
    const int x = qFromLittleEndian<quint16>(data + kHeaderSize + 4);
    const int y = qFromLittleEndian<quint16>(data + kHeaderSize + 6);
    return QPoint(x, y);
}

}  // namespace

std::optional<QCursor> loadPointerFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QPixmap picture;
    if (!picture.loadFromData(bytes) || picture.isNull()) return std::nullopt;
    const std::optional<QPoint> hotSpot = cursorHotSpot(bytes);
    // A hot spot outside the decoded picture, such as x 40 on a picture 32 wide, is dropped, and
    // the cursor falls back to the centre as for an icon.
    if (hotSpot && hotSpot->x() < picture.width() && hotSpot->y() < picture.height()) {
        return QCursor(picture, hotSpot->x(), hotSpot->y());
    }
    return QCursor(picture);
}

QString pointerFileFailure(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("The pointer file %1 could not be opened: %2.")
            .arg(path, file.errorString());
    }
    // A fresh reader starts at the file's beginning; a null image means the bytes decode as no
    // picture at all.
    QImageReader reader(&file);
    if (reader.read().isNull()) {
        return QStringLiteral("The pointer file %1 could not be read as a pointer: %2.")
            .arg(path, reader.errorString());
    }
    return QStringLiteral("The pointer file %1 could not be used as a pointer.").arg(path);
}

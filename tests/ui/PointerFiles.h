#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

// A 32 x 32 icon file's bytes, as Qt writes an .ico.
inline QByteArray iconFileBytes() {
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    writer.write(picture);
    return bytes;
}

// The same picture as a cursor file (.cur) with its hot spot at (x, y).
inline QByteArray cursorFileBytes(int x, int y) {
    QByteArray bytes = iconFileBytes();
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint16>(2, data + 2);
    qToLittleEndian<quint16>(static_cast<quint16>(x), data + 6 + 4);
    qToLittleEndian<quint16>(static_cast<quint16>(y), data + 6 + 6);
    return bytes;
}

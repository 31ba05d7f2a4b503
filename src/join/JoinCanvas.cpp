#include "join/JoinCanvas.h"

#include "app/ErrorReport.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32;

// Grows a side by half again as much as asked, within what QImage can hold.
int roomy(int wanted, int current) {
    if (wanted <= current) return current;
    const qint64 grown = std::max<qint64>(wanted, static_cast<qint64>(current) + current / 2);
    return static_cast<int>(std::min<qint64>(grown, std::numeric_limits<int>::max() / 4));
}

}  // namespace

JoinCanvas::JoinCanvas(QColor background) : m_background(background) {}

void JoinCanvas::clear(int width, int height) {
    m_pixels = QImage();
    m_width = m_height = 0;
    resize(width, height);
}

void JoinCanvas::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width > m_pixels.width() || height > m_pixels.height()) reserve(width, height);
    // What a smaller canvas cuts off is gone; growing again shows background there.
    fillOutside(width, height);
    m_width = width;
    m_height = height;
}

void JoinCanvas::reserve(int width, int height) {
    const int roomWidth = width > m_pixels.width() ? roomy(width, m_pixels.width()) : m_pixels.width();
    const int roomHeight =
        height > m_pixels.height() ? roomy(height, m_pixels.height()) : m_pixels.height();
    QImage larger;
    for (const bool withRoom : {true, false}) {
        larger = withRoom ? QImage(roomWidth, roomHeight, kFormat) : QImage(width, height, kFormat);
        if (!larger.isNull()) break;
    }
    if (larger.isNull())
        throw StepFailure(QStringLiteral("The joined picture would be %1 x %2 pixels, "
                                         "more than this computer can hold")
                              .arg(width)
                              .arg(height));
    larger.fill(m_background);
    if (!m_pixels.isNull() && m_width > 0 && m_height > 0) {
        QPainter painter(&larger);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), m_pixels, QRect(0, 0, m_width, m_height));
    }
    m_pixels = larger;
}

void JoinCanvas::fillOutside(int width, int height) {
    if (m_pixels.isNull()) return;
    QPainter painter(&m_pixels);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_width > width) painter.fillRect(width, 0, m_width - width, m_height, m_background);
    if (m_height > height) painter.fillRect(0, height, m_width, m_height - height, m_background);
}

void JoinCanvas::draw(const QImage& picture, int x, int y) {
    if (picture.isNull() || m_pixels.isNull()) return;
    QPainter painter(&m_pixels);
    painter.setClipRect(0, 0, m_width, m_height);
    painter.drawImage(QPoint(x, y), picture);
}

QImage JoinCanvas::view() const {
    if (m_pixels.isNull() || m_width == 0 || m_height == 0) return {};
    return QImage(m_pixels.constBits(), m_width, m_height, m_pixels.bytesPerLine(), kFormat);
}

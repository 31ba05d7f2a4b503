/*
 * Composes the reduced-size join on a canvas whose drawn pictures live in a scratch file rather
 * than in memory. draw appends a picture's rows to the file and records a Piece giving its place
 * and its byte offset. resize and clear only adjust or drop these records. save builds the canvas
 * band by band: composeBand fills a band with the background and blends every piece over it,
 * reading that piece's rows back from the file, then the band is written to a bitmap. Pieces are
 * blended in the order they were drawn, so later pictures lie over earlier ones.
 */
#include "join/JoinCanvas.h"

#include "app/ErrorReport.h"
#include "imaging/BmpRowWriter.h"
#include "imaging/PictureReader.h"
#include "join/JoinTools.h"
#include "platform/EventLoop.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// Rows are composed and read a band of about this many bytes at a time.
constexpr std::size_t kBandBytes = std::size_t{4} << 20;

// Every failure here becomes one StepFailure text in the form "what: reason".
[[noreturn]] void fail(const QString& what, const QString& reason) {
    throw StepFailure(QStringLiteral("%1: %2").arg(what, reason));
}

QString scratchText(const QString& folder) {
    return QStringLiteral("Cannot keep the joined picture in \"%1\"").arg(folder);
}

// `source` over `target`, `count` RGBA pixels, neither premultiplied.
void drawOver(std::uint8_t* target, const std::uint8_t* source, int count) {
    // Alpha 0 leaves the target as it is, and alpha 255 copies the source. Otherwise the colour is
    // a blend weighted by the source alpha and by the target's remaining share. For example,
    // source (200,·,·,128) over opaque black gives under = 32385 and alpha = 65025, so the colour
    // is (6528000 + 32512) / 65025 = 100 and the alpha is 255.
    for (int i = 0; i < count; ++i, target += 4, source += 4) {
        const unsigned a = source[3];
        if (a == 255) {
            std::memcpy(target, source, 4);
        } else if (a != 0) {
            const unsigned under = target[3] * (255 - a);  // the target's share, x 255
            // The source alpha here is at least 1, so alpha is at least 255 and the division below
            // never divides by zero.
            const unsigned alpha = a * 255 + under;        // x 255
            for (int c = 0; c < 3; ++c)
                target[c] = static_cast<std::uint8_t>(
                    (source[c] * a * 255 + target[c] * under + alpha / 2) / alpha);
            // Adding 127 before dividing by 255 rounds the alpha to the nearest value.
            target[3] = static_cast<std::uint8_t>((alpha + 127) / 255);
        }
    }
}

}  // namespace

// With no folder function given, the scratch file goes into joinTempFolder().
JoinCanvas::JoinCanvas(QColor background, std::function<QString()> scratchFolder)
    : m_background(background),
      m_scratchFolder(scratchFolder ? std::move(scratchFolder)
                                    : std::function<QString()>(joinTempFolder)) {}

JoinCanvas::~JoinCanvas() { closeScratch(); }

// The moved-from canvas is left with zero size and zero scratch end.
JoinCanvas::JoinCanvas(JoinCanvas&& other) noexcept
    : m_background(other.m_background),
      m_scratchFolder(std::move(other.m_scratchFolder)),
      m_scratch(std::move(other.m_scratch)),
      m_scratchEnd(std::exchange(other.m_scratchEnd, 0)),
      m_pieces(std::move(other.m_pieces)),
      m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)) {}

// Self-assignment is skipped; otherwise this canvas would close the scratch file it is about to
// keep.
JoinCanvas& JoinCanvas::operator=(JoinCanvas&& other) noexcept {
    if (this != &other) {
        closeScratch();
        m_background = other.m_background;
        m_scratchFolder = std::move(other.m_scratchFolder);
        m_scratch = std::move(other.m_scratch);
        m_scratchEnd = std::exchange(other.m_scratchEnd, 0);
        m_pieces = std::move(other.m_pieces);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
    }
    return *this;
}

// Resetting the end means the next picture is written from offset 0 once the file is opened again.
void JoinCanvas::closeScratch() {
    m_scratch.close();
    m_scratchEnd = 0;
}

// Opened only when the first picture is actually drawn, so the folder function is called only
// then. A non-empty reason string means the open failed.
void JoinCanvas::openScratch() {
    if (m_scratch.isOpen()) return;
    const QString folder = m_scratchFolder();
    if (const QString reason = m_scratch.open(folder); !reason.isEmpty())
        fail(scratchText(folder), reason);
    m_scratchEnd = 0;
}

void JoinCanvas::clear(int width, int height) {
    m_pieces.clear();
    // The end goes back to 0 only when truncation succeeds. If it fails, new pieces are appended
    // after the old bytes, so the offsets stay valid.
    if (m_scratch.truncate()) m_scratchEnd = 0;
    m_width = m_height = 0;
    resize(width, height);
}

// Negative sizes clamp to 0. Only right and bottom are trimmed and never restored. For example, a
// piece with right 500 becomes 300 on a 300-wide canvas and stays 300 after growing to 600, so the
// area from 300 to 500 shows background. Pieces left with no area are dropped.
void JoinCanvas::resize(int width, int height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // What a smaller canvas cuts off is gone; growing again shows background there.
    std::erase_if(m_pieces, [&](Piece& piece) {
        piece.right = std::min(piece.right, m_width);
        piece.bottom = std::min(piece.bottom, m_height);
        return piece.left >= piece.right || piece.top >= piece.bottom;
    });
}

void JoinCanvas::draw(PictureReader& picture, int x, int y) {
    const PictureInfo& info = picture.info();
    const QString what = QStringLiteral("Cannot draw the picture \"%1\"")
                             .arg(QString::fromStdString(picture.path()));
    const auto check = [&](const Status& status) {
        if (!status) fail(what, QString::fromStdString(status.message()));
    };
    Piece piece;
    piece.x = x;
    piece.y = y;
    piece.width = static_cast<int>(info.width);
    // Uses rowsLeft rather than the picture's height, since earlier reads may already have
    // consumed rows.
    piece.height = static_cast<int>(picture.rowsLeft());
    // The sums are done in qint64 so that x + width cannot overflow int.
    const qint64 right = std::min<qint64>(qint64{x} + piece.width, m_width);
    const qint64 bottom = std::min<qint64>(qint64{y} + piece.height, m_height);
    piece.left = std::max(x, 0);
    piece.top = std::max(y, 0);
    piece.right = static_cast<int>(right);
    piece.bottom = static_cast<int>(bottom);
    // This return also covers a picture of width 0, since its right edge never passes its left.
    // That keeps stride non-zero for the division below.
    if (piece.left >= piece.right || piece.top >= piece.bottom) return;  // all cut off

    openScratch();
    const std::size_t stride = std::size_t{info.width} * 4;
    // At least one row per band. A 1000-pixel-wide picture has a stride of 4000 bytes, giving
    // 4194304 / 4000 = 1048 rows.
    const std::uint32_t bandRows =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, kBandBytes / stride));
    std::vector<std::uint8_t> band;
    try {
        band.resize(stride * std::min<std::uint32_t>(bandRows, picture.rowsLeft()));
    } catch (const std::bad_alloc&) {
        fail(what, QStringLiteral("not enough memory for a row of %1 pixels").arg(info.width));
    }
    // Each row is stored at full picture width, and the rows above the canvas are kept too.
    // composeBand finds a row by its distance from piece.y and cuts the columns itself.
    piece.offset = m_scratchEnd;
    std::uint64_t end = m_scratchEnd;
    EventPacer pacer;
    // The rows below the canvas are cut off; they need no room.
    std::uint32_t rowsKept = static_cast<std::uint32_t>(piece.bottom - y);
    while (rowsKept > 0) {
        const std::uint32_t rows = std::min(bandRows, rowsKept);
        check(picture.readRows(band.data(), stride, rows));
        if (const QString reason = m_scratch.write(band.data(), stride * rows, end);
            !reason.isEmpty())
            fail(scratchText(QStringLiteral("the temporary folder")), reason);
        end += stride * rows;
        rowsKept -= rows;
        pacer.pace();
    }
    // The end and the piece are recorded only after every row is written. A failure midway adds no
    // piece, and the next draw writes over the partial bytes.
    m_scratchEnd = end;
    m_pieces.push_back(piece);
}

// Fills `rows` rows of `band` starting at canvas row `top`, growing `buffer` as a piece's rows
// need it. Read failures throw std::runtime_error, and a failed allocation throws std::bad_alloc;
// save turns both into its own message.
void JoinCanvas::composeBand(int top, int rows, std::uint8_t* band,
                             std::vector<std::uint8_t>& buffer) const {
    const std::uint8_t fill[4] = {static_cast<std::uint8_t>(m_background.red()),
                                  static_cast<std::uint8_t>(m_background.green()),
                                  static_cast<std::uint8_t>(m_background.blue()),
                                  static_cast<std::uint8_t>(m_background.alpha())};
    const std::size_t stride = std::size_t(m_width) * 4;
    for (std::size_t i = 0; i < stride * std::size_t(rows); i += 4) std::memcpy(band + i, fill, 4);
    const int bottom = top + rows;
    for (const Piece& piece : m_pieces) {
        const int first = std::max(top, piece.top);
        const int last = std::min(bottom, piece.bottom);
        if (first >= last) continue;
        const std::size_t pieceStride = std::size_t(piece.width) * 4;
        const std::size_t bytes = pieceStride * std::size_t(last - first);
        if (buffer.size() < bytes) buffer.resize(bytes);
        const QString reason = m_scratch.read(
            buffer.data(), bytes, piece.offset + pieceStride * std::uint64_t(first - piece.y));
        if (!reason.isEmpty()) throw std::runtime_error(reason.toLocal8Bit().toStdString());
        for (int r = 0; r < last - first; ++r)
            drawOver(band + stride * std::size_t(first - top + r) + std::size_t(piece.left) * 4,
                     buffer.data() + pieceStride * std::size_t(r) +
                         std::size_t(piece.left - piece.x) * 4,
                     piece.right - piece.left);
    }
}

void JoinCanvas::save(const QString& path) const {
    const QString what = QStringLiteral("Cannot save the bitmap \"%1\"").arg(path);
    const auto check = [&](const Status& status) {
        if (!status) fail(what, QString::fromStdString(status.message()));
    };
    // Checked first, because a zero width would make the stride 0 in the division below.
    if (m_width <= 0 || m_height <= 0) fail(what, QStringLiteral("there is no picture to save"));
    const std::size_t stride = std::size_t(m_width) * 4;
    const int bandRows = static_cast<int>(
        std::clamp<std::size_t>(kBandBytes / stride, 1, static_cast<std::size_t>(m_height)));
    std::vector<std::uint8_t> band, buffer;
    try {
        band.resize(stride * std::size_t(bandRows));
    } catch (const std::bad_alloc&) {
        fail(what, QStringLiteral("not enough memory for a row of %1 pixels").arg(m_width));
    }
    BmpRowWriter writer;
    // A tall canvas may pass 4 GiB; the converter reads it as the join's own.
    check(writer.open(QFile::encodeName(path).toStdString(), static_cast<std::uint32_t>(m_width),
                      static_cast<std::uint32_t>(m_height), true));
    // No events are handled meanwhile: the window may be closed at any event, which
    // ends the program at once, and the bitmap being written lies beside the result.
    for (int top = 0; top < m_height; top += bandRows) {
        const int rows = std::min(bandRows, m_height - top);
        try {
            composeBand(top, rows, band.data(), buffer);
        } catch (const std::bad_alloc&) {
            fail(what, QStringLiteral("not enough memory to compose it"));
        } catch (const std::runtime_error& error) {
            fail(what, QStringLiteral("cannot read back what was drawn: %1")
                           .arg(QString::fromLocal8Bit(error.what())));
        }
        check(writer.writeRows(band.data(), static_cast<std::uint32_t>(rows)));
    }
    // The writer is finished only after every band is written; any earlier failure throws before
    // this point.
    check(writer.finish());
}

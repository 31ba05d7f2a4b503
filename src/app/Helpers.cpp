/*
 * Helpers for the window's commands: path tests and normalising, the desktop folder from
 * UserFolders, the shortened title, a search of the file list, and a byte scramble with a
 * repeating key. GetDesktopFolder depends on the NUL-ended, blank-padded buffer that
 * GetSpecialFolderPath builds. The text scramble maps UTF-8 bytes one for one onto Latin-1
 * characters, so UnscrambleText takes the Latin-1 bytes back before unscrambling.
 */
#include "app/Helpers.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorReport.h"
#include "app/FileList.h"
#include "app/ProductInfo.h"
#include "platform/EventLoop.h"
#include "platform/UserFolders.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

constexpr int kDesktopFolderId = 0;
constexpr int kFolderBufferLength = 512;
constexpr int kLongestAppTitle = 40;

// Replaces each pair of separators by one, in one left-to-right pass, so three in
// a row become two.
QString collapseSeparatorPairs(const QString& path, QChar separator) {
    QString result = path;
    return result.replace(QString(2, separator), QString(separator));
}

// Scrambles (direction +1) or unscrambles (-1) the bytes, keeping every code of 1
// to 255 in that range so the two undo each other.
QByteArray shiftBytes(const QByteArray& bytes, const QByteArray& key, int direction) {
    QByteArray result;
    // Empty input returns before the key is checked, so an empty key is refused only when there
    // are bytes.
    if (bytes.isEmpty()) return result;
    if (key.isEmpty()) throw StepFailure(QStringLiteral("The scramble key is empty."));
    result.reserve(bytes.size());
    qsizetype keyPosition = 0;
    for (const char byte : bytes) {
        const int c = static_cast<unsigned char>(byte);
        const int k = static_cast<unsigned char>(key.at(keyPosition));
        int v = c + direction * k;
        // A sum past 255 or below 1 wraps by 255: code 200 with key 100 scrambles to 300-255=45
        // and unscrambles to 45-100+255=200.
        if (v > 255) v -= 255;
        if (v < 1) v += 255;
        result.append(static_cast<char>(v));
        keyPosition = (keyPosition + 1) % key.size();
        yieldToEvents();
    }
    return result;
}

}  // namespace

bool PathExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    // A path counts as existing only if it also has a valid modification time.
    return info.exists() && info.lastModified().isValid();
}

bool IsDirectory(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo(path).isDir();
}

QString GetSpecialFolderPath(UserFolders& folders, int folderId) {
    const QString location = folders.folderPath(folderId);
    if (location.isEmpty()) return {};
    // A path too long for the buffer is kept whole rather than cut.
    QString buffer = location + QChar(0);
    // Pads with blanks to 512 characters: a 7-character path plus its NUL gets 504 blanks.
    if (buffer.size() < kFolderBufferLength) {
        buffer += QString(kFolderBufferLength - buffer.size(), QLatin1Char(' '));
    }
    return buffer;
}

QString GetDesktopFolder(UserFolders& folders) {
    const QString buffer = GetSpecialFolderPath(folders, kDesktopFolderId);
    // The last NUL marks the end of the path; an empty location gives an empty buffer with no NUL,
    // which is refused.
    const qsizetype end = buffer.lastIndexOf(QChar(0));
    if (end < 0) throw StepFailure(QStringLiteral("The desktop folder could not be found."));
    return buffer.left(end) + QLatin1Char('/');
}

QString shortAppTitle(const QString& productTitle) {
    QString title = productTitle;
    // A title with no blank is returned whole, however long.
    if (!title.contains(QLatin1Char(' '))) return title;
    // One word is always dropped when a blank exists, so "Alpha Beta" becomes "Alpha". Words keep
    // being dropped while the title is over 40 characters, and a title that runs out of blanks
    // stays long.
    do {
        const qsizetype lastBlank = title.lastIndexOf(QLatin1Char(' '));
        if (lastBlank < 0) break;
        title.truncate(lastBlank);
    } while (title.size() > kLongestAppTitle);
    return title;
}

void SetShortAppTitle(ApplicationTitle& title) {
    title.set(shortAppTitle(QString::fromLatin1(ProductInfo::kProductTitle)));
}

QString NormalizePath(const QString& path, PathStyle style) {
    if (style == PathStyle::Posix) return collapseSeparatorPairs(path, QLatin1Char('/'));
    const QChar backslash(QLatin1Char('\\'));
    if (!path.startsWith(backslash)) return collapseSeparatorPairs(path, backslash);
    // A network path: exactly two leading backslashes, whatever it had.
    qsizetype start = 1;
    while (start < path.size() && path.at(start) == backslash) ++start;
    // A single leading backslash also becomes two; only the rest of the path has its pairs
    // collapsed.
    return QString(2, backslash) + collapseSeparatorPairs(path.mid(start), backslash);
}

bool ListContains(const FileList& list, const QString& text) {
    bool found = false;
    // Positions start at 1, and the scan goes on to the end even after a match.
    for (int position = 1; position <= list.count(); ++position) {
        if (list.textAt(position) == text) found = true;
    }
    return found;
}

QByteArray scrambleBytes(const QByteArray& bytes, const QByteArray& key) {
    return shiftBytes(bytes, key, +1);
}

QByteArray unscrambleBytes(const QByteArray& bytes, const QByteArray& key) {
    return shiftBytes(bytes, key, -1);
}

QString ScrambleText(const QString& text, const QString& key) {
    // Each scrambled byte becomes one Latin-1 character, which toLatin1 in UnscrambleText turns
    // back into the same byte.
    return QString::fromLatin1(scrambleBytes(text.toUtf8(), key.toUtf8()));
}

QString UnscrambleText(const QString& text, const QString& key) {
    return QString::fromUtf8(unscrambleBytes(text.toLatin1(), key.toUtf8()));
}

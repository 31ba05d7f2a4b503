/*
 * Tests for regular files, lists the files of one folder that match a name pattern, and tests text
 * for characters that a followed folder name must not hold.
 */
#include "scan/FileListing.h"

#include "scan/FolderReading.h"
#include "scan/NamePattern.h"

#include <QFile>

#include <sys/stat.h>

bool FileExists(const QString& path) {
    // An empty path or one holding a NUL cannot be passed to stat as a C string, so both count as
    // no file.
    if (path.isEmpty() || path.contains(QChar(0))) return false;
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QStringList ListFiles(const QString& folder, const QString& pattern) {
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
    QStringList names;
    for (const FolderEntry& entry : readFolder(prefix).entries) {
        if (entry.isFolder || !matchesNamePattern(entry.name, pattern)) continue;
        // Each match is checked again with stat, so entries that vanished or are not regular files
        // are left out.
        if (FileExists(prefix + entry.name)) names.append(entry.name);
    }
    return names;
}

bool HasUnusualCharacters(const QString& text) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?' || code == 0xFFFD) {
            return true;
        }
    }
    return false;
}

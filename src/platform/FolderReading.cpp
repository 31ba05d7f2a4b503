/*
 * Lists a folder with opendir and readdir, skipping "." and "..", marks each entry that leads to a
 * folder, and sorts the names by their upper-case forms. readFolder adds a final "/" to the folder
 * so that leadsToFolder can build each entry's full path by plain joining. A failure stops the
 * reading but keeps what was read.
 */
#include "platform/FolderReading.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool leadsToFolder(const QByteArray& folderBytes, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    // Only links and entries whose type the file system does not give need a stat, which follows
    // links; a broken link counts as no folder.
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
    struct stat info {};
    const QByteArray full = folderBytes + entry->d_name;
    return ::stat(full.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool namesInListingOrder(const QString& a, const QString& b) {
    // Each UTF-16 unit is compared in its upper-case form, as an NTFS folder lists
    // its names: "[", "_" and the other signs between "Z" and "a" come after the
    // letters, not before them.
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char32_t upperA = QChar::toUpper(a[i].unicode());
        const char32_t upperB = QChar::toUpper(b[i].unicode());
        if (upperA != upperB) return upperA < upperB;
    }
    // A name that starts the other comes first ("ab" before "abc"); equal upper-case forms fall
    // back to exact text, so "A" sorts before "a".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

FolderReading readFolder(const QString& folder) {
    FolderReading reading;
    QByteArray folderBytes = QFile::encodeName(folder);
    if (folder.isEmpty() || folderBytes.contains('\0')) {
        reading.error = ENOENT;
        return reading;
    }
    if (!folderBytes.endsWith('/')) folderBytes.append('/');
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folderBytes.constData()));
    if (!dir) {
        reading.error = errno;
        return reading;
    }
    for (;;) {
        // readdir gives null both at the end and on a failure; clearing errno first tells them
        // apart, leaving error 0 at the end.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            reading.error = errno;
            break;
        }
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0) continue;
        reading.entries.append({QFile::decodeName(name), leadsToFolder(folderBytes, entry)});
    }
    std::sort(reading.entries.begin(), reading.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) {
                  return namesInListingOrder(a.name, b.name);
              });
    return reading;
}

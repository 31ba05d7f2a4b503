#include "platform/FileAttributes.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace {

// The last part of the path, without final separators: "." and ".." name the
// folder they stand for and do not make it hidden.
bool hasHiddenName(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/')) --end;
    if (end == 0) return false;
    const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end - 1) + 1;
    const QStringView name = QStringView(path).mid(start, end - start);
    return name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

}  // namespace

std::optional<int> fileAttributes(const QString& path, int* error) {
    if (path.isEmpty() || path.contains(QChar(0))) {
        if (error != nullptr) *error = ENOENT;
        return std::nullopt;
    }
    const QByteArray bytes = QFile::encodeName(path);
    struct stat own {};
    if (::lstat(bytes.constData(), &own) != 0) {
        if (error != nullptr) *error = errno;
        return std::nullopt;
    }
    int attributes = 0;
    struct stat target = own;
    if (S_ISLNK(own.st_mode)) {
        attributes |= FileAttribute::kReparsePoint;
        // A link to nothing keeps the link's own values.
        if (::stat(bytes.constData(), &target) != 0) target = own;
    }
    if (S_ISDIR(target.st_mode)) attributes |= FileAttribute::kDirectory;
    if (S_ISREG(target.st_mode)) attributes |= FileAttribute::kArchive;
    if ((target.st_mode & S_IWUSR) == 0) attributes |= FileAttribute::kReadOnly;
    if (hasHiddenName(path)) attributes |= FileAttribute::kHidden;
    return attributes;
}

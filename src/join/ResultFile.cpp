#include "join/ResultFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

ResultFile::ResultFile(QString path) : m_path(std::move(path)) {
    QFile::remove(m_path);
    m_before = fileStamp(m_path);
}

bool ResultFile::written() const {
    const std::optional<FileStamp> now = fileStamp(m_path);
    return now.has_value() && now != m_before;
}

QString noResultReason(const QString& resultPath) {
    QString folder = QFileInfo(resultPath).path();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("The output folder \"%1\" cannot be written: %2.")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    // Something that no join removes stands under the result's name.
    struct stat info {};
    if (lstat(QFile::encodeName(resultPath).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return QStringLiteral("\"%1\" is a folder, so no result can be written under that name.")
            .arg(resultPath);
    return {};
}

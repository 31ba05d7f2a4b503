/*
 * Tells a tool's fresh result apart from a file that was already there, by comparing file stamps
 * taken before and after the run. noResultReason looks for a visible reason why no result was
 * written.
 */
#include "join/ResultFile.h"

#include "platform/FileProbe.h"

#include <QFile>
#include <QFileInfo>

ResultFile::ResultFile(QString path, bool keepEarlier) : m_path(std::move(path)) {
    // A failed removal is not reported; whatever remains is recorded in m_before.
    if (!keepEarlier) QFile::remove(m_path);
    m_before = fileStamp(m_path);
}

bool ResultFile::written() const {
    const std::optional<FileStamp> now = fileStamp(m_path);
    // When nothing was there before, any file now counts as written.
    return now.has_value() && now != m_before;
}

QString noResultReason(const QString& resultPath) {
    QString folder = QFileInfo(resultPath).path();
    // QFileInfo::path has no trailing "/", so "/out/joined.png" gives "/out", which becomes
    // "/out/".
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (const int error = folderWriteError(folder); error != 0)
        return QStringLiteral("The output folder \"%1\" cannot be written: %2.")
            .arg(folder, systemErrorText(error));
    // Something that no join removes stands under the result's name.
    if (probeEntryItself(resultPath).kind == EntryKind::Folder)
        return QStringLiteral("\"%1\" is a folder, so no result can be written under that name.")
            .arg(resultPath);
    return {};
}

/*
 * Records which join leftovers already exist when a join starts, so that later only new or changed
 * ones are removed. The constructor derives the output folder and base name from the output file,
 * adds the tool copies in the temporary folder, and stamps every matching file found. leftovers
 * compares a fresh listing against those stamps, and remove deletes what differs.
 */
#include "join/JoinDebris.h"

#include "join/EmbeddedTools.h"
#include "join/JoinPaths.h"
#include "platform/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

JoinDebris::JoinDebris(const QString& outFile) {
    QString stem = dotSplit(outFile).stem;
    // If the stem keeps its final dot, as in "/out/joined.", that dot is dropped. The last slash
    // then splits the rest into the folder "/out/" and the base name "joined".
    if (stem.endsWith(QLatin1Char('.'))) stem.chop(1);
    const qsizetype slash = stem.lastIndexOf(QLatin1Char('/'));
    m_folder = slash < 0 ? QString() : stem.left(slash + 1);
    m_baseName = stem.mid(slash + 1);
    const QString temp = TempFolder::path() + QLatin1Char('/');
    for (const EmbeddedTool tool : {EmbeddedTool::Converter, EmbeddedTool::Joiner})
        m_toolPaths << temp + embeddedToolFileName(tool);
    // Only files present now get a stamp, so a file that appears later has no entry and counts as
    // a leftover.
    for (const QString& path : candidates())
        if (const auto stamp = fileStamp(path)) m_before.insert(path, *stamp);
}

QStringList JoinDebris::candidates() const {
    QStringList paths = m_toolPaths;
    if (m_baseName.isEmpty()) return paths;
    // The composed bitmaps, and the hidden name of anything written there under a
    // temporary name: "." + the file's name + "." + six letters or digits.
    const QString base = QRegularExpression::escape(m_baseName);
    // The base name is escaped so it is matched literally. This matches "joined.bmp",
    // "joined-3.bmp" and ".joined.png.Ab12Cd", but never "joined.png".
    const QRegularExpression pattern(QStringLiteral("^(%1(-[0-9]+)?\\.bmp|\\.%1(-[0-9]+)?\\."
                                                    "(bmp|png)\\.[A-Za-z0-9]{6})$")
                                         .arg(base));
    const QDir folder(m_folder.isEmpty() ? QStringLiteral(".") : m_folder);
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (pattern.match(name).hasMatch()) paths << m_folder + name;
    return paths;
}

QStringList JoinDebris::leftovers() const {
    QStringList paths;
    for (const QString& path : candidates()) {
        const auto now = fileStamp(path);
        if (!now) continue;
        const auto before = m_before.constFind(path);
        // A file counts when it has no earlier stamp or its stamp has changed.
        if (before == m_before.cend() || *before != *now) paths << path;
    }
    return paths;
}

void JoinDebris::remove() const {
    // A removal that fails is not reported.
    for (const QString& path : leftovers()) QFile::remove(path);
}

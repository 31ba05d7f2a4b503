/*
 * Entries are resolved by joining onto the temporary folder's path, and add creates any missing
 * parent folders before writing a file.
 */
#include "support/SandboxDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

SandboxDir::SandboxDir(const QStringList& paths) {
    for (const QString& relative : paths) add(relative);
}

QString SandboxDir::path() const { return m_dir.path(); }

QString SandboxDir::file(const QString& relative) const {
    return m_dir.path() + QLatin1Char('/') + relative;
}

void SandboxDir::add(const QString& relative, const QByteArray& content) const {
    const QString full = file(relative);
    if (relative.endsWith(QLatin1Char('/'))) {
        QDir().mkpath(full);
        return;
    }
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile out(full);
    // A file that cannot be opened is left unmade, and no error is raised.
    if (out.open(QIODevice::WriteOnly)) out.write(content);
}

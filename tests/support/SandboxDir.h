#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary folder tree for one test, built from a list of relative paths:
// a path ending in "/" is a folder, any other a file (with its parents).
class SandboxDir {
public:
    explicit SandboxDir(const QStringList& paths = {});
    QString path() const;                         // absolute, no final "/"
    QString file(const QString& relative) const;  // absolute path of an entry
    void add(const QString& relative, const QByteArray& content = {}) const;

private:
    QTemporaryDir m_dir;
};

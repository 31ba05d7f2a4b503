#pragma once

#include <QString>
#include <QStringList>

// True when `path` names an existing regular file (a link is followed to what it
// names). A folder, a missing path or any failure gives false.
bool FileExists(const QString& path);

// The bare names of the files directly in `folder` (with or without a final "/")
// whose names match `pattern` (see matchesNamePattern: "*.png" whatever the letter
// case, "*.*" every file). Hidden files are included, folders are not, and each
// name is kept only when FileExists says so. Sorted by name without regard to
// letter case. A folder that cannot be read gives what could be read, often
// nothing.
QStringList ListFiles(const QString& folder, const QString& pattern);

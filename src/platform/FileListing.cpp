/*
 * Tells whether a path is a regular file, and lists a folder's names that match a pattern; each
 * such name is checked again by that test before it is kept.
 */
#include "platform/FileListing.h"

#include "platform/FileProbe.h"
#include "platform/FolderReading.h"
#include "platform/NamePattern.h"

bool FileExists(const QString& path) { return probeEntry(path).kind == EntryKind::RegularFile; }

QStringList ListFiles(const QString& folder, const QString& pattern) {
    QString prefix = folder;
    // The separator is added only when missing, so "a" and "a/" give the same paths.
    if (!prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
    QStringList names;
    for (const FolderEntry& entry : readFolder(prefix).entries) {
        if (entry.isFolder || !matchesNamePattern(entry.name, pattern)) continue;
        if (FileExists(prefix + entry.name)) names.append(entry.name);
    }
    return names;
}

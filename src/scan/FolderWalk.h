#pragma once

#include <QString>
#include <QStringList>

class ErrorReporter;

// Appends to `folders` (paths that end with "/") the folders below them: their
// sub-folders first, grouped by parent in the order of `folders`, then, when
// `recurse` is set, the sub-folders of those, level by level (breadth first).
// Within one parent the sub-folders come sorted by name without regard to letter
// case. A folder path of 260 characters or more is not followed, nor is a
// sub-folder whose name is that long or has unusual characters. A folder already
// collected (also reached again through a symbolic link) is never collected a
// second time. A folder whose sub-folders cannot be listed because it vanished or
// access is denied is taken out of `folders` without a message; other failures
// are reported to `errors` under the walk's own tag. Yields to the window's events
// once per folder examined and once per sub-folder found.
void GetSubDirectories2016(QStringList& folders, bool recurse, ErrorReporter& errors);

// True when the walk goes into a folder with these attribute values: always into
// a drive root, otherwise into any folder that is not hidden and system (22), nor
// hidden, system and a reparse point (1046).
bool walkEntersFolder(int attributes, bool isDriveRoot);

// True when the text holds a character that a folder name must not have to be
// followed: a control code (below 32, or 127 to 159), "?", or the replacement
// character U+FFFD that stands for bytes that are not valid text.
bool HasUnusualCharacters(const QString& text);

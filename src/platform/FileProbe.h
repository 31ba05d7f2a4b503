#pragma once

#include <QString>

// Looks at what stands at a path without changing it, and without waiting on it:
// a named pipe or a device is only named, never read.

// What a path names.
enum class EntryKind { Missing, RegularFile, Folder, NamedPipe, Device, Socket, Link, Other };

struct EntryProbe {
    EntryKind kind = EntryKind::Missing;
    int error = 0;  // the system's error number when the path could not be examined
};

// What `path` names; a link is followed to what it names. An empty path, or one
// with a NUL in it, names nothing (ENOENT).
EntryProbe probeEntry(const QString& path);
// What stands at `path` itself: a link is a Link, whatever it names.
EntryProbe probeEntryItself(const QString& path);

enum class OpenAccess { Read, ReadWrite };
// Opens `path` and closes it again at once, without waiting and without changing
// it; 0, or the system's error number of the failure.
int openingError(const QString& path, OpenAccess access);

// 0 when entries may be made and removed in `folder`, else the system's error number.
int folderWriteError(const QString& folder);

// The system's words for an error number ("Permission denied").
QString systemErrorText(int error);

#pragma once

#include <QByteArrayView>
#include <QString>

class Clock;

// File operations of the join. Those that can fail throw StepFailure with a text
// that names the file and the reason. The files they write are made new: what is
// found under the name (a symbolic link too) is removed first, and the new file is
// created without following links, so nothing outside the folder is written.

// Lets the window handle its events once, then deletes the file. When that fails
// it makes a regular file writable and tries again (a link or a folder under the
// name is left as it is); a second failure (for instance, no such file) is
// ignored. Never reports anything.
void RemoveFile(const QString& path);

// Creates or replaces the file with `text` followed by CR LF, in UTF-8, readable
// by the user only. A write that fails leaves no file.
void WriteTextFile(const QString& text, const QString& path);

// Lets the window handle its events once, then writes a tool's bytes to `path`
// as a new file that only the user may read, write and run (0700). A file already
// there is removed first, never used: whatever it holds is not ours to run.
void writeToolFresh(QByteArrayView bytes, const QString& path);

// Copies `source` to `target`, replacing any file there; the copy is readable by
// the user only. The source must be a regular file (a link to one is fine): a
// named pipe, a device or a folder is refused without being opened, so it cannot
// block the window; a long copy lets the window handle its events now and then. A
// copy that fails leaves no target.
void copyReplacing(const QString& source, const QString& target);

// Checks that `path` can be read as copyReplacing reads its source; throws
// StepFailure naming the file and the reason when it cannot.
void requireReadableFile(const QString& path);

// Waits until `seconds` have passed by `clock`, handling the window's events
// all the while.
void PauseSeconds(Clock& clock, int seconds);

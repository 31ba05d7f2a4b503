#pragma once

#include <QString>
#include <QStringList>

class Clock;
class ErrorReporter;
class FileList;
class QMimeData;

// True when the dragged data is a list of local files and folders; anything else
// (text, web addresses, pictures) is refused.
bool acceptsDrop(const QMimeData& data);

// The local paths of a drop, in the order the drag source gives them.
QStringList droppedPaths(const QMimeData& data);

// Appends what was dropped, in the drop's order: a file exactly as dropped; for a
// folder, every file in it and in all folders below it (breadth first), in the
// normal form of its path, leaving out names beginning with "~" and hidden files
// that may be written. A path that cannot be examined (it vanished) is skipped and
// written to standard error; the rest is still added. Failures inside the folder
// walk are reported to `errors`. The window's events are handled meanwhile.
void dropPaths(const QStringList& paths, FileList& list, ErrorReporter& errors);
// The same, with the clock that paces the handling of events.
void dropPaths(const QStringList& paths, FileList& list, ErrorReporter& errors, Clock& clock);

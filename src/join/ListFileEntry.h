#pragma once

#include <QString>

// The joiner reads its list of pictures one path a line: it splits the list at
// every line feed and drops the white space that ends a line. A path holding a
// line break, or ending with white space, would come back to it as another path
// (or two), so the joiner would read a picture nobody chose, or leave one out
// without a word. Such a path must not be written to the list.

// Why `path` cannot be written to the joiner's list file; empty when it can.
QString listFileEntryProblem(const QString& path);

// Throws StepFailure naming the path (its line breaks and other control
// characters shown as \n, \r, \t ...) and the reason, when `path` cannot be
// written to the joiner's list file.
void requireListFileEntry(const QString& path);

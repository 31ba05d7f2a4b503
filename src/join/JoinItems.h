#pragma once

#include <QString>

class JoinControls;

// The text of entry `position` of the window's file list, read now. Throws
// StepFailure when the list no longer has that entry.
QString itemText(const JoinControls& controls, int position);

// The progress value of entry `position`: position / count x 100 with the count
// read now, rounded to the nearest whole number (halves to even), at most 100.
int progressValue(int position, int count);

// Shows entry `position` on the progress bar: its value, and "Processing: " and the
// entry's file name.
void showItemProgress(JoinControls& controls, int position, const QString& path);

// True when an entry of the window's file list names the file at `path` itself (or
// is a link to it): removing that file would lose a picture the join is to read.
// A link at `path` is not the file it points to: removing the link loses nothing.
bool listNamesFile(const JoinControls& controls, const QString& path);

// Throws StepFailure, naming the file, when the list names the file at
// `composedBitmap` (or a link to it): the reduced-size join writes its composed
// bitmap there and removes it once converted, so that picture would be lost.
void requireNotInTheList(const JoinControls& controls, const QString& composedBitmap);

// Removes the earlier result, the output folder text + "joined.png", before a join,
// as RemoveFile does; unless the list names it: then it is one of the pictures to
// join, and stays until the new result replaces it.
void removeEarlierResult(const JoinControls& controls);

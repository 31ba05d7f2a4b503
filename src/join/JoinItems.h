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

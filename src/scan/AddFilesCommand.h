#pragma once

#include <QString>
#include <QStringList>

class FileList;
struct Services;

// The room the open dialog has for its answer, closing NUL included.
inline constexpr int kOpenDialogBufferLength = 30000;

// The open dialog's answer as one text: the path of a single file; for several
// files their common folder followed by each name, all separated by NUL
// characters. Empty when nothing was chosen.
QString openDialogResult(const QStringList& chosenPaths);

// "Add PNG File(s)": the multi-select open dialog for PNG files, then one entry per
// chosen file, in the dialog's order. A single file is appended as the dialog gave
// it; several are joined to their folder and put in their normal form. A choice
// whose answer would not fit the dialog's room adds nothing and asks the user to
// use "Add All" instead.
void addFilesCommand(const Services& services, FileList& list);

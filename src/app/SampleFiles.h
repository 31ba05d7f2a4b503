#pragma once

#include <QString>

struct Services;
class FileList;

// The example pictures that ship in the sub-folder "Samples" of the application
// folder. Their full paths are recorded once, scrambled, under the setting
// "Snapshot"; "Load Sample/Example Files" appends the recorded ones that still exist.

// The folder that holds the sample pictures.
QString sampleFolder(const QString& applicationFolder);

// Records the full paths of the files in the sample folder, joined with "|" and
// scrambled, as the setting "Snapshot". No folder or no files records an empty text.
void BuildSampleList(const Services& services);

// Appends every recorded sample that still exists and is not yet listed, exactly as
// recorded, then asks whether to show the sample folder in the file manager (asked
// every time, also when nothing was appended).
void LoadSampleFiles(const Services& services, FileList& fileList);

// The "Load Sample/Example Files" command: LoadSampleFiles as step 100 of a
// protected procedure.
void loadSamplesCommand(const Services& services, FileList& fileList);

#pragma once

#include "join/EmbeddedTools.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The join's private temporary folder, checked (and made when missing) every time
// a path in it is built. Throws StepFailure naming the folder and the reason when
// it is not safe to use.
QString joinTempFolder();

// Where `tool` is written and run: the temporary folder + "/" + its file name.
QString toolPath(EmbeddedTool tool);

// The tool's bytes as built into the program. Throws StepFailure when this build
// carries none.
QByteArrayView toolBytes(EmbeddedTool tool);

// Runs `tool` from the temporary folder with `arguments`, hidden, and waits for
// it. A tool that fails (cannot be started, ends with a status other than 0 or by
// a signal) throws StepFailure with what the tool said last on its error channel,
// which names the file and the reason ("nconvert: cannot write '/home/ana/out/
// joined.png': No space left on device"), or with how it ended when it said
// nothing. The join still looks at the files a tool wrote, never at this alone.
void runTool(EmbeddedTool tool, const QStringList& arguments);

// Has the converter write `path` again beside it in `format` ("bmp" or "png"),
// as runTool does. `composed` says that `path` is the join's own composed
// bitmap, which the converter then takes at any height.
void runConverter(const QString& format, const QString& path, bool composed = false);

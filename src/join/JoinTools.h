#pragma once

#include "join/EmbeddedTools.h"

#include <QByteArrayView>
#include <QString>

// The join's private temporary folder, checked (and made when missing) every time
// a path in it is built. Throws StepFailure naming the folder and the reason when
// it is not safe to use.
QString joinTempFolder();

// Where `tool` is written and run: the temporary folder + "/" + its file name.
QString toolPath(EmbeddedTool tool);

// The tool's bytes as built into the program. Throws StepFailure when this build
// carries none.
QByteArrayView toolBytes(EmbeddedTool tool);

// Has the converter write `path` again beside it in `format` ("bmp" or "png"),
// hidden, and waits for it. The exit code is not used: the join looks at the
// files the converter writes. `composed` says that `path` is the join's own
// composed bitmap, which the converter then takes at any height.
void runConverter(const QString& format, const QString& path, bool composed = false);

#pragma once

#include "imaging/JoinLayout.h"
#include "imaging/MachineMemory.h"
#include "imaging/PngRowWriter.h"
#include "imaging/RowBand.h"
#include "imaging/Status.h"

#include <string>
#include <vector>

// Composes the canvas of `layout` from the pictures at `paths` (whose sizes the layout
// was made from) and hands it to `sink` top to bottom, a band of rows at a time. Side
// by side, each picture is opened when a band first needs its rows, gives its next
// rows to each band, and is closed once the band has passed its last row; a picture
// whose decoded rows take less than an open decoder is read whole at once and closed,
// and only a bounded number of files hold a descriptor at once (InputFile). Stacked,
// one picture is open at a time (this call reads them in order; joinPictures reads two
// at once). So memory grows with the canvas width, never with its height.
// Uncovered pixels are transparent.
Status composeJoin(JoinMode mode, const std::vector<std::string>& paths,
                   const std::vector<PictureSize>& sizes, const JoinLayout& layout,
                   const RowSink& sink);

// The whole join: reads every picture's header first, so a file that is not a
// readable picture stops the join before anything is written; then lays the pictures
// out and writes the canvas as a PNG to `outputPath`, which is replaced only by a
// complete new file. A stacked join reads two pictures at once, each into its own
// part of the file. A join that needs more memory at once than `machine` can give
// (see JoinMemory.h) is refused before the output is opened.
Status joinPictures(JoinMode mode, const std::vector<std::string>& paths,
                    const std::string& outputPath, const PngEncodeOptions& options = {},
                    const MachineMemory& machine = systemMemory());

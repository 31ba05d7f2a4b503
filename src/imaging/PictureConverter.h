#pragma once

#include "imaging/MachineMemory.h"
#include "imaging/Status.h"

#include <optional>
#include <string>

enum class ConvertTarget { Bmp, Png };

// "bmp" or "png".
std::optional<ConvertTarget> parseConvertTarget(const std::string& text);

// The input's path with the extension of its file name (all after the last ".")
// replaced by "bmp" or "png"; a name without a dot gets the extension added.
// "a.b.png" gives "a.b.bmp"; a dot in a folder name does not count.
std::string convertedPath(const std::string& inputPath, ConvertTarget target);

// Where the picture to convert comes from: outside (any picture the core reads,
// within the limits for pictures read) or the program's own composed joined bitmap
// (PictureReader::openComposed(): an uncompressed bitmap of any height).
enum class ConvertSource { Outside, Composed };

// Reads the picture and writes it beside itself under convertedPath(): a 32-bit
// bitmap or an RGBA PNG, streamed row by row. The output is replaced only by a
// complete new file, so converting a file onto its own name is safe. A picture that
// needs more memory to convert than `machine` can give is refused before anything
// is written.
Status convertPicture(const std::string& inputPath, ConvertTarget target,
                      const MachineMemory& machine = systemMemory(),
                      ConvertSource source = ConvertSource::Outside);

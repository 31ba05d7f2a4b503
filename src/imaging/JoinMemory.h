#pragma once

#include "imaging/JoinLayout.h"
#include "imaging/MachineMemory.h"
#include "imaging/PictureReader.h"
#include "imaging/Status.h"

#include <cstdint>
#include <string>
#include <vector>

// Side by side, a picture whose rows left after the first band take at most this much
// is read whole when the first band needs it, and closed: its rows are all it holds.
inline constexpr std::uint64_t kHeldPictureBytes = std::uint64_t{128} << 10;

// What a join holds in memory at once, worked out from its layout and its pictures'
// headers before any pixel is decoded: the process itself, the rows of the canvas
// being composed and encoded (about six canvas rows, at least 16 MiB), and what each
// open picture's reader holds (PictureInfo::memoryBytes). Side by side every picture
// is open at once, but for small ones (at most kHeldPictureBytes of pixels), which hold
// their pixels alone once read, two of them read at a time; stacked, two pictures are
// open, each read into a band of its own.
std::uint64_t joinMemoryNeeded(JoinMode mode, const JoinLayout& layout,
                               const std::vector<PictureInfo>& pictures);

// What converting one picture holds at once.
std::uint64_t conversionMemoryNeeded(const PictureInfo& picture);

// Refuses work that needs more memory than `machine` can give, with both figures:
// "<lead> 3.2 GB of memory at once, more than the 950 MB this machine can give".
Status checkMemory(std::uint64_t needed, const MachineMemory& machine, const std::string& lead);

// "950 MB", "3.2 GB": decimal units, as people count memory.
std::string memoryText(std::uint64_t bytes);

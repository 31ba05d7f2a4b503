#pragma once

#include "imaging/JoinLayout.h"
#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the rows of a stacked join go: picture i's rows, canvas wide, in order, as part
// i. Several threads may hand rows over at once, each for a picture of its own.
struct PartSink {
    std::function<Status(std::size_t part, const std::uint8_t* rgba, std::uint32_t rowCount)> rows;
    // No more rows will come: threads waiting inside rows() are to be let go.
    std::function<void()> abandon;
};

// Reads the pictures at `paths` (of the sizes they were laid out with) on `threads`
// threads, each picture by one thread from top to bottom, and hands their rows to
// `sink` with transparency right of each picture up to `canvasWidth`. A thread holds
// one picture open at a time. When pictures fail, the first of them in the list is
// reported, as if they had been read one after the other.
Status composeStacked(const std::vector<std::string>& paths, const std::vector<PictureSize>& sizes,
                      std::uint32_t canvasWidth, const PartSink& sink, int threads);

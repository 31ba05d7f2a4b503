#pragma once

#include "imaging/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Horizontal: side by side, left to right, top edges aligned. Vertical: one under
// the other, left edges aligned.
enum class JoinMode { Horizontal, Vertical };

// "horizontal" or "vertical", exactly (letter case counts); anything else is none.
std::optional<JoinMode> parseJoinMode(const std::string& text);

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct JoinLayout {
    std::uint32_t width = 0;  // the canvas
    std::uint32_t height = 0;
    std::vector<std::uint32_t> offsets;  // each picture's x (horizontal) or y (vertical)
};

// The canvas size and each picture's place, before any pixel moves. Fails with
// "no picture to join" for an empty list, and when the canvas would be wider or
// higher than a PNG may be.
Status layoutPictures(JoinMode mode, const std::vector<PictureSize>& sizes, JoinLayout& layout);

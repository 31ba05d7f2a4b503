/*
 * Reads a join mode from its text and works out a join's canvas. Pictures are placed one after
 * another along the join, each at the running sum of the sizes before it. The canvas is as deep
 * across as the largest picture.
 */
#include "imaging/JoinLayout.h"

#include "imaging/DecodeLimits.h"

#include <algorithm>

std::optional<JoinMode> parseJoinMode(const std::string& text) {
    if (text == "horizontal") return JoinMode::Horizontal;
    if (text == "vertical") return JoinMode::Vertical;
    return std::nullopt;
}

Status layoutPictures(JoinMode mode, const std::vector<PictureSize>& sizes, JoinLayout& layout) {
    // Cleared first, so a failure never leaves a caller with an earlier layout's offsets.
    layout = JoinLayout{};
    if (sizes.empty()) return Status::failure(StatusKind::Internal, "no picture to join");
    const bool horizontal = mode == JoinMode::Horizontal;
    std::uint64_t along = 0;   // the sum: width side by side, height stacked
    std::uint32_t across = 0;  // the largest: height side by side, width stacked
    layout.offsets.reserve(sizes.size());
    for (const PictureSize& size : sizes) {
        // The offset is taken before this picture's size is added. For example, widths 100 and 50
        // side by side give offsets 0 and 100 and a width of 150.
        layout.offsets.push_back(static_cast<std::uint32_t>(along));
        along += horizontal ? size.width : size.height;
        across = std::max(across, horizontal ? size.height : size.width);
        // Checked after each picture, so the sum stops growing once it passes the limit.
        if (along > DecodeLimits::kMaxDimension || across > DecodeLimits::kMaxDimension) {
            layout = JoinLayout{};
            return Status::failure(StatusKind::TooLarge,
                                   std::string("the joined picture would be more than ") +
                                       std::to_string(DecodeLimits::kMaxDimension) + " pixels " +
                                       (horizontal ? "wide" : "high") +
                                       ", more than a PNG picture may be");
        }
    }
    // Reached when every picture has zero extent along the join, or all are zero across it.
    if (along == 0 || across == 0) {
        layout = JoinLayout{};
        return Status::failure(StatusKind::Internal, "the joined picture would have no pixels");
    }
    layout.width = static_cast<std::uint32_t>(horizontal ? along : across);
    layout.height = static_cast<std::uint32_t>(horizontal ? across : along);
    return Status::success();
}

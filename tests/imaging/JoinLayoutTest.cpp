// Where each picture goes and how large the canvas is, before any pixel moves.
#include "imaging/JoinLayout.h"

#include <gtest/gtest.h>

namespace {

// The largest total width the layout accepts, as the two cases around it show: (kPngMost - 1) + 1
// is laid out, while kPngMost + 1 is refused as too wide.
constexpr std::uint32_t kPngMost = 0x7fffffffu;

// One expected outcome of layoutPictures: on success the canvas size and offsets are compared, and
// on failure only the message fragment, the kind and an empty offset list are checked.
struct LayoutCase {
    const char* desc;
    JoinMode mode;
    std::vector<PictureSize> sizes;
    std::uint32_t width, height;
    // One offset per picture, in input order, along the joining axis: x side by side, y stacked.
    // For example, {100,50},{30,80} gives {0, 100} side by side and {0, 50} stacked.
    std::vector<std::uint32_t> offsets;
    const char* error;  // a part of the message, or nullptr when the layout succeeds
    StatusKind kind;    // None when it succeeds
};

// Lets gtest name a failing parameter by its description instead of dumping the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.desc; }

class JoinLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(JoinLayoutTest, PlacesThePictures) {
    const LayoutCase& c = GetParam();
    JoinLayout layout;
    const Status status = layoutPictures(c.mode, c.sizes, layout);
    // The kind is compared before the branch, so a successful case also proves the kind is None
    // and not just that no message was set.
    EXPECT_EQ(status.kind(), c.kind) << status.message();
    if (c.error) {
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.message().find(c.error), std::string::npos) << status.message();
        // The layout starts default-constructed, so this proves a refused layout leaves no partial
        // offsets behind for a caller to use.
        EXPECT_TRUE(layout.offsets.empty());
        return;
    }
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.offsets, c.offsets);
}

// Traced example for "three stacked": heights 5 + 15 + 1 = 21, the widest is 20, and each offset
// is the sum of the heights above it: 0, 5, 20. "heights that overflow 32 bits" is 0xffffffff + 2,
// which would wrap to 1 in 32-bit arithmetic. "many pictures" is 3 x 0x40000000 = 0xC0000000,
// which fits in 32 bits but exceeds kPngMost. So both the wrap and the limit must be caught. An
// empty list is reported as Internal, not TooLarge.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinLayoutTest,
    ::testing::Values(LayoutCase{"side by side: widths add up, the highest sets the height",
                                 JoinMode::Horizontal,
                                 {{100, 50}, {30, 80}},
                                 130,
                                 80,
                                 {0, 100},
                                 nullptr,
                                 StatusKind::None},
                      LayoutCase{"stacked: heights add up, the widest sets the width",
                                 JoinMode::Vertical,
                                 {{100, 50}, {30, 80}},
                                 100,
                                 130,
                                 {0, 50},
                                 nullptr,
                                 StatusKind::None},
                      LayoutCase{"one picture is the canvas",
                                 JoinMode::Vertical,
                                 {{7, 9}},
                                 7,
                                 9,
                                 {0},
                                 nullptr,
                                 StatusKind::None},
                      LayoutCase{"three side by side",
                                 JoinMode::Horizontal,
                                 {{10, 5}, {20, 15}, {1, 1}},
                                 31,
                                 15,
                                 {0, 10, 30},
                                 nullptr,
                                 StatusKind::None},
                      LayoutCase{"three stacked",
                                 JoinMode::Vertical,
                                 {{10, 5}, {20, 15}, {1, 1}},
                                 20,
                                 21,
                                 {0, 5, 20},
                                 nullptr,
                                 StatusKind::None},
                      LayoutCase{"exactly as wide as a PNG may be",
                                 JoinMode::Horizontal,
                                 {{kPngMost - 1, 1}, {1, 2}},
                                 kPngMost,
                                 2,
                                 {0, kPngMost - 1},
                                 nullptr,
                                 StatusKind::None},
                      LayoutCase{"one pixel wider than a PNG may be",
                                 JoinMode::Horizontal,
                                 {{kPngMost, 1}, {1, 1}},
                                 0,
                                 0,
                                 {},
                                 "wide",
                                 StatusKind::TooLarge},
                      LayoutCase{"heights that overflow 32 bits",
                                 JoinMode::Vertical,
                                 {{1, 0xffffffffu}, {1, 2}},
                                 0,
                                 0,
                                 {},
                                 "high",
                                 StatusKind::TooLarge},
                      LayoutCase{"many pictures that together are too high",
                                 JoinMode::Vertical,
                                 std::vector<PictureSize>(3, PictureSize{5, 0x40000000u}),
                                 0,
                                 0,
                                 {},
                                 "high",
                                 StatusKind::TooLarge},
                      LayoutCase{"no pictures",
                                 JoinMode::Horizontal,
                                 {},
                                 0,
                                 0,
                                 {},
                                 "no picture to join",
                                 StatusKind::Internal}));

// Matching is exact and case-sensitive, with no trimming and no prefix or suffix match. Any other
// text, the empty string included, gives an empty optional.
TEST(JoinMode, OnlyTheExactLowerCaseWordsAreModes) {
    EXPECT_EQ(parseJoinMode("horizontal"), JoinMode::Horizontal);
    EXPECT_EQ(parseJoinMode("vertical"), JoinMode::Vertical);
    // Each rejected text is printed in quotes so that a leading or trailing space is visible in a
    // failure.
    for (const char* text :
         {"Horizontal", "VERTICAL", "", " horizontal", "horizontal ", "horizontally", "diagonal"})
        EXPECT_FALSE(parseJoinMode(text).has_value()) << '"' << text << '"';
}

}  // namespace

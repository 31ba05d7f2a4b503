// What a join needs in memory at once, worked out before anything is decoded or
// written, and the refusal of a join that needs more than the machine can give.
#include "imaging/PictureTestSupport.h"

#include "WriterTestSupport.h"
#include "imaging/JoinComposer.h"
#include "imaging/JoinMemory.h"
#include "imaging/PngRowWriter.h"
#include "support/SandboxDir.h"

using namespace picturetest;

namespace {

// A machine that can give what the test says.
class FixedMachine final : public MachineMemory {
public:
    explicit FixedMachine(std::optional<std::uint64_t> bytes) : m_bytes(bytes) {}
    std::optional<std::uint64_t> availableBytes() const override { return m_bytes; }

private:
    std::optional<std::uint64_t> m_bytes;
};

constexpr std::uint64_t kMB = 1000000;

PictureInfo picture(std::uint32_t width, std::uint32_t height, std::uint64_t memoryBytes) {
    PictureInfo info;
    info.format = PictureFormat::Jpeg;
    info.width = width;
    info.height = height;
    info.memoryBytes = memoryBytes;
    return info;
}

std::uint64_t needed(JoinMode mode, const std::vector<PictureInfo>& pictures) {
    std::vector<PictureSize> sizes;
    for (const PictureInfo& p : pictures) sizes.push_back({p.width, p.height});
    JoinLayout layout;
    EXPECT_TRUE(layoutPictures(mode, sizes, layout).ok());
    return joinMemoryNeeded(mode, layout, pictures);
}

// Side by side every picture is open at once; stacked, only two are: more pictures
// cost a stack nothing, while side by side each adds what its reader holds.
TEST(JoinMemory, SideBySideHoldsEveryPictureAndAStackTheTwoLargest) {
    const std::vector<PictureInfo> two = {picture(400, 400, 300 * kMB),
                                          picture(400, 400, 200 * kMB)};
    std::vector<PictureInfo> more = two;
    for (int i = 0; i < 10; ++i) more.push_back(picture(400, 400, 50 * kMB));

    EXPECT_EQ(needed(JoinMode::Vertical, more), needed(JoinMode::Vertical, two));
    EXPECT_GE(needed(JoinMode::Horizontal, more), needed(JoinMode::Horizontal, two) + 500 * kMB);
    EXPECT_GE(needed(JoinMode::Vertical, two), 500 * kMB);
    EXPECT_GE(needed(JoinMode::Horizontal, two), 500 * kMB);
}

// Side by side, a small picture is read whole and closed: a thousand icons hold their
// pixels, not a thousand readers.
TEST(JoinMemory, SmallPicturesSideBySideHoldTheirPixelsOnly) {
    const std::vector<PictureInfo> icons(1000, picture(64, 64, kMB));
    EXPECT_LT(needed(JoinMode::Horizontal, icons), 1000 * kMB / 4);
    EXPECT_GT(needed(JoinMode::Horizontal, icons), 1000 * std::uint64_t{64 * 64 * 4});
}

// Rows of a very wide canvas are held several times over (composed, waiting for the
// encoder, filtered): a 2,147,481,600-pixel-wide row is 8.6 GB on its own.
TEST(JoinMemory, ACanvasOfEnormousRowsNeedsThemSeveralTimes) {
    const std::vector<PictureInfo> wide(2047, picture(1048576, 1, 0));
    const std::uint64_t oneRow = std::uint64_t{1048576} * 2047 * 4;
    EXPECT_GT(needed(JoinMode::Horizontal, wide), 2 * oneRow);
    // Stacked, the canvas is one picture wide.
    EXPECT_LT(needed(JoinMode::Vertical, wide), oneRow / 100);
}

struct MemoryTextCase {
    std::uint64_t bytes;
    const char* text;
};

TEST(JoinMemory, FiguresAreWrittenInMegabytesOrGigabytes) {
    const MemoryTextCase cases[] = {
        {950 * kMB, "950 MB"}, {3200 * kMB, "3.2 GB"}, {51539607552ull, "51.5 GB"}};
    for (const MemoryTextCase& c : cases) EXPECT_EQ(memoryText(c.bytes), c.text);
}

struct RefusalCase {
    const char* desc;
    JoinMode mode;
    std::optional<std::uint64_t> machineBytes;
    bool refused;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.desc; }

class JoinMemoryRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The join asks the machine before it opens its output: refused, it writes nothing.
TEST_P(JoinMemoryRefusalTest, RefusesAtOnceWhatTheMachineCannotGive) {
    const RefusalCase& c = GetParam();
    SandboxDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string picturePath = folder + "/a.png";
    Pixels pixels = blankPixels(8, 4);
    writePicture<PngRowWriter>(picturePath, pixels);
    const std::string output = folder + "/out.png";
    const Status status = joinPictures(c.mode, {picturePath, picturePath, picturePath}, output, {},
                                       FixedMachine(c.machineBytes));
    if (!c.refused) {
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_TRUE(std::filesystem::exists(output));
        return;
    }
    ASSERT_FALSE(status.ok());
    const std::string lead = "cannot join the pictures: they need ";
    EXPECT_EQ(status.message().rfind(lead, 0), 0u) << status.message();
    EXPECT_NE(status.message().find(" of memory at once, more than the " +
                                    memoryText(*c.machineBytes) + " this machine can give"),
              std::string::npos)
        << status.message();
    EXPECT_EQ(status.kind(), StatusKind::OutOfMemory);
    EXPECT_EQ(writertest::namesIn(folder), std::set<std::string>{"a.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Machines, JoinMemoryRefusalTest,
    ::testing::Values(RefusalCase{"side by side, 1 GB", JoinMode::Horizontal, 1000 * kMB, false},
                      RefusalCase{"stacked, 1 GB", JoinMode::Vertical, 1000 * kMB, false},
                      RefusalCase{"nothing known limits it", JoinMode::Horizontal, std::nullopt,
                                  false},
                      RefusalCase{"side by side, 5 MB", JoinMode::Horizontal, 5 * kMB, true},
                      RefusalCase{"stacked, 5 MB", JoinMode::Vertical, 5 * kMB, true}));

}  // namespace

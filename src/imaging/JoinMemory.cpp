#include "imaging/JoinMemory.h"

#include "imaging/StrongDeflatePiece.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// The process itself: its code and libraries, and the address space of the threads'
// stacks (a side-by-side helper, two encoders), which a limit on it counts.
constexpr std::uint64_t kProcessBytes = 32 * kMiB;
// The two encoders' strong compressors, by level (StrongDeflatePiece): at level 10
// 9 MB each, of which a picture that compresses well touches about 3 MB.
constexpr int kEncoders = 2;
constexpr std::uint64_t kStrongestCompressorBytes = 9 * kMiB;
constexpr std::uint64_t kStrongCompressorBytes = 1 * kMiB;
// The band of composed rows, the rows waiting for the encoders and each encoder's
// filtered and compressed copies come to about six canvas rows when the
// rows are long, and to 16 MiB at least (measured with `/usr/bin/time -f %M` on joins
// of 1 to 256 pictures of 1,048,576 x 1).
constexpr std::uint64_t kCanvasRows = 6;
constexpr std::uint64_t kLeastCanvasBytes = 16 * kMiB;
// A stacked join's band for each of its two readers is at least 256 KiB.
constexpr std::uint64_t kStackedBandBytes = 256 << 10;
constexpr int kStackedReaders = 2;

std::uint64_t rowBytes(std::uint32_t width) { return std::uint64_t{width} * 4 + 1; }

// The canvas rows in flight, and the compressors that make them into the file.
std::uint64_t canvasBytes(std::uint32_t width, std::uint32_t height) {
    const int level = StrongDeflatePiece::levelFor(std::uint64_t{width} * height);
    const std::uint64_t compressors = kEncoders * (level >= 10 ? kStrongestCompressorBytes
                                                   : level > 0 ? kStrongCompressorBytes
                                                               : 0);
    return std::max(kLeastCanvasBytes, kCanvasRows * rowBytes(width)) + compressors;
}

// Sums that cannot wrap: the figures are far below 2^64 one by one, but not summed.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

std::uint64_t joinMemoryNeeded(JoinMode mode, const JoinLayout& layout,
                               const std::vector<PictureInfo>& pictures) {
    std::uint64_t needed = add(kProcessBytes, canvasBytes(layout.width, layout.height));
    std::vector<std::uint64_t> readers;
    readers.reserve(pictures.size());
    // Side by side: the small pictures' pixels, and the largest two of their readers,
    // which are open only while such a picture is read whole.
    std::uint64_t largestHeldReaders[kStackedReaders] = {0, 0};
    for (const PictureInfo& picture : pictures) {
        const std::uint64_t pixels = std::uint64_t{picture.width} * picture.height * 4;
        if (mode == JoinMode::Horizontal && pixels <= kHeldPictureBytes) {
            needed = add(needed, pixels);
            std::uint64_t reader = picture.memoryBytes;
            for (std::uint64_t& largest : largestHeldReaders)
                if (reader > largest) std::swap(reader, largest);
        } else {
            readers.push_back(picture.memoryBytes);
        }
    }
    for (const std::uint64_t reader : largestHeldReaders) needed = add(needed, reader);
    if (mode == JoinMode::Vertical && readers.size() > kStackedReaders) {
        std::partial_sort(readers.begin(), readers.begin() + kStackedReaders, readers.end(),
                          std::greater<>());
        readers.resize(kStackedReaders);
    }
    if (mode == JoinMode::Vertical)
        needed = add(needed, readers.size() * std::max(kStackedBandBytes, rowBytes(layout.width)));
    for (const std::uint64_t bytes : readers) needed = add(needed, bytes);
    return needed;
}

std::uint64_t conversionMemoryNeeded(const PictureInfo& picture) {
    return add(add(kProcessBytes, canvasBytes(picture.width, picture.height)), picture.memoryBytes);
}

Status checkMemory(std::uint64_t needed, const MachineMemory& machine, const std::string& lead) {
    const std::optional<std::uint64_t> available = machine.availableBytes();
    if (!available || needed <= *available) return Status::success();
    return Status::failure(StatusKind::OutOfMemory,
                           lead + " " + memoryText(needed) + " of memory at once, more than the " +
                               memoryText(*available) + " this machine can give");
}

std::string memoryText(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1000000000)
        std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    return text;
}

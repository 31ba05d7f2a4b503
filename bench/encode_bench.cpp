// Encoder throughput on a generated, screenshot-like join: several different
// screenshots side by side, written through PngRowWriter, with the wall time, the
// CPU time of all threads, and the memory the writer added. For comparison the same
// rows are compressed the way a plain single-threaded encoder does (zlib level 6, no
// row filters), which is what `vips arrayjoin` writes by default.
//
//   bench_encode_bench [--count N] [--width W] [--height H] [--threads T]
//                      [--segment-bytes B] [--out FILE] [--inputs DIR] [--no-reference]
//
// --inputs DIR also saves each screenshot as DIR/shot<i>.png, the inputs that
// bench/compare_join.sh hands to the joiners.
#include "ScreenshotPicture.h"

#include "imaging/PngRowWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKilobytes(const char* field) {
    long value = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, length) == 0 && line[length] == ':')
                value = std::atol(line + length + 1);
        std::fclose(f);
    }
    return value;
}

// Starts a new peak of resident memory from the current level.
void resetPeak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

bool writePng(const std::string& path, std::uint32_t w, std::uint32_t h, const std::uint8_t* rgba,
              int threads, std::size_t segmentBytes) {
    PngRowWriter writer;
    Status status = writer.open(path, w, h, PngEncodeOptions{threads, segmentBytes});
    for (std::uint32_t y = 0; status.ok() && y < h; y += 16)
        status =
            writer.writeRows(rgba + std::size_t{y} * w * 4, std::min<std::uint32_t>(16, h - y));
    if (status.ok()) status = writer.finish();
    if (!status.ok()) std::fprintf(stderr, "%s\n", status.message().c_str());
    return status.ok();
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t count = 4, width = 2560, height = 1440;
    int threads = 2;
    std::size_t segmentBytes = PngEncodeOptions{}.segmentBytes;
    std::string out = (std::filesystem::temp_directory_path() / "encode_bench.png").string();
    std::string inputs;
    bool reference = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--count")
            count = static_cast<std::uint32_t>(std::atoi(value)), ++i;
        else if (arg == "--width")
            width = static_cast<std::uint32_t>(std::atoi(value)), ++i;
        else if (arg == "--height")
            height = static_cast<std::uint32_t>(std::atoi(value)), ++i;
        else if (arg == "--threads")
            threads = std::atoi(value), ++i;
        else if (arg == "--segment-bytes")
            segmentBytes = static_cast<std::size_t>(std::atol(value)), ++i;
        else if (arg == "--out")
            out = value, ++i;
        else if (arg == "--inputs")
            inputs = value, ++i;
        else if (arg == "--no-reference")
            reference = false;
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }

    // The join: `count` different screenshots side by side.
    const std::uint32_t joinedWidth = width * count;
    std::vector<std::uint8_t> joined(std::size_t{joinedWidth} * height * 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const bench::ScreenshotPicture shot(width, height, i + 1);
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(&joined[(std::size_t{y} * joinedWidth + std::size_t{i} * width) * 4],
                        shot.row(y), std::size_t{width} * 4);
        if (!inputs.empty() && !writePng(inputs + "/shot" + std::to_string(i + 1) + ".png", width,
                                         height, shot.pixels().data(), 2, segmentBytes))
            return 1;
    }
    const double rawMegabytes = static_cast<double>(joined.size()) / 1e6;
    std::printf("picture   %u x %u pixels (%u screenshots of %u x %u), %.1f MB of RGBA\n",
                joinedWidth, height, count, width, height, rawMegabytes);

    resetPeak();
    const long residentBefore = statusKilobytes("VmRSS");
    const double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    if (!writePng(out, joinedWidth, height, joined.data(), threads, segmentBytes)) return 1;
    const double wall = seconds(CLOCK_MONOTONIC) - wall0,
                 cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const auto size = std::filesystem::file_size(out);
    std::printf(
        "ovinta    %d threads: %.3f s wall, %.3f s CPU, CPU/wall %.2f, %.0f MB/s, %ju bytes, "
        "writer memory %ld KiB\n",
        threads, wall, cpu, cpu / wall, rawMegabytes / wall, static_cast<std::uintmax_t>(size),
        statusKilobytes("VmHWM") - residentBefore);

    if (reference) {
        // The rows as a plain encoder sends them: filter type 0, then zlib level 6.
        const std::size_t stride = std::size_t{joinedWidth} * 4 + 1;
        std::vector<std::uint8_t> unfiltered(stride * height);
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(&unfiltered[y * stride + 1], &joined[std::size_t{y} * joinedWidth * 4],
                        stride - 1);
        std::vector<std::uint8_t> compressed(compressBound(static_cast<uLong>(unfiltered.size())));
        uLongf compressedSize = compressed.size();
        const double zcpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
        compress2(compressed.data(), &compressedSize, unfiltered.data(), unfiltered.size(), 6);
        const double zcpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - zcpu0;
        std::printf(
            "reference zlib 6, no filter, 1 thread: %.3f s CPU, %.0f MB/s, %lu bytes of image "
            "data\n",
            zcpu, rawMegabytes / zcpu, compressedSize);
        std::printf(
            "ratio     ovinta wall / reference CPU %.2f, ovinta size / reference size %.3f\n",
            wall / zcpu, static_cast<double>(size) / static_cast<double>(compressedSize));
    }
    return 0;
}

// What each way of filtering and compressing a picture's rows would make of it, as the
// PNG writer cuts them (segments of about 256 KiB, each compressed on its own): the
// size of the image data and the CPU time of the filtering and of the compressing, for
// each rule of choosing a row's filter and each compressor, so that the trade between
// size and time can be weighed on real pictures (for example a join of screenshots
// that tavlomer wrote).
//
//   bench_coder_levels <picture> [--levels 6,8,10] [--trial LEVEL] [--every K]
//
// Rules: smallest sum and fewest pairs, the writer's two; with --trial, each row is
// given the filter whose output, after the rows already chosen before it in its segment
// (their last 32 KiB, deflate's window), compresses smallest at LEVEL: a costly
// search that shows how much any choice of filters could gain with that compressor.
// Compressors: the fast one (ISA-L, as the writer's fast pass) and libdeflate at each
// of --levels (default 6,8,10). --every K measures every K-th segment only (the same
// ones for every rule), for the slow searches on large pictures.
#include "imaging/DeflatePiece.h"
#include "imaging/PictureReader.h"
#include "imaging/PngEncoderRowFilter.h"
#include "imaging/StrongDeflatePiece.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Picture {
    std::size_t rowBytes = 0;
    std::size_t height = 0;
    Bytes rgba;
    const std::uint8_t* row(std::size_t y) const { return rgba.data() + y * rowBytes; }
};

bool readPicture(const std::string& path, Picture& picture) {
    std::unique_ptr<PictureReader> reader;
    Status status = PictureReader::open(path, reader);
    if (status.ok()) {
        picture.rowBytes = std::size_t{reader->info().width} * 4;
        picture.height = reader->info().height;
        picture.rgba.resize(picture.rowBytes * picture.height);
        status = reader->readRows(picture.rgba.data(), picture.rowBytes, reader->info().height);
    }
    // The message names the file.
    if (!status.ok()) std::fprintf(stderr, "%s\n", status.message().c_str());
    return status.ok();
}

// Chooses each row's filter by trial: the one whose output, after the rows chosen
// before it in the segment (their last 32 KiB, deflate's window), compresses smallest.
class TrialFilter {
public:
    TrialFilter(std::size_t rowBytes, int level)
        : m_filter(rowBytes), m_compressor(libdeflate_alloc_compressor(level)) {}
    ~TrialFilter() { libdeflate_free_compressor(m_compressor); }
    TrialFilter(const TrialFilter&) = delete;
    TrialFilter& operator=(const TrialFilter&) = delete;

    void filterSegment(const Picture& picture, std::size_t from, std::size_t count, Bytes& out) {
        const std::size_t stride = picture.rowBytes + 1;
        out.clear();
        Bytes candidate(stride);
        Bytes best(stride);
        for (std::size_t y = from; y < from + count; ++y) {
            const std::size_t context = std::min(out.size(), window);
            std::size_t smallest = 0;
            for (int type = 0; type < 5; ++type) {
                m_filter.filterAs(type, picture.row(y), y > 0 ? picture.row(y - 1) : nullptr,
                                  candidate.data());
                m_trial.assign(out.end() - static_cast<std::ptrdiff_t>(context), out.end());
                m_trial.insert(m_trial.end(), candidate.begin(), candidate.end());
                m_compressed.resize(
                    libdeflate_deflate_compress_bound(m_compressor, m_trial.size()));
                const std::size_t size =
                    libdeflate_deflate_compress(m_compressor, m_trial.data(), m_trial.size(),
                                                m_compressed.data(), m_compressed.size());
                if (type == 0 || size < smallest) {
                    smallest = size;
                    best = candidate;
                }
            }
            out.insert(out.end(), best.begin(), best.end());
        }
    }

private:
    static constexpr std::size_t window = 32768;
    PngEncoderRowFilter m_filter;
    libdeflate_compressor* m_compressor;
    Bytes m_trial;
    Bytes m_compressed;
};

struct Coder {
    std::string name;
    int level = 0;  // 0: the fast compressor
};

struct Tally {
    std::size_t bytes = 0;
    double seconds = 0;
};

std::vector<int> parseLevels(const std::string& text) {
    std::vector<int> levels;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const int level = std::atoi(item.c_str());
        if (level < 1 || level > 12) return {};
        levels.push_back(level);
    }
    return levels;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    std::vector<int> levels{6, 8, 10};
    int trialLevel = 0;
    std::size_t every = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--levels") {
            levels = parseLevels(value);
            ++i;
        } else if (arg == "--trial") {
            trialLevel = std::atoi(value);
            ++i;
        } else if (arg == "--every") {
            every = static_cast<std::size_t>(std::max(1, std::atoi(value)));
            ++i;
        } else {
            path = arg;
        }
    }
    if (path.empty() || levels.empty() || trialLevel < 0 || trialLevel > 12) {
        std::fprintf(stderr,
                     "usage: bench_coder_levels <picture> [--levels 6,8,10] [--trial LEVEL] "
                     "[--every K]\n");
        return 2;
    }
    Picture picture;
    if (!readPicture(path, picture)) return 1;

    std::vector<Coder> coders{{"fast (ISA-L)", 0}};
    for (int level : levels) coders.push_back({"libdeflate " + std::to_string(level), level});
    std::vector<std::unique_ptr<StrongDeflatePiece>> strong;
    for (const Coder& coder : coders)
        strong.push_back(coder.level > 0 ? std::make_unique<StrongDeflatePiece>(coder.level)
                                         : nullptr);
    DeflatePiece fast;

    const std::size_t segmentRows =
        std::clamp<std::size_t>((std::size_t{1} << 18) / picture.rowBytes, 1, picture.height);
    const std::size_t stride = picture.rowBytes + 1;
    std::printf("%s: %zu x %zu, %zu rows a segment, every %zu. segment measured\n", path.c_str(),
                picture.rowBytes / 4, picture.height, segmentRows, every);

    const char* ruleNames[] = {"the smallest sum", "the fewest pairs", "trial"};
    const int ruleCount = trialLevel > 0 ? 3 : 2;
    std::size_t base = 0;
    for (int rule = 0; rule < ruleCount; ++rule) {
        PngEncoderRowFilter filter(picture.rowBytes);
        std::unique_ptr<TrialFilter> trial;
        if (rule == 2) trial = std::make_unique<TrialFilter>(picture.rowBytes, trialLevel);
        std::vector<Tally> tallies(coders.size());
        double filterSeconds = 0;
        std::size_t filtered = 0;
        Bytes rows;
        Bytes out;
        std::size_t segment = 0;
        for (std::size_t from = 0; from < picture.height; from += segmentRows, ++segment) {
            if (segment % every != 0) continue;
            const std::size_t count = std::min(segmentRows, picture.height - from);
            const bool last = from + count == picture.height;
            double start = cpuSeconds();
            if (trial) {
                trial->filterSegment(picture, from, count, rows);
            } else {
                rows.resize(count * stride);
                const auto choice = rule == 0 ? PngEncoderRowFilter::Choice::SmallestSum
                                              : PngEncoderRowFilter::Choice::FewestPairs;
                for (std::size_t y = from; y < from + count; ++y)
                    filter.filter(picture.row(y), y > 0 ? picture.row(y - 1) : nullptr,
                                  rows.data() + (y - from) * stride, choice);
            }
            filterSeconds += cpuSeconds() - start;
            filtered += rows.size();
            for (std::size_t c = 0; c < coders.size(); ++c) {
                start = cpuSeconds();
                const std::size_t size =
                    strong[c] ? strong[c]->compress(rows.data(), rows.size(), last, out)
                              : fast.compress(rows.data(), rows.size(), last, out);
                tallies[c].seconds += cpuSeconds() - start;
                tallies[c].bytes += size;
            }
        }
        if (rule == 0) base = tallies[0].bytes;
        std::printf("\nrows by %s: %.1f MB filtered in %.2f s CPU\n", ruleNames[rule],
                    static_cast<double>(filtered) / 1e6, filterSeconds);
        for (std::size_t c = 0; c < coders.size(); ++c)
            std::printf(
                "  %-16s %10zu bytes  %.3f of the fast coder on smallest sums  %6.2f s CPU\n",
                coders[c].name.c_str(), tallies[c].bytes,
                static_cast<double>(tallies[c].bytes) / static_cast<double>(base),
                tallies[c].seconds);
    }
    return 0;
}

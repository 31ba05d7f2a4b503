#include "imaging/StackedJoin.h"

#include "imaging/PictureReader.h"
#include "imaging/RowBand.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
// Rows decoded at a time: small enough to stay in the processor's cache on their way
// to the encoder.
constexpr std::size_t bandBytes = std::size_t{256} << 10;

// The pictures still to read and what became of those read, shared by the threads.
class Progress {
public:
    Progress(std::size_t pictures, std::size_t threads, const PartSink& sink)
        : m_statuses(pictures, Status::success()), m_reading(threads, none), m_sink(sink) {}

    // The next picture for thread `thread`, or none when there is nothing more to do.
    std::size_t claim(std::size_t thread) {
        std::lock_guard lock(m_mutex);
        m_reading[thread] = none;
        if (m_next >= m_statuses.size() || m_next > m_failedAt) {
            abandonIfDone();
            return none;
        }
        m_reading[thread] = m_next;
        return m_next++;
    }

    void failed(std::size_t picture, Status status) {
        std::lock_guard lock(m_mutex);
        if (picture < m_failedAt) {
            m_statuses[picture] = std::move(status);
            m_failedAt = picture;
            m_firstFailure.store(picture);
        }
        abandonIfDone();
    }

    // True once a picture before `picture` has failed: reading it is of no use.
    bool overtaken(std::size_t picture) const { return m_firstFailure.load() < picture; }

    Status outcome() const {
        std::lock_guard lock(m_mutex);
        return m_failedAt == none ? Status::success() : m_statuses[m_failedAt];
    }

private:
    // Once no thread reads a picture before the first that failed, no failure can
    // come before it: the sink may let go of the threads that wait in it.
    void abandonIfDone() {
        if (m_failedAt == none || m_abandoned) return;
        for (std::size_t picture : m_reading)
            if (picture != none && picture < m_failedAt) return;
        m_abandoned = true;
        if (m_sink.abandon) m_sink.abandon();
    }

    mutable std::mutex m_mutex;
    std::vector<Status> m_statuses;
    std::vector<std::size_t> m_reading;  // the picture each thread reads, or none
    std::size_t m_next = 0;
    std::size_t m_failedAt = none;
    std::atomic<std::size_t> m_firstFailure{none};
    bool m_abandoned = false;
    const PartSink& m_sink;
};

// Every row of picture `i`, band by band, into the sink.
Status streamPart(std::size_t i, const std::string& path, const PictureSize& size, RowBand& band,
                  const PartSink& sink, const Progress& progress) {
    std::unique_ptr<PictureReader> reader;
    if (Status s = PictureReader::reopen(path, size.width, size.height, reader); !s) return s;
    const auto canvasWidth = static_cast<std::uint32_t>(band.stride() / 4);
    while (reader->rowsLeft() > 0) {
        if (progress.overtaken(i)) return Status::success();  // its rows are not wanted
        const std::uint32_t count = std::min(band.rows(), reader->rowsLeft());
        if (Status s = reader->readRows(band.data(), band.stride(), count); !s) return s;
        band.clear(size.width, canvasWidth - size.width, 0, count);
        if (Status s = sink.rows(i, band.data(), count); !s) return s;
    }
    return Status::success();
}

}  // namespace

Status composeStacked(const std::vector<std::string>& paths, const std::vector<PictureSize>& sizes,
                      std::uint32_t canvasWidth, const PartSink& sink, int threads) {
    const std::size_t threadCount =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), 1, paths.size());
    std::vector<RowBand> bands(threadCount);
    for (RowBand& band : bands)
        if (Status s = band.allocate(canvasWidth, "cannot join the pictures", bandBytes); !s)
            return s;

    Progress progress(paths.size(), threadCount, sink);
    const auto read = [&](std::size_t thread) {
        for (std::size_t i = progress.claim(thread); i != none; i = progress.claim(thread))
            if (Status s = streamPart(i, paths[i], sizes[i], bands[thread], sink, progress); !s)
                progress.failed(i, std::move(s));
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threadCount; ++t) {
        try {
            helpers.emplace_back(read, t);
        } catch (const std::system_error&) {
            break;  // fewer threads to be had: those there are do all
        }
    }
    read(0);
    for (std::thread& helper : helpers) helper.join();
    return progress.outcome();
}

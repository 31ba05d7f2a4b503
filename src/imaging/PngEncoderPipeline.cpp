#include "imaging/PngEncoderPipeline.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace {

// Rows submitted but not yet written. The caller hands rows over in bands of a few
// MiB; this is enough for the workers to go on with one band while the caller
// prepares the next, and it bounds the memory the pipeline holds.
constexpr std::size_t inFlightBytes = std::size_t{8} << 20;

}  // namespace

PngEncoderPipeline::PngEncoderPipeline(std::size_t rowBytes, std::size_t segmentRows, int threads)
    : m_rowBytes(rowBytes),
      m_segmentRows(segmentRows),
      m_capacity(std::max(static_cast<std::size_t>(std::max(threads, 1)) * 2 + 1,
                          inFlightBytes / std::max<std::size_t>(rowBytes * segmentRows, 1))) {
    m_current = newJob();
    if (threads >= 2) {
        try {
            for (int i = 0; i < threads; ++i) m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: whatever started works on, or the calling thread does.
        }
    }
    if (m_workers.empty()) m_inlineEncoder = std::make_unique<PngEncoderSegment>(rowBytes);
}

PngEncoderPipeline::~PngEncoderPipeline() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workToDo.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

std::unique_ptr<PngEncoderPipeline::Job> PngEncoderPipeline::newJob() {
    std::unique_ptr<Job> job;
    if (!m_spare.empty()) {
        job = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        job = std::make_unique<Job>();
        job->rows.resize(m_rowBytes * m_segmentRows);
    }
    job->rowCount = 0;
    job->above.clear();
    job->last = job->done = job->failed = false;
    job->error.clear();
    return job;
}

void PngEncoderPipeline::submit(bool last) {
    std::unique_ptr<Job> next = last ? nullptr : newJob();
    Job& job = *m_current;
    job.last = last;
    if (next) {
        // The next segment filters its first row against this one's last.
        next->above.assign(
            job.rows.begin() + static_cast<std::ptrdiff_t>((job.rowCount - 1) * m_rowBytes),
            job.rows.begin() + static_cast<std::ptrdiff_t>(job.rowCount * m_rowBytes));
    }
    if (m_inlineEncoder) {
        encode(*m_inlineEncoder, job);
        job.done = true;
        std::lock_guard lock(m_mutex);
        m_inFlight.push_back(std::move(m_current));
    } else {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(&job);
        m_inFlight.push_back(std::move(m_current));
    }
    m_workToDo.notify_one();
    m_current = std::move(next);
}

bool PngEncoderPipeline::full() const {
    std::lock_guard lock(m_mutex);
    return m_inFlight.size() >= m_capacity;
}

PngEncoderPipeline::Job* PngEncoderPipeline::takeFinished(bool wait) {
    std::unique_lock lock(m_mutex);
    if (m_taken) m_spare.push_back(std::move(m_taken));
    if (m_inFlight.empty()) return nullptr;
    if (!m_inFlight.front()->done) {
        if (!wait) return nullptr;
        m_workDone.wait(lock, [this] { return m_inFlight.front()->done; });
    }
    m_taken = std::move(m_inFlight.front());
    m_inFlight.pop_front();
    return m_taken.get();
}

void PngEncoderPipeline::encode(PngEncoderSegment& encoder, Job& job) {
    try {
        if (!encoder.encode(job.rows.data(), job.rowCount,
                            job.above.empty() ? nullptr : job.above.data(), job.last, job.piece)) {
            job.failed = true;
            job.error = "the compressor failed";
        }
    } catch (const std::bad_alloc&) {
        job.failed = true;
        job.error = "not enough memory to compress the picture";
    }
}

void PngEncoderPipeline::work() {
    std::unique_ptr<PngEncoderSegment> encoder;
    std::string startError;
    try {
        encoder = std::make_unique<PngEncoderSegment>(m_rowBytes);
    } catch (const std::bad_alloc&) {
        startError = "not enough memory to compress the picture";
    }
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_workToDo.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return;
            job = m_queue.front();
            m_queue.pop_front();
        }
        if (encoder) {
            encode(*encoder, *job);
        } else {
            job->failed = true;
            job->error = startError;
        }
        {
            std::lock_guard lock(m_mutex);
            job->done = true;
        }
        m_workDone.notify_all();
    }
}

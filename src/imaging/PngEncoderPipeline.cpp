#include "imaging/PngEncoderPipeline.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {

// Rows held at once: being filled, waiting for a worker or being encoded. Callers
// hand rows over in bands of up to a few MiB; this is enough for the workers to go on
// with one band while the next is prepared.
constexpr std::size_t rowBytesHeld = std::size_t{8} << 20;
// With the strongest compressor the encoders are many times slower than the callers,
// and a few segments each are as good as many: their 9 MB of working memory each is
// made up for here.
constexpr std::size_t rowBytesHeldStrongest = std::size_t{1} << 20;
constexpr int strongestLevel = 10;
// Compressed pieces waiting for those before them: a screenshot of a few megapixels
// compresses to about 1 MiB, so a reader can be a few such pictures ahead of another.
// More room does not make photos (which compress less) join faster, only take more
// memory: the encoders are busy all the same.
constexpr std::size_t waitingBytesHeld = std::size_t{4} << 20;

}  // namespace

PngEncoderPipeline::PngEncoderPipeline(std::size_t rowBytes, std::size_t segmentRows, int threads,
                                       int strongLevel, PieceWriter writer)
    : m_rowBytes(rowBytes),
      m_segmentRows(segmentRows),
      m_strongLevel(strongLevel),
      // Each segment also keeps a copy of the row above it: with rows so long that a
      // segment is one row, that doubles what a segment holds.
      m_rowCapacity(
          std::max(static_cast<std::size_t>(std::max(threads, 1)) * 2 + 1,
                   (strongLevel >= strongestLevel ? rowBytesHeldStrongest : rowBytesHeld) /
                       std::max<std::size_t>(rowBytes * (segmentRows + 1), 1))),
      m_writer(std::move(writer)) {
    m_spareRows.reserve(m_rowCapacity);  // never grows while a worker gives rows back
    if (threads >= 2) {
        try {
            for (int i = 0; i < threads; ++i) m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: whatever started works on, or callers do.
        }
    }
    if (m_workers.empty())
        m_inlineEncoder = std::make_unique<PngEncoderSegment>(rowBytes, strongLevel);
}

PngEncoderPipeline::~PngEncoderPipeline() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workToDo.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

PngEncoderPipeline::Job* PngEncoderPipeline::acquire(std::uint64_t order) {
    std::unique_lock lock(m_mutex);
    const auto comesFirst = [&] {
        return std::all_of(m_slots.begin(), m_slots.end(), [order](const auto& slot) {
            return slot->state != State::Done || order < slot->job.order;
        });
    };
    m_changed.wait(lock, [&] {
        return !m_status.ok() ||
               (m_rowsInUse < m_rowCapacity && (m_waitingBytes < waitingBytesHeld || comesFirst()));
    });
    if (!m_status.ok()) return nullptr;
    auto spare = std::find_if(m_slots.begin(), m_slots.end(),
                              [](const auto& slot) { return slot->state == State::Spare; });
    if (spare == m_slots.end()) {
        m_slots.push_back(std::make_unique<Slot>());
        spare = m_slots.end() - 1;
    }
    Job& job = (*spare)->job;
    if (!m_spareRows.empty()) {
        job.rows = std::move(m_spareRows.back());
        m_spareRows.pop_back();
    } else {
        job.rows.resize(m_rowBytes * m_segmentRows);
    }
    (*spare)->state = State::Filling;
    ++m_rowsInUse;
    job.order = order;
    job.rowCount = 0;
    job.aboveKind = PngEncoderSegment::Above::None;
    job.above.clear();
    job.last = job.failed = false;
    job.error.clear();
    return &job;
}

PngEncoderPipeline::Slot* PngEncoderPipeline::slotOf(Job& job) {
    for (const auto& slot : m_slots)
        if (&slot->job == &job) return slot.get();
    return nullptr;
}

void PngEncoderPipeline::submit(Job& job) {
    if (m_inlineEncoder) {
        {
            std::lock_guard encoding(m_inlineMutex);
            encode(*m_inlineEncoder, job);
        }
        std::unique_lock lock(m_mutex);
        encoded(*slotOf(job), lock);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        slotOf(job)->state = State::Queued;
    }
    m_workToDo.notify_one();
}

Status PngEncoderPipeline::waitWritten(std::uint64_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_status.ok() || m_nextToWrite >= count; });
    return m_status;
}

void PngEncoderPipeline::stop(const Status& reason) {
    {
        std::lock_guard lock(m_mutex);
        if (m_status.ok()) m_status = reason;
    }
    m_changed.notify_all();
}

Status PngEncoderPipeline::status() const {
    std::lock_guard lock(m_mutex);
    return m_status;
}

void PngEncoderPipeline::encode(PngEncoderSegment& encoder, Job& job) {
    try {
        if (!encoder.encode(job.rows.data(), job.rowCount, job.aboveKind,
                            job.above.empty() ? nullptr : job.above.data(), job.last, job.piece)) {
            job.failed = true;
            job.errorKind = StatusKind::Internal;
            job.error = "the compressor failed";
        }
    } catch (const std::bad_alloc&) {
        job.failed = true;
        job.errorKind = StatusKind::OutOfMemory;
        job.error = "not enough memory to compress the picture";
    }
}

void PngEncoderPipeline::writeReady(std::unique_lock<std::mutex>& lock) {
    if (m_writing) return;  // that thread also writes what this one finished
    m_writing = true;
    while (m_status.ok()) {
        auto next = std::find_if(m_slots.begin(), m_slots.end(), [this](const auto& slot) {
            return slot->state == State::Done && slot->job.order == m_nextToWrite;
        });
        if (next == m_slots.end()) break;
        Slot& slot = **next;
        lock.unlock();
        Status written = m_writer(slot.job);
        lock.lock();
        if (!written) {
            if (m_status.ok()) m_status = std::move(written);
            break;
        }
        ++m_nextToWrite;
        slot.state = State::Spare;
        m_waitingBytes -= slot.job.piece.deflate.capacity();
        // A spare slot keeps no compressed bytes: with rows that compress little, the
        // slots' old pieces would otherwise hold about as much as the rows in flight.
        std::vector<std::uint8_t>().swap(slot.job.piece.deflate);
    }
    m_writing = false;
    m_changed.notify_all();
}

void PngEncoderPipeline::work() {
    std::unique_ptr<PngEncoderSegment> encoder;
    std::string startError;
    try {
        encoder = std::make_unique<PngEncoderSegment>(m_rowBytes, m_strongLevel);
    } catch (const std::bad_alloc&) {
        startError = "not enough memory to compress the picture";
    }
    const auto queued = [](const auto& slot) { return slot->state == State::Queued; };
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workToDo.wait(lock, [&] {
            return m_stopping || std::any_of(m_slots.begin(), m_slots.end(), queued);
        });
        if (m_stopping) return;
        // The earliest segment first: it is the one the file waits for.
        Slot* slot = nullptr;
        for (const auto& candidate : m_slots)
            if (candidate->state == State::Queued &&
                (!slot || candidate->job.order < slot->job.order))
                slot = candidate.get();
        slot->state = State::Encoding;
        lock.unlock();
        if (encoder) {
            encode(*encoder, slot->job);
        } else {
            slot->job.failed = true;
            slot->job.errorKind = StatusKind::OutOfMemory;  // the encoder's memory
            slot->job.error = startError;
        }
        lock.lock();
        encoded(*slot, lock);
    }
}

void PngEncoderPipeline::encoded(Slot& slot, std::unique_lock<std::mutex>& lock) {
    slot.state = State::Done;
    m_spareRows.push_back(std::move(slot.job.rows));
    --m_rowsInUse;
    m_waitingBytes += slot.job.piece.deflate.capacity();
    writeReady(lock);
    m_changed.notify_all();  // room for rows
}

#pragma once

#include "imaging/PngEncoderSegment.h"
#include "imaging/Status.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Encodes a PNG's rows in segments on worker threads and writes the pieces in order.
// Segments are numbered from 0 in the order they appear in the file. Any number of
// threads may fill segments at once, each its own, in any order: a piece that is done
// before the ones ahead of it waits for them, holding only its compressed bytes.
// Whichever thread finishes the piece that is next in the file writes it, and the
// pieces after it that are done. Both the rows being filled or encoded and the pieces
// waiting are bounded, so memory stays bounded whatever the picture's size. With
// fewer than two threads every segment is encoded on the thread that submits it, to
// the same bytes.
class PngEncoderPipeline {
public:
    struct Job {
        std::uint64_t order = 0;         // the segment's place in the file
        std::vector<std::uint8_t> rows;  // segmentRows rows of unfiltered pixels
        std::size_t rowCount = 0;        // how many are filled
        PngEncoderSegment::Above aboveKind = PngEncoderSegment::Above::None;
        std::vector<std::uint8_t> above;  // the row before them, for Above::Given
        bool last = false;                // the segment ends the picture
        bool failed = false;              // the reason is in `error`, its kind in `errorKind`
        std::string error;
        StatusKind errorKind = StatusKind::None;
        PngEncoderSegment::Piece piece;
    };
    // Writes one finished piece to the file; called for the pieces in order, never for
    // two at once. A failure stops the pipeline.
    using PieceWriter = std::function<Status(const Job&)>;

    // `strongLevel`: see PngEncoderSegment. May throw std::bad_alloc.
    PngEncoderPipeline(std::size_t rowBytes, std::size_t segmentRows, int threads, int strongLevel,
                       PieceWriter writer);
    ~PngEncoderPipeline();
    PngEncoderPipeline(const PngEncoderPipeline&) = delete;
    PngEncoderPipeline& operator=(const PngEncoderPipeline&) = delete;

    std::size_t segmentRows() const { return m_segmentRows; }

    // An empty job for segment `order`. Waits while the pipeline has as many rows as
    // it may, and while the pieces waiting to be written take all the room they may,
    // unless this segment comes before all of them (they wait for it, so waiting could
    // never end). nullptr once the pipeline has stopped (see status()). May throw
    // std::bad_alloc.
    Job* acquire(std::uint64_t order);
    // Hands a filled job over to be encoded and written.
    void submit(Job& job);
    // Waits until segments 0 .. count - 1 are written, or the pipeline stopped.
    Status waitWritten(std::uint64_t count);
    // Stops the pipeline: nothing more is written, threads waiting in acquire() are
    // let go. The first failure stays.
    void stop(const Status& reason);
    Status status() const;

private:
    enum class State { Spare, Filling, Queued, Encoding, Done };
    struct Slot {
        Job job;
        State state = State::Spare;
    };

    void work();
    void encode(PngEncoderSegment& encoder, Job& job);
    // After a segment is done: writes what is next in the file, unless another thread
    // is at it already.
    void writeReady(std::unique_lock<std::mutex>& lock);
    // A job is encoded: its rows go back, its piece waits to be written.
    void encoded(Slot& slot, std::unique_lock<std::mutex>& lock);
    Slot* slotOf(Job& job);

    std::size_t m_rowBytes;
    std::size_t m_segmentRows;
    int m_strongLevel;
    std::size_t m_rowCapacity;  // segments of rows at once
    PieceWriter m_writer;

    mutable std::mutex m_mutex;
    std::condition_variable m_workToDo;  // for the workers
    std::condition_variable m_changed;   // a segment written, or the pipeline stopped
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<std::vector<std::uint8_t>> m_spareRows;
    std::size_t m_rowsInUse = 0;     // jobs filling, queued or being encoded
    std::size_t m_waitingBytes = 0;  // of pieces done and not written yet
    std::uint64_t m_nextToWrite = 0;
    bool m_writing = false;
    bool m_stopping = false;  // the pipeline is being destroyed
    Status m_status = Status::success();

    std::mutex m_inlineMutex;  // one segment at a time on callers' threads
    std::unique_ptr<PngEncoderSegment> m_inlineEncoder;
    std::vector<std::thread> m_workers;
};

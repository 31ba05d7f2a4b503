#pragma once

#include "imaging/PngEncoderSegment.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Encodes a PNG's rows in segments on worker threads and hands the pieces back in
// order. The calling thread fills one segment at a time with rows, submits it, and
// takes finished pieces as they come; at most a few segments are in flight, so the
// memory used stays bounded whatever the picture's size. With fewer than two threads
// every segment is encoded at once on the calling thread, to the same bytes.
class PngEncoderPipeline {
public:
    struct Job {
        std::vector<std::uint8_t> rows;   // segmentRows rows of unfiltered pixels
        std::size_t rowCount = 0;         // how many are filled
        std::vector<std::uint8_t> above;  // the row before them; empty for the first
        bool last = false;
        bool done = false;
        bool failed = false;  // the reason is in `error`
        std::string error;
        PngEncoderSegment::Piece piece;
    };

    // May throw std::bad_alloc.
    PngEncoderPipeline(std::size_t rowBytes, std::size_t segmentRows, int threads);
    ~PngEncoderPipeline();
    PngEncoderPipeline(const PngEncoderPipeline&) = delete;
    PngEncoderPipeline& operator=(const PngEncoderPipeline&) = delete;

    std::size_t segmentRows() const { return m_segmentRows; }
    // The segment being filled; none after the last was submitted.
    Job& current() { return *m_current; }
    // Hands the current segment over and, unless it is the last, starts a new one
    // after it. May throw std::bad_alloc.
    void submit(bool last);
    // True while as many segments are in flight as the pipeline holds.
    bool full() const;
    // The oldest submitted segment once it is done (waiting for it if `wait`), or
    // nullptr. Valid until the next call.
    Job* takeFinished(bool wait);

private:
    void work();
    void encode(PngEncoderSegment& encoder, Job& job);
    std::unique_ptr<Job> newJob();

    std::size_t m_rowBytes;
    std::size_t m_segmentRows;
    std::size_t m_capacity;
    std::unique_ptr<Job> m_current;
    std::unique_ptr<Job> m_taken;                 // handed out by takeFinished()
    std::deque<std::unique_ptr<Job>> m_inFlight;  // in submission order
    std::vector<std::unique_ptr<Job>> m_spare;
    std::unique_ptr<PngEncoderSegment> m_inlineEncoder;

    mutable std::mutex m_mutex;
    std::condition_variable m_workToDo;
    std::condition_variable m_workDone;
    std::deque<Job*> m_queue;  // submitted, not yet picked up by a worker
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

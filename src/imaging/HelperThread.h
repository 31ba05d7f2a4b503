#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A second thread that runs one task at a time for its owner, started once and kept
// for many tasks (a side-by-side join hands it half of every band). When no thread
// can be had, tasks run on the owner's thread, to the same effect.
class HelperThread {
public:
    HelperThread();
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Starts `task`; the previous one must have been waited for.
    void run(std::function<void()> task);
    // Until the task given last has finished.
    void wait();

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_task;
    bool m_busy = false;
    bool m_ending = false;
    std::thread m_thread;
};

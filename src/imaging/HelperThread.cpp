/*
 * Runs the owner's tasks one at a time on one long-lived thread: run() stores a task and sets
 * m_busy under the mutex, loop() takes it and clears m_busy when done, and wait() blocks until
 * then; one condition variable signals every change.
 */
#include "imaging/HelperThread.h"

#include <system_error>

HelperThread::HelperThread() {
    try {
        m_thread = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
        // No thread to be had: run() does the work itself.
    }
}

HelperThread::~HelperThread() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void HelperThread::run(std::function<void()> task) {
    // Without a thread the task finishes here, and since m_busy is never set, wait() returns at
    // once.
    if (!m_thread.joinable()) {
        task();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_task = std::move(task);
        m_busy = true;
    }
    m_changed.notify_all();
}

void HelperThread::wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
}

void HelperThread::loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || m_busy; });
        if (m_busy) {
            std::function<void()> task = std::move(m_task);
            lock.unlock();
            task();
            lock.lock();
            m_busy = false;
            m_changed.notify_all();
            continue;
        }
        return;  // ending, nothing left to run
    }
}

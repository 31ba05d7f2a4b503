#pragma once

#include <mutex>
#include <set>
#include <string>

// The files this process is writing under temporary names (see AtomicFile), so that
// they can be removed when the process is asked to stop before finishing them. A
// file is created, renamed or removed together with its entry, under the registry's
// lock, so removeAllAndHold() neither misses one nor removes a finished file.
class PartialFiles {
public:
    // The process's one registry. It is never destroyed: a stop may come at any time,
    // also while the process ends.
    static PartialFiles& instance();

    // Held while a partial file is created, renamed or removed and its entry changed.
    std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }
    // With lock() held.
    void add(const std::string& path) { m_paths.insert(path); }
    void forget(const std::string& path) { m_paths.erase(path); }

    // Removes every partial file and keeps the lock for good, so that no file is
    // created or put in place afterwards: for a process that is about to end.
    void removeAllAndHold();

private:
    PartialFiles() = default;

    std::mutex m_mutex;
    std::set<std::string> m_paths;
};

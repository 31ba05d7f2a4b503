#pragma once

#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file written under a temporary name in the target's folder and renamed over the
// target only by commit(), so the target is either left as it was or replaced by a
// complete new file. Dropping the object (or any failure) removes the temporary file.
// Writes are buffered; failures name the target and the reason. A target that exists
// and is a folder, a FIFO, a device or a socket is refused.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    Status open(const std::string& path);
    Status write(const void* data, std::size_t size);
    // Flushes, syncs to disk, closes and renames the temporary file over the target,
    // then syncs the folder.
    Status commit();
    // Removes the temporary file, if any; the target is not touched.
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }
    // "cannot write '<path>': <reason>"
    Status failure(StatusKind kind, const std::string& reason) const;

private:
    // Refuses a target that exists and is neither a regular file nor a symbolic link.
    Status checkTarget() const;
    Status flushBuffer();
    Status failWithErrno(int error);
    void syncFolder() const;

    std::string m_path;
    std::string m_tempPath;
    int m_fd = -1;
    std::vector<std::uint8_t> m_buffer;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The readers take paths, so each input is written to one scratch file of this
// process (in shared memory, else in TMPDIR; named by the process id so parallel
// fuzzers never share it), which is removed when the process ends.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& suffix);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the file's content; a file that cannot be written stops the run.
    void write(const std::uint8_t* data, std::size_t size);
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

#include "ScratchFile.h"

#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// Shared memory where there is some: rewriting a file on a disk file system can wait
// for the disk on every input, which slows the fuzzer tenfold.
std::string scratchFolder() {
    if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

ScratchFile::ScratchFile(const std::string& suffix)
    : m_path(scratchFolder() + "/ovinta-fuzz-" + std::to_string(getpid()) + suffix) {}

ScratchFile::~ScratchFile() { std::remove(m_path.c_str()); }

void ScratchFile::write(const std::uint8_t* data, std::size_t size) {
    struct Closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    std::unique_ptr<std::FILE, Closer> out(std::fopen(m_path.c_str(), "wb"));
    fuzzExpect(out != nullptr, "cannot write the scratch file " + m_path);
    fuzzExpect(std::fwrite(data, 1, size, out.get()) == size,
               "cannot write the scratch file " + m_path);
}

#pragma once

#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One picture file opened for reading. Every failure it reports names the file:
// "cannot read picture '<path>': <reason>".
//
// However many InputFiles are open, only a bounded number hold a file descriptor at
// once (see OpenFileBudget): a join may have thousands of pictures open side by side.
// A file whose descriptor was taken back for another reopens by itself on its next
// read, and is refused if the path no longer leads to the same file.
class InputFile {
public:
    InputFile();
    ~InputFile();
    InputFile(InputFile&&) noexcept;
    InputFile& operator=(InputFile&&) noexcept;

    Status open(const std::string& path);

    const std::string& path() const;
    std::uint64_t size() const;
    // A stdio stream over the file, for decoders that read through stdio themselves.
    // It reads through the same descriptor-budgeted file. nullptr when the file is not
    // open or no stream could be made.
    std::FILE* stream();
    // Why the stream last failed to read (the file replaced, an error of the disk), or
    // success when it never failed: stdio itself keeps only that a read failed.
    Status streamFailure() const;

    // Exactly `length` bytes from `offset`; fewer is "the file is truncated" (Truncated).
    Status readAt(std::uint64_t offset, void* buffer, std::size_t length);
    // Up to `length` bytes from `offset`; `got` tells how many there were.
    Status readSome(std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got);
    // The whole file, refused when it is larger than `limit` bytes.
    Status readAll(std::vector<std::uint8_t>& bytes, std::uint64_t limit);
    // Refuses a file larger than `limit` bytes, more than a picture may take.
    Status checkFileSize(std::uint64_t limit) const;

    Status failure(StatusKind kind, const std::string& reason) const;
    // Gives the descriptor and the stream back; reading is over.
    void close();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// "cannot read picture '<path>': <reason>"
Status pictureReadFailure(const std::string& path, StatusKind kind, const std::string& reason);

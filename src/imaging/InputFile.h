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
class InputFile {
public:
    Status open(const std::string& path);

    const std::string& path() const { return m_path; }
    std::uint64_t size() const { return m_size; }
    // The open stream, for decoders that read through stdio themselves.
    std::FILE* stream() const { return m_stream.get(); }

    // Exactly `length` bytes from `offset`; fewer is "the file is truncated".
    Status readAt(std::uint64_t offset, void* buffer, std::size_t length);
    // Up to `length` bytes from `offset`; `got` tells how many there were.
    Status readSome(std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got);
    // The whole file, refused when it is larger than `limit` bytes.
    Status readAll(std::vector<std::uint8_t>& bytes, std::uint64_t limit);
    // Refuses a file larger than `limit` bytes, more than a picture may take.
    Status checkFileSize(std::uint64_t limit) const;

    Status failure(const std::string& reason) const;
    void close() { m_stream.reset(); }

private:
    struct Closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    std::string m_path;
    std::uint64_t m_size = 0;
    std::unique_ptr<std::FILE, Closer> m_stream;
};

// "cannot read picture '<path>': <reason>"
Status pictureReadFailure(const std::string& path, const std::string& reason);

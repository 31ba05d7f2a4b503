#include "imaging/InputFile.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <sys/stat.h>

Status pictureReadFailure(const std::string& path, const std::string& reason) {
    return Status::failure("cannot read picture '" + path + "': " + reason);
}

Status InputFile::failure(const std::string& reason) const {
    return pictureReadFailure(m_path, reason);
}

Status InputFile::open(const std::string& path) {
    m_path = path;
    m_stream.reset(std::fopen(path.c_str(), "rb"));
    if (!m_stream) return failure(std::strerror(errno));
    struct stat info {};
    if (fstat(fileno(m_stream.get()), &info) != 0) return failure(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return failure("it is a folder");
    if (!S_ISREG(info.st_mode)) return failure("it is not a regular file");
    m_size = static_cast<std::uint64_t>(info.st_size);
    return Status::success();
}

Status InputFile::readSome(std::uint64_t offset, void* buffer, std::size_t length,
                           std::size_t& got) {
    got = 0;
    if (!m_stream) return failure("the file is not open");
    if (fseeko(m_stream.get(), static_cast<off_t>(offset), SEEK_SET) != 0)
        return failure(std::strerror(errno));
    got = std::fread(buffer, 1, length, m_stream.get());
    if (got < length && std::ferror(m_stream.get())) {
        const int error = errno;
        std::clearerr(m_stream.get());
        return failure(error != 0 ? std::strerror(error) : "read error");
    }
    std::clearerr(m_stream.get());
    return Status::success();
}

Status InputFile::readAt(std::uint64_t offset, void* buffer, std::size_t length) {
    std::size_t got = 0;
    if (Status s = readSome(offset, buffer, length, got); !s) return s;
    if (got < length) return failure("the file is truncated");
    return Status::success();
}

Status InputFile::checkFileSize(std::uint64_t limit) const {
    if (m_size > limit)
        return failure("the file is larger than " + std::to_string(limit >> 20) +
                       " MiB, more than a picture may take");
    return Status::success();
}

Status InputFile::readAll(std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    if (Status s = checkFileSize(limit); !s) return s;
    try {
        bytes.resize(static_cast<std::size_t>(m_size));
    } catch (const std::bad_alloc&) {
        return failure("not enough memory to read the file");
    }
    return readAt(0, bytes.data(), bytes.size());
}

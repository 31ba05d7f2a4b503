#include "imaging/InputFile.h"

#include "imaging/FileKind.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Status pictureReadFailure(const std::string& path, const std::string& reason) {
    return Status::failure("cannot read picture '" + path + "': " + reason);
}

Status InputFile::failure(const std::string& reason) const {
    return pictureReadFailure(m_path, reason);
}

// The file is opened without waiting (a FIFO would wait for a writer, a device for
// its hardware), looked at through the open descriptor, so that what is checked is
// what is read, and refused unless it is a regular file.
Status InputFile::open(const std::string& path) {
    m_path = path;
    m_stream.reset();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure(std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure(notRegularFileReason(info.st_mode));
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int error = errno;
        ::close(fd);
        return failure(std::strerror(error));
    }
    m_stream.reset(fdopen(fd, "rb"));
    if (!m_stream) {
        const int error = errno;
        ::close(fd);
        return failure(std::strerror(error));
    }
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

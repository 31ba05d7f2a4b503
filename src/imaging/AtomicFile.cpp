#include "imaging/AtomicFile.h"

#include "imaging/FileKind.h"
#include "imaging/PartialFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

namespace {

constexpr std::size_t bufferCapacity = 1 << 18;

std::string randomSuffix() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);
    std::string suffix(6, 'x');
    for (char& c : suffix) c = alphabet[pick(generator)];
    return suffix;
}

// The part of the target's name that the hidden name carries. The hidden name adds a
// dot before it and a dot and six characters after it, so a name near the longest the
// folder takes is cut short there (between two UTF-8 characters): every name the
// folder takes can be written.
std::string hiddenStem(const std::string& folder, const std::string& name) {
    long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    const auto most = static_cast<std::size_t>(longest);
    const std::size_t room = most > 8 ? most - 8 : 0;
    if (name.size() <= room) return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
    return name.substr(0, cut);
}

}  // namespace

// The name is replaced, never written through: a symbolic link is replaced by the new
// file and its target left alone. A FIFO, a device or a folder under the name is not a
// picture file to replace (a device node replaced by a picture would be lost), so it is
// refused.
Status AtomicFile::checkTarget() const {
    struct stat info {};
    // Nothing there (or nothing to be seen): creating the file tells what is wrong.
    if (lstat(m_path.c_str(), &info) != 0) return Status::success();
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return Status::success();
    return failure(StatusKind::InputOutput, notRegularFileReason(info.st_mode));
}

AtomicFile::~AtomicFile() { discard(); }

Status AtomicFile::failure(StatusKind kind, const std::string& reason) const {
    return Status::failure(kind, "cannot write '" + m_path + "': " + reason);
}

Status AtomicFile::failWithErrno(int error) {
    discard();
    return failure(StatusKind::InputOutput, std::strerror(error));
}

Status AtomicFile::open(const std::string& path) {
    discard();
    m_path = path;
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return failure(StatusKind::InputOutput, "the name is not a file name");
    if (Status s = checkTarget(); !s) return s;
    // Created like any new file (0666 less the umask), but never over an existing one.
    // Recorded as it is created, so that a stop removes it (see StopSignals.h).
    PartialFiles& partial = PartialFiles::instance();
    const std::string stem = hiddenStem(folder, name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_tempPath = folder + "." + stem + "." + randomSuffix();
        const auto held = partial.lock();
        m_fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            partial.add(m_tempPath);
            m_buffer.reserve(bufferCapacity);
            return Status::success();
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    m_tempPath.clear();
    return failure(StatusKind::InputOutput, std::strerror(error));
}

Status AtomicFile::write(const void* data, std::size_t size) {
    if (m_fd < 0) return failure(StatusKind::Internal, "the file is not open");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (m_buffer.size() + size <= bufferCapacity) {
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        return Status::success();
    }
    if (Status flushed = flushBuffer(); !flushed) return flushed;
    if (size < bufferCapacity) {
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        return Status::success();
    }
    while (size > 0) {
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return failWithErrno(errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return Status::success();
}

Status AtomicFile::flushBuffer() {
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t written = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return failWithErrno(errno);
        }
        done += static_cast<std::size_t>(written);
    }
    m_buffer.clear();
    return Status::success();
}

Status AtomicFile::commit() {
    if (m_fd < 0) return failure(StatusKind::Internal, "the file is not open");
    if (Status flushed = flushBuffer(); !flushed) return flushed;
    // The data reaches the disk before the file takes the target's name, so a power cut
    // leaves the old file or the complete new one, never an empty or partial file under
    // the name. A file system that cannot sync (EINVAL, ENOTSUP) is written as it is.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != ENOTSUP) return failWithErrno(errno);
    // close() can report a delayed write error (network and quota-limited folders).
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) return failWithErrno(errno);
    // Again: something may have taken the name while the file was written.
    if (Status s = checkTarget(); !s) {
        discard();
        return s;
    }
    {
        PartialFiles& partial = PartialFiles::instance();
        const auto held = partial.lock();
        if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
            const int error = errno;
            ::unlink(m_tempPath.c_str());
            partial.forget(m_tempPath);
            m_tempPath.clear();
            return failure(StatusKind::InputOutput, std::strerror(error));
        }
        partial.forget(m_tempPath);
    }
    m_tempPath.clear();
    syncFolder();
    return Status::success();
}

// Makes the rename itself durable. The file is complete and in place by now, so a
// folder that cannot be synced does not turn the write into a failure.
void AtomicFile::syncFolder() const {
    const std::size_t slash = m_path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : m_path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void AtomicFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        PartialFiles& partial = PartialFiles::instance();
        const auto held = partial.lock();
        ::unlink(m_tempPath.c_str());
        partial.forget(m_tempPath);
        m_tempPath.clear();
    }
    m_buffer.clear();
}

#include "imaging/InputFile.h"

#include "imaging/FileKind.h"
#include "imaging/OpenFileBudget.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

Status pictureReadFailure(const std::string& path, StatusKind kind, const std::string& reason) {
    return Status::failure(kind, "cannot read picture '" + path + "': " + reason);
}

struct InputFile::State {
    std::string path;
    std::uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::mutex mutex;                       // held while the descriptor is used or changed
    int descriptor = -1;                    // -1 while the budget has it back
    std::atomic<std::uint64_t> lastUse{0};  // read by other threads choosing whom to close
    std::uint64_t streamAt = 0;             // where the stdio stream reads next
    std::FILE* stream = nullptr;
    std::optional<Status> streamFailure;  // why the stdio stream last failed to read
    bool closed = false;                  // reading is over: the descriptor is not opened again

    Status failure(StatusKind kind, const std::string& reason) const {
        return pictureReadFailure(path, kind, reason);
    }
};

namespace {

// The files that hold a descriptor, and when each was last used.
class Descriptors {
public:
    static Descriptors& instance() {
        static Descriptors descriptors;
        return descriptors;
    }

    // Opens `file`'s descriptor again (its mutex held), first taking one back from
    // the file used longest ago when the budget is spent.
    Status reopen(InputFile::State& file) {
        std::lock_guard lock(m_mutex);
        for (int attempt = 0;; ++attempt) {
            if (m_open.size() >= openFileBudget() && !takeOneBack(file)) break;
            // Without waiting: whatever the path leads to now may be a FIFO or a device.
            const int fd = ::open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) {
                struct stat info {};
                if (fstat(fd, &info) != 0 || info.st_dev != file.device ||
                    info.st_ino != file.inode) {
                    ::close(fd);
                    return file.failure(StatusKind::InputOutput,
                                        "the file was replaced while it was being read");
                }
                file.descriptor = fd;
                m_open.push_back(&file);
                return Status::success();
            }
            // Other descriptors of the process fill its limit: make room and try again.
            if ((errno != EMFILE && errno != ENFILE) || attempt >= 8 || !takeOneBack(file))
                return file.failure(StatusKind::InputOutput, std::strerror(errno));
        }
        return file.failure(StatusKind::InputOutput, "too many files are open");
    }

    // Counts a descriptor `open` made as one of the budget's.
    void adopt(InputFile::State& file) {
        std::lock_guard lock(m_mutex);
        if (m_open.size() >= openFileBudget()) takeOneBack(file);
        m_open.push_back(&file);
    }

    // `file` (its mutex held, or used by no other thread) gives its descriptor back.
    void release(InputFile::State& file) {
        std::lock_guard lock(m_mutex);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), &file), m_open.end());
        if (file.descriptor >= 0) ::close(file.descriptor);
        file.descriptor = -1;
    }

    std::uint64_t tick() { return ++m_clock; }

private:
    // Closes the descriptor of the file used longest ago that no thread is reading.
    bool takeOneBack(const InputFile::State& keep) {
        // When each was last used, taken once: other threads go on reading meanwhile.
        std::vector<std::pair<std::uint64_t, InputFile::State*>> byAge;
        byAge.reserve(m_open.size());
        for (InputFile::State* file : m_open)
            byAge.emplace_back(file->lastUse.load(std::memory_order_relaxed), file);
        std::sort(byAge.begin(), byAge.end());
        for (const auto& [lastUse, file] : byAge) {
            if (file == &keep || !file->mutex.try_lock()) continue;
            ::close(file->descriptor);
            file->descriptor = -1;
            file->mutex.unlock();
            m_open.erase(std::find(m_open.begin(), m_open.end(), file));
            return true;
        }
        return false;
    }

    std::mutex m_mutex;
    std::vector<InputFile::State*> m_open;
    std::atomic<std::uint64_t> m_clock{0};
};

// pread() on the file's descriptor, reopened first if the budget took it back; `file`'s
// mutex is held.
Status readLocked(InputFile::State& file, std::uint64_t offset, void* buffer, std::size_t length,
                  std::size_t& got) {
    got = 0;
    if (file.closed) return file.failure(StatusKind::Internal, "the file is not open");
    if (file.descriptor < 0)
        if (Status s = Descriptors::instance().reopen(file); !s) return s;
    file.lastUse.store(Descriptors::instance().tick(), std::memory_order_relaxed);
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (got < length) {
        const ssize_t n =
            pread(file.descriptor, out + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return file.failure(StatusKind::InputOutput, std::strerror(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return Status::success();
}

// The stdio stream's functions: it reads the file at its own position.
ssize_t streamRead(void* cookie, char* buffer, std::size_t size) {
    auto& file = *static_cast<InputFile::State*>(cookie);
    std::lock_guard lock(file.mutex);
    std::size_t got = 0;
    if (Status s = readLocked(file, file.streamAt, buffer, size, got); !s) {
        file.streamFailure = std::move(s);  // stdio keeps only "an error happened"
        errno = EIO;
        return -1;
    }
    file.streamAt += got;
    return static_cast<ssize_t>(got);
}

int streamSeek(void* cookie, off64_t* offset, int whence) {
    auto& file = *static_cast<InputFile::State*>(cookie);
    std::lock_guard lock(file.mutex);
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<std::int64_t>(file.streamAt);
    else if (whence == SEEK_END)
        base = static_cast<std::int64_t>(file.size);
    else if (whence != SEEK_SET)
        return -1;
    const std::int64_t to = base + *offset;
    if (to < 0) {
        errno = EINVAL;
        return -1;
    }
    file.streamAt = static_cast<std::uint64_t>(to);
    *offset = to;
    return 0;
}

}  // namespace

std::size_t openFileBudget() {
    static const std::size_t budget = [] {
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
            return std::size_t{256};
        return std::clamp<std::size_t>(static_cast<std::size_t>(files.rlim_cur / 4), 4, 256);
    }();
    return budget;
}

InputFile::InputFile() = default;
InputFile::~InputFile() { close(); }
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        close();
        m_state = std::move(other.m_state);
    }
    return *this;
}

const std::string& InputFile::path() const {
    static const std::string none;
    return m_state ? m_state->path : none;
}

std::uint64_t InputFile::size() const { return m_state ? m_state->size : 0; }

Status InputFile::failure(StatusKind kind, const std::string& reason) const {
    return pictureReadFailure(path(), kind, reason);
}

void InputFile::close() {
    if (!m_state) return;
    m_state->closed = true;
    if (m_state->stream) {
        std::fclose(m_state->stream);
        m_state->stream = nullptr;
    }
    Descriptors::instance().release(*m_state);
}

Status InputFile::open(const std::string& path) {
    close();
    m_state = std::make_unique<State>();
    State& file = *m_state;
    file.path = path;
    // Opened without waiting (a FIFO would wait for a writer, a device for its
    // hardware) and looked at through the descriptor, so that what is checked is what
    // is read: anything but a regular file is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure(StatusKind::InputOutput, std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(StatusKind::InputOutput, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure(StatusKind::InputOutput, notRegularFileReason(info.st_mode));
    }
    file.descriptor = fd;
    Descriptors::instance().adopt(file);
    file.size = static_cast<std::uint64_t>(info.st_size);
    file.device = info.st_dev;
    file.inode = info.st_ino;
    return Status::success();
}

std::FILE* InputFile::stream() {
    if (!m_state || m_state->closed) return nullptr;
    if (!m_state->stream) {
        const cookie_io_functions_t functions{streamRead, nullptr, streamSeek, nullptr};
        m_state->streamAt = 0;
        m_state->stream = fopencookie(m_state.get(), "rb", functions);
    }
    return m_state->stream;
}

Status InputFile::streamFailure() const {
    if (!m_state) return Status::success();
    std::lock_guard lock(m_state->mutex);
    return m_state->streamFailure.value_or(Status::success());
}

Status InputFile::readSome(std::uint64_t offset, void* buffer, std::size_t length,
                           std::size_t& got) {
    got = 0;
    if (!m_state) return failure(StatusKind::Internal, "the file is not open");
    std::lock_guard lock(m_state->mutex);
    return readLocked(*m_state, offset, buffer, length, got);
}

Status InputFile::readAt(std::uint64_t offset, void* buffer, std::size_t length) {
    std::size_t got = 0;
    if (Status s = readSome(offset, buffer, length, got); !s) return s;
    if (got < length) return failure(StatusKind::Truncated, "the file is truncated");
    return Status::success();
}

Status InputFile::checkFileSize(std::uint64_t limit) const {
    if (size() > limit)
        return failure(StatusKind::TooLarge, "the file is larger than " +
                                                 std::to_string(limit >> 20) +
                                                 " MiB, more than a picture may take");
    return Status::success();
}

Status InputFile::readAll(std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    if (Status s = checkFileSize(limit); !s) return s;
    try {
        bytes.resize(static_cast<std::size_t>(size()));
    } catch (const std::bad_alloc&) {
        return failure(StatusKind::OutOfMemory, "not enough memory to read the file");
    }
    return readAt(0, bytes.data(), bytes.size());
}

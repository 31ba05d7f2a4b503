/*
 * Splits list text into path entries under byte, line and line-length limits, and reads a list
 * file through that splitter. ListFileSplitter keeps an unfinished line across add() calls, ends
 * it at each LF through endLine, and hands the entries over in finish(). After a refusal it clears
 * what it kept, and every later call fails. readListFile feeds the splitter from the file
 * descriptor in 64 KiB reads. listFileEntries runs one whole text through it with every limit set
 * to its maximum.
 */
#include "joiner/ListFile.h"

#include "imaging/FileKind.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    // Only whole mebibytes are shown in MiB: 268435456 gives "256 MiB", 1048577 gives "1048577
    // bytes".
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

void ListFileSplitter::endLine() {
    ++m_lines;
    // m_lines has already been counted, so 1 means the first line. A mark at the start of any
    // later line stays part of its path.
    if (m_lines == 1) {
        static const std::string kByteOrderMark = "\xef\xbb\xbf";
        if (m_line.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0)
            m_line.erase(0, kByteOrderMark.size());
    }
    // Leading white space is kept. A line of only white space, such as " \r", becomes empty and is
    // left out.
    const std::size_t kept = m_line.find_last_not_of(" \t\r\v\f");
    m_line.erase(kept == std::string::npos ? 0 : kept + 1);
    if (!m_line.empty()) m_entries.push_back(m_line);
    m_line.clear();
}

Status ListFileSplitter::add(const char* data, std::size_t size) {
    // Once refused, the splitter only reports that; the earlier reason is not repeated.
    if (m_failed) return Status::failure(StatusKind::Internal, "the list was refused");
    // Every refusal here is a limit the list goes beyond.
    const auto refuse = [this](const std::string& reason) {
        m_failed = true;
        m_entries.clear();
        m_line.clear();
        return Status::failure(StatusKind::TooLarge, reason);
    };
    // The check is written as a subtraction, so m_bytes + size cannot overflow and m_bytes never
    // passes maxBytes. With maxBytes 10, m_bytes 8 and size 3: 3 > 2, so the list is refused.
    if (size > m_limits.maxBytes - m_bytes)
        return refuse("it is larger than " + sizeText(m_limits.maxBytes));
    m_bytes += size;
    const char* end = data + size;
    while (data < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(data, '\n', end - data));
        const char* pieceEnd = lineEnd != nullptr ? lineEnd : end;
        const auto piece = static_cast<std::size_t>(pieceEnd - data);
        // m_line may already hold the start of this line from earlier pieces. The LF is not
        // counted, so a line of exactly maxLineBytes passes.
        if (piece > m_limits.maxLineBytes - m_line.size())
            return refuse("line " + std::to_string(m_lines + 1) + " is longer than " +
                          std::to_string(m_limits.maxLineBytes) + " bytes");
        m_line.append(data, piece);
        data = pieceEnd;
        // A piece with no LF stays in m_line until a later add or finish.
        if (lineEnd == nullptr) break;
        ++data;
        // Checked before the line is counted. With maxLines 2, the third LF is refused because
        // m_lines is already 2; blank lines count the same.
        if (m_lines == m_limits.maxLines)
            return refuse("it has more than " + std::to_string(m_limits.maxLines) + " lines");
        endLine();
    }
    return Status::success();
}

Status ListFileSplitter::finish(std::vector<std::string>& entries) {
    entries.clear();
    if (m_failed) return Status::failure(StatusKind::Internal, "the list was refused");
    if (!m_line.empty()) {
        // A last line without an LF counts as a line too, so maxLines ended lines followed by more
        // text are refused. A text ending in LF adds nothing here.
        if (m_lines == m_limits.maxLines) {
            m_failed = true;
            return Status::failure(
                StatusKind::TooLarge,
                "it has more than " + std::to_string(m_limits.maxLines) + " lines");
        }
        endLine();
    }
    entries = std::move(m_entries);
    // After the move, m_entries is set empty explicitly, so a second finish gives no entries.
    m_entries.clear();
    return Status::success();
}

Status readListFile(const std::string& path, std::vector<std::string>& entries,
                    const ListFileLimits& limits) {
    entries.clear();
    auto failure = [&path](StatusKind kind, const std::string& reason) {
        return Status::failure(kind, "cannot read list file '" + path + "': " + reason);
    };
    // A pipe is opened as any file: it waits for its writer, as a console tool should.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure(StatusKind::InputOutput, std::strerror(errno));
    struct stat info {};
    // errno is saved before close can change it. When fstat fails, info stays zeroed, so the
    // system's error text is reported rather than "it is a folder".
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        return failure(StatusKind::InputOutput,
                       S_ISDIR(info.st_mode) ? "it is a folder" : std::strerror(error));
    }
    ListFileSplitter splitter(limits);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return failure(StatusKind::InputOutput, std::strerror(error));
        }
        if (got == 0) break;
        if (Status s = splitter.add(buffer, static_cast<std::size_t>(got)); !s) {
            ::close(fd);
            // The splitter's reason gets the path prefix, e.g. "cannot read list file 'l.txt': it
            // has more than 1000000 lines".
            return failure(s.kind(), s.message());
        }
    }
    ::close(fd);
    if (Status s = splitter.finish(entries); !s) return failure(s.kind(), s.message());
    return Status::success();
}

std::vector<std::string> listFileEntries(const std::string& text) {
    ListFileLimits unlimited;
    unlimited.maxLines = std::numeric_limits<std::size_t>::max();
    unlimited.maxLineBytes = std::numeric_limits<std::size_t>::max();
    unlimited.maxBytes = std::numeric_limits<std::uint64_t>::max();
    ListFileSplitter splitter(unlimited);
    std::vector<std::string> entries;
    // On any failure the result is an empty list.
    if (!splitter.add(text.data(), text.size()) || !splitter.finish(entries)) return {};
    return entries;
}

#pragma once

#include "imaging/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The list file names one picture a line, in UTF-8, with LF or CR LF line ends.

// How much of a list is read before it is refused: a list file may be a pipe or a
// device that never ends, and every line it holds is kept. A million pictures is far
// more than anyone joins; no path on this system is longer than 4096 bytes.
struct ListFileLimits {
    std::size_t maxLines = 1000000;                     // blank lines count too
    std::size_t maxLineBytes = 65536;                   // a line's bytes, its LF left out
    std::uint64_t maxBytes = std::uint64_t{256} << 20;  // the whole list
};

// Splits a list given piece by piece into its paths, holding the limits as it goes:
// the text is split at every LF, each entry loses its trailing white space (a CR
// included), and empty entries are left out. A UTF-8 byte-order mark at the very
// start is not part of the first path.
class ListFileSplitter {
public:
    explicit ListFileSplitter(const ListFileLimits& limits = {}) : m_limits(limits) {}

    // The next piece of the text. A failure gives the reason alone ("it has more than
    // 1000000 lines"); after one, the splitter takes nothing more.
    Status add(const char* data, std::size_t size);
    // After the last piece: the paths, in order.
    Status finish(std::vector<std::string>& entries);

private:
    void endLine();

    ListFileLimits m_limits;
    std::vector<std::string> m_entries;
    std::string m_line;
    std::size_t m_lines = 0;  // lines ended by an LF so far
    std::uint64_t m_bytes = 0;
    bool m_failed = false;
};

// The paths the list file names; "cannot read list file '<path>': <reason>" when it
// cannot be read or goes beyond `limits`. The file may be a pipe: it is read as a
// stream, to its end, and never needs to be held whole.
Status readListFile(const std::string& path, std::vector<std::string>& entries,
                    const ListFileLimits& limits = {});

// The paths a whole list text names, as ListFileSplitter splits it, without limits.
std::vector<std::string> listFileEntries(const std::string& text);

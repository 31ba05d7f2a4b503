// The joiner's list file: any bytes give a list of paths in file order, each one
// non-empty, on one line and without trailing white space, and writing that list out
// again and reading it back gives the same list. Read in pieces under small limits,
// the same text gives the same list when it keeps within them and is refused when it
// does not.
#include "FuzzCheck.h"

#include "joiner/ListFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> entries = listFileEntries(text);

    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    fuzzExpect(entries.size() <= lines, "more entries than lines");
    std::size_t from = 0;
    for (const std::string& entry : entries) {
        fuzzExpect(!entry.empty(), "an empty entry");
        fuzzExpect(entry.find('\n') == std::string::npos, "an entry spans two lines");
        fuzzExpect(std::string(" \t\r\v\f").find(entry.back()) == std::string::npos,
                   "an entry keeps trailing white space");
        const std::size_t at = text.find(entry, from);
        fuzzExpect(at != std::string::npos, "an entry is not in the file, or out of order");
        from = at + entry.size();
    }

    // The list as a join job writes it, with CR LF line ends; the leading empty line
    // keeps a first path that begins like a byte-order mark from losing it.
    std::string written = "\n";
    for (const std::string& entry : entries) written += entry + "\r\n";
    fuzzExpect(listFileEntries(written) == entries, "the list read back differs");

    ListFileLimits limits;
    limits.maxLines = 16;
    limits.maxLineBytes = 24;
    limits.maxBytes = 256;
    std::size_t longestLine = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        longestLine = std::max(longestLine, end - start);
        start = end + 1;
    }
    const std::size_t lineCount =
        lines - (text.empty() || text.back() == '\n' ? 1 : 0);  // a last empty piece is no line
    const bool within = text.size() <= limits.maxBytes && longestLine <= limits.maxLineBytes &&
                        lineCount <= limits.maxLines;
    const std::size_t pieceBytes = size == 0 ? 1 : data[0] % 7 + 1;
    ListFileSplitter splitter(limits);
    bool accepted = true;
    for (std::size_t at = 0; accepted && at < text.size(); at += pieceBytes)
        accepted = splitter.add(text.data() + at, std::min(pieceBytes, text.size() - at)).ok();
    std::vector<std::string> limited;
    accepted = accepted && splitter.finish(limited).ok();
    fuzzExpect(accepted == within, "the limits were not held as the text asks");
    if (accepted) fuzzExpect(limited == entries, "the list read in pieces differs");
    return 0;
}

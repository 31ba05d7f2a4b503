#include "joiner/TavlomerCommand.h"

#include "imaging/JoinComposer.h"
#include "imaging/JoinLayout.h"
#include "joiner/ListFile.h"

#include <sys/stat.h>

namespace {

constexpr const char* kUsage =
    "Usage: Tavlomer <mode> <file_list> <output_png>\n\r"
    "where mode equals horizontal or vertical\n";

// Paths that name nothing, or a folder, are skipped. Any other file is joined, or
// refused when it is not a regular file (a FIFO or a device): the picture reader
// looks at what it opened without waiting for it.
bool isListedFile(const std::string& path) {
    // A line with a NUL byte names no file: the system would read only its first part.
    struct stat info {};
    return path.find('\0') == std::string::npos && stat(path.c_str(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

int fail(std::ostream& err, const std::string& message) {
    err << "tavlomer: " << message << '\n';
    return 1;
}

}  // namespace

int runTavlomer(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() < 3) {
        out << kUsage;
        return 0;
    }
    const std::optional<JoinMode> mode = parseJoinMode(arguments[0]);
    if (!mode) return fail(err, "unknown mode '" + arguments[0] + "'");

    std::vector<std::string> entries;
    if (Status s = readListFile(arguments[1], entries); !s) return fail(err, s.message());
    std::vector<std::string> pictures;
    for (std::string& entry : entries)
        if (isListedFile(entry)) pictures.push_back(std::move(entry));
    if (pictures.empty()) return fail(err, "no picture to join");

    if (Status s = joinPictures(*mode, pictures, arguments[2]); !s) return fail(err, s.message());
    return 0;
}

#include "joiner/TavlomerCommand.h"

#include "imaging/JoinComposer.h"
#include "imaging/JoinLayout.h"
#include "joiner/ListFile.h"

#include "Version.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

constexpr const char* kUsage =
    "Usage: Tavlomer <mode> <file_list> <output_png>\n\r"
    "where mode equals horizontal or vertical\n";

// What --help adds to the usage: the list file and the exit status.
constexpr const char* kHelp =
    "\n"
    "Joins the pictures named in <file_list> side by side, top edges aligned\n"
    "(horizontal), or one under the other, left edges aligned (vertical), on a\n"
    "transparent canvas, and writes them to <output_png> as an RGBA PNG.\n"
    "\n"
    "The list file is UTF-8 text, one path a line, LF or CR LF line ends. Blank\n"
    "lines, paths that name nothing and folders are skipped; a file that is not a\n"
    "regular file (a FIFO, a device) is refused. Pictures may be PNG, JPEG, WebP or\n"
    "BMP files; the format is told by the file's first bytes.\n"
    "\n"
    "Exit status: 0 when the picture was written (or this text shown); 1 when the\n"
    "join failed, with one line on standard error naming the file and the reason.\n"
    "The output is written under a temporary name and renamed when complete: a\n"
    "failed join leaves no file, and an earlier output stays as it was.\n";

// Paths that name nothing, or a folder, are skipped. Any other file is joined, or
// refused when it is not a regular file (a FIFO or a device): the picture reader
// looks at what it opened without waiting for it. A path the system cannot look up
// for another reason (a folder on the way that may not be entered, a path too long
// for the system) may name a picture: it is kept, so that reading it reports why,
// rather than the join leaving it out and saying it succeeded.
bool isListedFile(const std::string& path) {
    // A line with a NUL byte names no file: the system would read only its first part.
    if (path.find('\0') != std::string::npos) return false;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
    // Nothing there, a file where a folder should be, a link that leads nowhere.
    return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
}

int fail(std::ostream& err, const std::string& message) {
    err << "tavlomer: " << message << '\n';
    return 1;
}

}  // namespace

int runTavlomer(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "tavlomer " << kOvintaVersion << '\n';
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--help") {
        out << kUsage << kHelp;
        return 0;
    }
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

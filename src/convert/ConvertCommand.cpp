/*
 * Parses the nconvert command line and maps the outcome to an exit status. "--version" or "--help"
 * alone give 0. Any unrecognised form prints the usage on the error stream and gives 2. A failed
 * conversion prints a line starting "nconvert:" and gives 1.
 */
#include "convert/ConvertCommand.h"

#include "imaging/PictureConverter.h"

#include "Version.h"

namespace {

constexpr const char* kUsage =
    "Usage: nconvert -out bmp <file>\n"
    "       nconvert -out png <file>\n"
    "Writes the picture beside itself with the extension bmp or png.\n";

}  // namespace

int runNconvert(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "nconvert (Ovinta) " << kOvintaVersion << '\n';
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--help") {
        out << kUsage
            << "Exit status: 0 when the picture was written; 1 when it could not be, with\n"
               "one line on standard error naming the file and the reason; 2 on a wrong use.\n";
        return 0;
    }
    // The file is the last argument in both the three-argument form and the four-argument "-out
    // png -composed file" form, which is why arguments.back() is used below.
    const bool composed = arguments.size() == 4 && arguments[2] == "-composed";
    const std::optional<ConvertTarget> target =
        (arguments.size() == 3 || composed) && arguments[0] == "-out"
            ? parseConvertTarget(arguments[1])
            : std::nullopt;
    if (!target) {
        err << kUsage;
        return 2;
    }
    const ConvertSource source = composed ? ConvertSource::Composed : ConvertSource::Outside;
    if (Status s = convertPicture(arguments.back(), *target, systemMemory(), source); !s) {
        err << "nconvert: " << s.message() << '\n';
        return 1;
    }
    return 0;
}

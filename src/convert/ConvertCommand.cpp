#include "convert/ConvertCommand.h"

#include "imaging/PictureConverter.h"

int runNconvert(const std::vector<std::string>& arguments, std::ostream& err) {
    const bool composed = arguments.size() == 4 && arguments[2] == "-composed";
    const std::optional<ConvertTarget> target =
        (arguments.size() == 3 || composed) && arguments[0] == "-out"
            ? parseConvertTarget(arguments[1])
            : std::nullopt;
    if (!target) {
        err << "Usage: nconvert -out bmp <file>\n"
               "       nconvert -out png <file>\n"
               "Writes the picture beside itself with the extension bmp or png.\n";
        return 2;
    }
    const ConvertSource source = composed ? ConvertSource::Composed : ConvertSource::Outside;
    if (Status s = convertPicture(arguments.back(), *target, systemMemory(), source); !s) {
        err << "nconvert: " << s.message() << '\n';
        return 1;
    }
    return 0;
}

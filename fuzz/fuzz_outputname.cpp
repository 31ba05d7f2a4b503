// The converter's output name: for any input path, the output lies in the input's
// folder, is named after the input's file name with the new extension, and naming it
// again gives the same name.
#include "FuzzCheck.h"

#include "imaging/PictureConverter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void checkName(const std::string& input, ConvertTarget target, const std::string& extension) {
    const std::string output = convertedPath(input, target);
    // The folder is everything up to and including the last '/', or empty without one; "a/b.jpg"
    // gives "a/".
    const std::size_t folderEnd = input.find_last_of('/');
    const std::string folder = folderEnd == std::string::npos ? "" : input.substr(0, folderEnd + 1);
    // The output must begin with that folder and hold no further '/', so it cannot land in a
    // sub-folder.
    fuzzExpect(output.size() >= folder.size() + extension.size() &&
                   output.compare(0, folder.size(), folder) == 0 &&
                   output.find('/', folder.size()) == std::string::npos,
               "the output '" + output + "' leaves the folder of '" + input + "'");
    fuzzExpect(
        output.size() >= extension.size() &&
            output.compare(output.size() - extension.size(), extension.size(), extension) == 0,
        "the output '" + output + "' does not end in " + extension);
    // The stem stops at the last dot, or is the whole name without one; "b.tar.gz" gives "b.tar".
    const std::string name = input.substr(folder.size());
    const std::string stem = name.substr(0, name.find_last_of('.'));
    fuzzExpect(output.compare(folder.size(), stem.size(), stem) == 0,
               "the output '" + output + "' is not named after '" + input + "'");
    // Only the extension may lengthen the path, so nothing else is inserted.
    fuzzExpect(output.size() <= input.size() + extension.size(),
               "the output '" + output + "' is longer than a new extension makes it");
    // Naming an output a second time must be a fixed point.
    fuzzExpect(convertedPath(output, target) == output, "naming '" + output + "' again changes it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkName(input, ConvertTarget::Bmp, ".bmp");
    checkName(input, ConvertTarget::Png, ".png");
    // The raw input is also tried as a target name: only exactly "bmp" or "png" may yield one.
    const auto target = parseConvertTarget(input);
    fuzzExpect(!target || input == "bmp" || input == "png", "'" + input + "' taken for a target");
    return 0;
}

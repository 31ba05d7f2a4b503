// nconvert: the converter tool. See ConvertCommand.h.
#include "convert/ConvertCommand.h"
#include "imaging/StopSignals.h"

#include <iostream>

int main(int argc, char** argv) {
    // Asked to stop, the tool removes its half-written output first.
    removePartialFilesWhenStopped();
    failWritesPastTheFileSizeLimit();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runNconvert(arguments, std::cout, std::cerr);
}

// tavlomer: the joiner tool. See TavlomerCommand.h.
#include "imaging/StopSignals.h"
#include "joiner/TavlomerCommand.h"

#include <iostream>

int main(int argc, char** argv) {
    // Asked to stop, the tool removes its half-written output first.
    removePartialFilesWhenStopped();
    failWritesPastTheFileSizeLimit();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runTavlomer(arguments, std::cout, std::cerr);
}

// tavlomer: the joiner tool. See TavlomerCommand.h.
#include "imaging/StopSignals.h"
#include "joiner/TavlomerCommand.h"

#include <iostream>

#include <sys/resource.h>

int main(int argc, char** argv) {
    // Asked to stop, the tool removes its half-written output first.
    removePartialFilesWhenStopped();
    // A side-by-side join keeps every picture open at once: allow as many open
    // files as the system lets this process have.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runTavlomer(arguments, std::cout, std::cerr);
}

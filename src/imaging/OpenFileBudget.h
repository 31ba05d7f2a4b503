#pragma once

#include <cstddef>

// How many picture files may hold a file descriptor at once, for the whole process:
// a quarter of the open-file limit the process started with, at most 256 and at
// least 4. The rest of the limit stays for the output, the list and libraries.
std::size_t openFileBudget();

/*
 * Prints the broken expectation to standard error, then aborts.
 */
#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

void fuzzFault(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

#pragma once

#include <string>

// A broken promise of the code under test: prints what was expected and stops the
// process, so the fuzzer keeps the input that broke it.
[[noreturn]] void fuzzFault(const std::string& what);

inline void fuzzExpect(bool holds, const std::string& what) {
    if (!holds) fuzzFault(what);
}

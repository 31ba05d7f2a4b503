#pragma once

#include "imaging/Status.h"

#include <cstdint>
#include <memory>
#include <string>

// Writes a 32-bit BGRA Windows bitmap (top-down) from RGBA rows, under a temporary
// name that finish() renames over `path`; nothing half-written is ever left.
class BmpRowWriter {
public:
    BmpRowWriter();
    ~BmpRowWriter();
    BmpRowWriter(const BmpRowWriter&) = delete;
    BmpRowWriter& operator=(const BmpRowWriter&) = delete;

    // A picture whose file would pass 4 GiB is refused, since the file header keeps
    // the file's size in 32 bits, unless `beyondFourGiB`: then the header's two size
    // fields say 0, as they may (readers take the size from the width and height).
    Status open(const std::string& path, std::uint32_t width, std::uint32_t height,
                bool beyondFourGiB = false);
    Status writeRows(const std::uint8_t* rgba, std::uint32_t rowCount);
    Status finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

#pragma once

#include "platform/FileDescriptor.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// A work file without a name in a folder: nobody else can open it, and it is gone
// when it is closed (also when the program ends). Where the file system cannot
// make a file without a name, a file with a scratch name is made and its name
// removed at once.
class ScratchFile {
public:
    bool isOpen() const { return m_file.isOpen(); }
    // Makes the file in `folder`; empty, or the reason it could not be made.
    QString open(const QString& folder);
    void close() { m_file.close(); }
    // Empties the file; false when that failed.
    bool truncate();
    // Writes `size` bytes at `offset`; empty, or the reason of the failure.
    QString write(const std::uint8_t* data, std::size_t size, std::uint64_t offset);
    // Reads `size` bytes at `offset`; empty, or the reason of the failure (also
    // when the file ends before them).
    QString read(std::uint8_t* data, std::size_t size, std::uint64_t offset) const;

private:
    FileDescriptor m_file;
};

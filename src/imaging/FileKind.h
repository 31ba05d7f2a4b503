#pragma once

#include <string>

#include <sys/types.h>

// What a file that is not a regular file is, for messages: "a folder", "a FIFO",
// "a device", "a socket", "a symbolic link" or "a special file".
std::string fileKindName(mode_t mode);

// "it is a folder" for a folder; "it is <kind>, not a regular file" for the other
// files that are neither regular files nor symbolic links.
std::string notRegularFileReason(mode_t mode);

/*
 * Names a non-regular file's kind from its mode bits for refusal messages, falling back to "a
 * special file" for any kind not tested.
 */
#include "imaging/FileKind.h"

#include <sys/stat.h>

std::string fileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "a special file";
}

std::string notRegularFileReason(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    return "it is " + fileKindName(mode) + ", not a regular file";
}

#include "platform/FileDescriptor.h"

#include <cerrno>

#include <unistd.h>

int FileDescriptor::close() {
    // The member becomes -1 before closing, so a repeated close returns 0.
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || ::close(fd) == 0 ? 0 : errno;
}

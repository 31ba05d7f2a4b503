#pragma once

#include <QFile>
#include <QString>

#include <functional>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace access_override_detail {

// Gives up, for the calling thread only, the powers that let root read, write
// and search past file and folder permissions.
inline bool dropAccessOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return syscall(SYS_capset, &header, data) == 0;
}

inline bool canOpen(const QString& path, int access) {
    const int fd = ::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace access_override_detail

// Runs `work` on a thread of its own that lacks root's power to pass over
// permissions, so that a file or folder closed by its mode bits is as closed to
// it as to any user; the rest of the test keeps its rights. False (and `work` not
// run) when this system does not let the thread give up that power, or
// `closedPath` can still be opened with `access` (O_RDONLY, O_RDWR, ...) without it.
inline bool runWithoutAccessOverride(const QString& closedPath, int access,
                                     const std::function<void()>& work) {
    bool ran = false;
    std::thread worker([&] {
        if (!access_override_detail::dropAccessOverride() ||
            access_override_detail::canOpen(closedPath, access)) {
            return;
        }
        work();
        ran = true;
    });
    worker.join();
    return ran;
}

// The same for a folder that may not be read.
inline bool runWithoutAccessOverride(const QString& closedFolder,
                                     const std::function<void()>& work) {
    return runWithoutAccessOverride(closedFolder, O_RDONLY | O_DIRECTORY, work);
}

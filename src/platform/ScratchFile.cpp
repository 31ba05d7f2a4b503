/*
 * Makes a nameless read-write file with O_TMPFILE or, where that is refused, a mkostemp file whose
 * name is removed at once, and keeps its descriptor. Reads and writes go by offset with pread and
 * pwrite, so they need no seek and never move a shared position.
 */
#include "platform/ScratchFile.h"

#include "platform/FileProbe.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

QString ScratchFile::open(const QString& folder) {
    if (isOpen()) return {};
    const QByteArray native = QFile::encodeName(folder);
    int fd = ::open(native.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only these errors mean the system or file system cannot make a nameless file; others, such
    // as a missing folder, are reported as they are.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray name = native + "/.joined-canvas-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.constData());
    }
    if (fd < 0) return systemErrorText(errno);
    m_file = FileDescriptor(fd);
    return {};
}

bool ScratchFile::truncate() { return isOpen() && ::ftruncate(m_file.get(), 0) == 0; }

QString ScratchFile::write(const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t done = ::pwrite(m_file.get(), data, size, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR) continue;
            return systemErrorText(errno);
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return {};
}

QString ScratchFile::read(std::uint8_t* data, std::size_t size, std::uint64_t offset) const {
    while (size > 0) {
        const ssize_t done = ::pread(m_file.get(), data, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return systemErrorText(errno);
        // A zero read means the file ends before offset plus size; reporting it keeps the loop
        // from spinning forever.
        if (done == 0) return QStringLiteral("the scratch file is short");
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return {};
}

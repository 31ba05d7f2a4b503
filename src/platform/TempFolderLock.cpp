/*
 * Takes the exclusive hold on the private temporary folder: prepares it, opens it as a folder
 * without following a link, then locks that descriptor.
 */
#include "platform/TempFolderLock.h"

#include "platform/TempFolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <cerrno>

TempFolderLock::Outcome TempFolderLock::take() {
    const TempFolder::Result folder = TempFolder::prepare();
    if (!folder.ok()) return Unavailable;
    FileDescriptor opened(::open(QFile::encodeName(folder.path).constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen()) return Unavailable;
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting; any
    // other failure means the folder is unusable.
    if (::flock(opened.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? HeldElsewhere : Unavailable;
    m_folder = std::move(opened);
    return Taken;
}

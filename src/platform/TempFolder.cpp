/*
 * Finds the user's own temporary folder, named by a fixed prefix and the effective user id under
 * TEMP or Qt's temporary path, and creates it with mode 0700 when it is missing. prepare accepts
 * only a real folder, not a link, owned by this user and with no group or other permission bits;
 * otherwise it returns the reason as a sentence.
 */
#include "platform/TempFolder.h"

#include "platform/FileProbe.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

QString refused(const QString& folder, const QString& reason) {
    return QStringLiteral("The temporary folder \"%1\" cannot be used: %2.").arg(folder, reason);
}

}  // namespace

QString TempFolder::path() {
    QString base = qEnvironmentVariable("TEMP");
    if (base.isEmpty()) base = QDir::tempPath();
    while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) base.chop(1);
    // A base of "/" would give a path starting with "//"; clearing it puts the folder directly
    // under the root.
    if (base == QStringLiteral("/")) base.clear();
    return base + QStringLiteral("/ovinta-") + QString::number(geteuid());
}

TempFolder::Result TempFolder::prepare() {
    const QString folder = path();
    const QByteArray native = QFile::encodeName(folder);

    struct stat info {};
    if (lstat(native.constData(), &info) != 0) {
        if (errno != ENOENT) return {{}, refused(folder, systemErrorText(errno))};
        // EEXIST covers another process making it between lstat and mkdir; the second lstat then
        // checks what is actually there.
        if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return {
                {},
                refused(folder, QStringLiteral("it cannot be created: ") + systemErrorText(errno))};
        if (lstat(native.constData(), &info) != 0)
            return {{}, refused(folder, systemErrorText(errno))};
    }
    if (S_ISLNK(info.st_mode))
        return {{}, refused(folder, QStringLiteral("it is a symbolic link, not a real folder"))};
    if (!S_ISDIR(info.st_mode)) return {{}, refused(folder, QStringLiteral("it is not a folder"))};
    if (info.st_uid != geteuid())
        return {
            {},
            refused(folder,
                    QStringLiteral("it belongs to another user (user id %1)").arg(info.st_uid))};
    // Mode 0755 is refused here: 0755 & 077 is 055, and the message shows "0755".
    if ((info.st_mode & 077) != 0)
        return {{},
                refused(folder, QStringLiteral("other users have access to it (mode %1)")
                                    .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')))};
    return {folder, {}};
}

/*
 * Handles files and folders dragged onto the window. acceptsDrop admits a drag only when every URL
 * in it is a local file, droppedPaths turns those URLs into paths, and dropPaths appends them. A
 * dropped file goes in as given. A dropped folder is walked with the pattern "*.*" and the same
 * per-file filter as Add All. One pacer is shared across all dropped items.
 */
#include "scan/DropFiles.h"

#include "app/FileList.h"
#include "platform/FileAttributes.h"
#include "platform/FileListing.h"
#include "platform/SystemClock.h"
#include "scan/FolderFiles.h"
#include "scan/FolderWalk.h"
#include "scan/YieldPacer.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

void appendFolderFiles(const QString& folder, FileList& list, ErrorReporter& errors,
                       YieldPacer& pacer) {
    QStringList folders{folder + QLatin1Char('/')};
    GetSubDirectories2016(folders, true, errors);
    for (const QString& found : folders) {
        const QString current = found.chopped(1);
        // "*.*" lists every file; the walk's paths end in "/", which is chopped before listing.
        for (const QString& name : ListFiles(current, QStringLiteral("*.*"))) {
            pacer.pace();
            if (const std::optional<QString> path = collectedPath(current, name)) {
                list.append(*path);
            }
        }
    }
}

}  // namespace

bool acceptsDrop(const QMimeData& data) {
    if (!data.hasUrls()) return false;
    const QList<QUrl> urls = data.urls();
    return !urls.isEmpty() &&
           std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

QStringList droppedPaths(const QMimeData& data) {
    QStringList paths;
    // A refused drop, including one mixing local files with any non-local URL, gives no paths at
    // all, not just the local ones.
    if (!acceptsDrop(data)) return paths;
    for (const QUrl& url : data.urls()) paths.append(url.toLocalFile());
    return paths;
}

void dropPaths(const QStringList& paths, FileList& list, ErrorReporter& errors) {
    // The real drop is paced by the system clock; the other overload accepts any Clock.
    SystemClock clock;
    dropPaths(paths, list, errors, clock);
}

void dropPaths(const QStringList& paths, FileList& list, ErrorReporter& errors, Clock& clock) {
    YieldPacer pacer(clock);
    for (const QString& path : paths) {
        int error = 0;
        // A path whose attributes cannot be read is logged with errno's text and skipped, and the
        // remaining paths are still handled.
        const std::optional<int> attributes = fileAttributes(path, &error);
        if (!attributes) {
            qWarning("A dropped item was skipped: %s cannot be examined: %s", qUtf8Printable(path),
                     std::strerror(error));
            continue;
        }
        if (*attributes & FileAttribute::kDirectory) {
            appendFolderFiles(path, list, errors, pacer);
        } else {
            list.append(path);
        }
    }
}

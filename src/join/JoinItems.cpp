/*
 * Helpers for the per-entry work of a join. Each one reads the window's file list at the moment it
 * is called, so entries added or removed while events are handled are seen. listNamesFile compares
 * files by device and inode. requireNotInTheList relies on it to refuse to write over a listed
 * picture, and removeEarlierResult relies on it to decide whether the earlier result may go.
 */
#include "join/JoinItems.h"

#include "app/ErrorReport.h"
#include "app/FileList.h"
#include "join/JoinControls.h"
#include "join/JoinFiles.h"
#include "join/JoinPaths.h"
#include "platform/EventLoop.h"
#include "platform/FileStamp.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

QString itemText(const JoinControls& controls, int position) {
    const FileList& list = controls.fileList();
    // Positions start at 1. A position of 0, or one past the current count, throws, because the
    // list may have shrunk since the caller read its count.
    if (position < 1 || position > list.count())
        throw StepFailure(QStringLiteral("The file list has no entry %1 any more").arg(position));
    return list.textAt(position);
}

int progressValue(int position, int count) {
    // An empty list, or a count below the position, shows 100 instead of dividing by zero or going
    // over 100. For example, entry 1 of 3 gives 33.33, which rounds to 33, and entry 2 of 3 gives
    // 66.67, which rounds to 67.
    if (count < position || count <= 0) return 100;
    const double value = std::nearbyint(static_cast<double>(position) / count * 100.0);
    return std::clamp(static_cast<int>(value), 0, 100);
}

void showItemProgress(JoinControls& controls, int position, const QString& path) {
    controls.setProgress(progressValue(position, controls.fileList().count()),
                         QStringLiteral("Processing: ") + FileNameOfPath(path));
}

bool listNamesFile(const JoinControls& controls, const QString& path) {
    const std::optional<FileStamp> file = fileStamp(path);
    // When nothing is at `path`, removing it loses nothing, so no entry needs checking.
    if (!file) return false;
    const FileList& list = controls.fileList();
    for (int i = 1; i <= list.count(); ++i) {
        // What the entry names, links followed.
        const QString target = QFileInfo(list.textAt(i)).canonicalFilePath();
        // An entry that names nothing existing has an empty canonical path and cannot be the file.
        if (target.isEmpty()) continue;
        const std::optional<FileStamp> named = fileStamp(target);
        // The same device and inode mean the same file, even under another name or through a hard
        // link.
        if (named && named->device == file->device && named->inode == file->inode) return true;
    }
    return false;
}

void requireNotInTheList(const JoinControls& controls, const QString& composedBitmap) {
    if (!listNamesFile(controls, composedBitmap)) return;
    throw StepFailure(QStringLiteral("Cannot save the joined bitmap \"%1\": that file is one of "
                                     "the pictures being joined, and it would be lost; rename "
                                     "it to join it")
                          .arg(composedBitmap));
}

void removeEarlierResult(const JoinControls& controls) {
    const QString path = controls.outputFolderText() + QStringLiteral("joined.png");
    if (!listNamesFile(controls, path)) {
        // No entry names the file, so removing it loses no picture to be joined.
        RemoveFile(path);
        return;
    }
    // The listed file stays in place, and only the window's events are handled.
    yieldToEvents();
}

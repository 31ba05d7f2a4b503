#pragma once

#include <QString>

#include <optional>

// What tells one version of a file from another: the file itself (device and
// inode), its size and its change times. A file written anew under the same name
// (the tools write under another name and rename) has another stamp.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of whatever is at `path` (a link itself, not what it points to);
// nothing when there is nothing there.
std::optional<FileStamp> fileStamp(const QString& path);

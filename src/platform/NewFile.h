#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// Files written anew: what is found under the name (a symbolic link too) is
// removed first, and the new file is created without following links, so a link
// or any other file planted under the name meanwhile makes the creation fail
// instead of being written through. A write that fails leaves no file.

// What could not be done ("Cannot read", "Cannot write", "Cannot replace"), to
// which file, and why.
struct FileFailure {
    QString action;
    QString path;
    QString reason;
};

// Who may use a new file: the user only; a program file may also be run, and gets
// exactly that mode whatever the process's mask of permissions says.
enum class NewFileAccess { UserData, UserProgram };

// Writes `bytes` as a new file at `path`.
std::optional<FileFailure> writeNewFile(const QString& path, QByteArrayView bytes,
                                        NewFileAccess access);

// Copies `source` to a new file at `target` that only the user may read and
// write. The source must be a regular file (a link to one is fine): a named pipe,
// a device or a folder is refused without being opened, so it cannot block. The
// source is open before the target is replaced, so a copy onto itself (or onto
// another name of the same file) still reads the whole file. `betweenPieces`, when
// given, is called after each piece written (64 KiB), so that a long copy can let
// the window handle its events.
std::optional<FileFailure> copyToNewFile(const QString& source, const QString& target,
                                         const std::function<void()>& betweenPieces = {});

// Why `path` could not be read as copyToNewFile reads a source (it is missing, not
// a regular file, or may not be read); nothing when it can. It is opened and
// closed again, without waiting and without changing it.
std::optional<FileFailure> readingFailure(const QString& path);

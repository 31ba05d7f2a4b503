#pragma once

#include <QByteArray>
#include <QString>

class ApplicationTitle;
class FileList;
class UserFolders;

// How paths are written: the program runs with POSIX paths ("/"); the Windows
// style ("\", with network paths) is kept so the path rules can be checked
// against their original examples.
enum class PathStyle { Posix, Windows };

// True when the path's last-modification time can be read; false on any failure.
bool PathExists(const QString& path);
// True when the path is a folder; false on any failure.
bool IsDirectory(const QString& path);

// The user folder `folderId` (0: the desktop) of `folders` in a 512-character
// buffer: the path, a NUL, then blanks. Empty when there is no such folder.
QString GetSpecialFolderPath(UserFolders& folders, int folderId);
// The desktop folder followed by "/". Throws StepFailure when there is none.
QString GetDesktopFolder(UserFolders& folders);

// The product title shortened at word ends (always at least once) to at most 40
// characters; a title without a blank stays whole.
QString shortAppTitle(const QString& productTitle);
// Makes shortAppTitle(product title) the application title.
void SetShortAppTitle(ApplicationTitle& title);

// Collapses doubled separators in one left-to-right pass; in the Windows style a
// network path keeps exactly two leading backslashes.
QString NormalizePath(const QString& path, PathStyle style = PathStyle::Posix);

// True when an entry's text equals `text` exactly (letter case counts).
bool ListContains(const FileList& list, const QString& text);

// The reversible scramble of the stored sample list. It works on the bytes of the
// UTF-8 text; the scrambled bytes are kept as Latin-1 characters so the stored
// value round-trips through the settings file.
// A key without characters fails (StepFailure) unless the text is empty too.
QString ScrambleText(const QString& text, const QString& key);
QString UnscrambleText(const QString& text, const QString& key);
// The same two on bytes: each output byte is in and out of 1 to 255 for input
// bytes 1 to 255; the key's bytes are used cyclically.
QByteArray scrambleBytes(const QByteArray& bytes, const QByteArray& key);
QByteArray unscrambleBytes(const QByteArray& bytes, const QByteArray& key);

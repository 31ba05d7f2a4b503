#pragma once

#include <QString>

#include <optional>

// File attribute values with the numbers the program's rules are written in.
namespace FileAttribute {
inline constexpr int kReadOnly = 1;
inline constexpr int kHidden = 2;
inline constexpr int kSystem = 4;  // never set here
inline constexpr int kDirectory = 16;
inline constexpr int kArchive = 32;
inline constexpr int kReparsePoint = 1024;
}  // namespace FileAttribute

// The attribute value of `path`: directory for a folder (a link is followed to
// what it names); hidden when the name begins with "."; read-only when the mode
// gives the owner no write permission (the mode bits, whoever asks); archive on
// every regular file; reparse point on a symbolic link. Nothing when the path
// cannot be examined; then `error`, when given, receives the system's error number.
std::optional<int> fileAttributes(const QString& path, int* error = nullptr);

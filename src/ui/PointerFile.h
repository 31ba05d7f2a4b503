#pragma once

#include <QCursor>
#include <QString>

#include <optional>

// A mouse pointer read from a cursor (.cur) or icon (.ico) file. A cursor file's
// hot spot is kept; an icon's hot spot is its centre. Nothing when the file is
// missing or cannot be read as a picture.
std::optional<QCursor> loadPointerFile(const QString& path);

// Why loadPointerFile failed for `path`, in words for the error report.
QString pointerFileFailure(const QString& path);

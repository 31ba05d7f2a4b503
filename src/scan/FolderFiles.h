#pragma once

#include <QString>

#include <optional>

// The list entry for a file `name` found in `folder` (no final "/"): the joined
// path in its normal form. Nothing when the file is left out: its name begins with
// "~", it is no longer a file, it is a hidden file that may be written (attribute
// value exactly 34: hidden and archive), or its attributes cannot be read.
std::optional<QString> collectedPath(const QString& folder, const QString& name);

#pragma once

#include <QString>

// True when a file name matches a listing pattern the way a folder listing on the
// desktop's original platform matches it: "*" stands for any run of characters,
// "?" for exactly one, letter case does not count, a final ".*" also matches a
// name without an extension (so "*.*" matches every name), and a final "." matches
// a name that has no dot. No other character is special.
bool matchesNamePattern(const QString& name, const QString& pattern);

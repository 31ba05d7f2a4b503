#pragma once

#include "imaging/Status.h"

#include <string>
#include <vector>

// The list file names one picture a line, in UTF-8, with LF or CR LF line ends.

// The whole file; "cannot read list file '<path>': <reason>" on failure.
Status readListFile(const std::string& path, std::string& text);

// The paths the text names, in order: the text is split at every LF, each entry
// loses its trailing white space (a CR included), and empty entries are left out.
// A UTF-8 byte-order mark at the very start is not part of the first path.
std::vector<std::string> listFileEntries(const std::string& text);

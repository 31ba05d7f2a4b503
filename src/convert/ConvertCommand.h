#pragma once

#include <ostream>
#include <string>
#include <vector>

// nconvert -out bmp <file> | nconvert -out png <file>: writes the picture beside
// itself with the new extension. With -composed before the file
// (nconvert -out png -composed <file>), the file is the window's own joined picture:
// an uncompressed bitmap that may be of any height, where anything else is refused.
// `arguments` leaves out the program's name. "--version" or "--help" alone print the
// version or the usage on `out`. Any other use prints the usage on `err`. A failure
// is one line on `err` naming the file and the reason, with no output file. Returns
// the exit status.
int runNconvert(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

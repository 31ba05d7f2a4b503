#pragma once

#include <ostream>
#include <string>
#include <vector>

// tavlomer <mode> <file_list> <output_png>: joins the pictures the list file names
// side by side ("horizontal") or one under the other ("vertical") on a transparent
// canvas and writes it as a PNG. `arguments` leaves out the program's name. With
// fewer than three arguments the usage text goes to `out` and nothing else happens
// (but "--version" alone prints the version, and "--help" alone the usage followed by
// a description of the list file and the exit status); later arguments are ignored.
// Listed paths that name nothing, and folders, are skipped; any other file that is not
// a regular file (a FIFO, a device) is refused.
// A failure is one line on `err` naming the file and the reason, with no output
// file. Returns the exit status: 0 when the picture was written (or the usage shown).
int runTavlomer(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

#pragma once

class BusyState;
class FileList;
struct Services;

// "Add All PNG File(s) In Folder": asks for a file extension (remembered as
// Extension; "*" for every file) and a folder (remembered as LastFolder), then
// appends every matching file of that folder and of all folders below it,
// breadth first, in the normal form of its path. Names beginning with "~" and
// hidden files that may be written are left out. The window shows the busy state
// while the folders are scanned; its events are handled meanwhile, also while the
// files of a large folder are added.
void addAllCommand(const Services& services, FileList& list, BusyState& busy);

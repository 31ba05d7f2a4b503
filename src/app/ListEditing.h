#pragma once

class BusyState;
class ErrorReporter;
class FileList;
class ListSelection;

// The editing commands of the file list. None of them acts while the window is
// busy (a join or a folder scan is running).

// Delete key and double-click: removes the selected entry, if any, and selects
// nothing new.
void removeSelectedEntry(FileList& list, ListSelection& selection, const BusyState& busy);

// "Move Up": the selected entry changes places with the one above it.
void moveUpCommand(ErrorReporter& errors, FileList& list, ListSelection& selection,
                   const BusyState& busy);

// "Move Down": the selected entry changes places with the one below it.
void moveDownCommand(ErrorReporter& errors, FileList& list, ListSelection& selection,
                     const BusyState& busy);

// "Clear List": removes every entry.
void clearListCommand(ErrorReporter& errors, FileList& list, const BusyState& busy);

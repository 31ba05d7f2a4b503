#pragma once

// For a tool's main, before it starts any other thread: SIGINT, SIGTERM and SIGHUP
// (those the process does not ignore) no longer end it at once. A thread of its own
// waits for them, removes the files the process was writing (PartialFiles), and then
// ends the process by the same signal, so whoever asked it to stop sees the usual
// status. False when that could not be set up; the signals then act as before.
bool removePartialFilesWhenStopped();

// For every program's main: a write past the file-size limit (`ulimit -f`) fails with
// EFBIG ("File too large"), reported like any failed write, instead of SIGXFSZ ending
// the process then and there, with its partial output left behind.
void failWritesPastTheFileSizeLimit();

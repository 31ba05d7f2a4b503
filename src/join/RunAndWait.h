#pragma once

#include <QString>
#include <QStringList>

class Clock;

// The value RunAndWait adds to an error number when a program cannot be started.
inline constexpr int kRunErrorBase = -2147221504;
// Error numbers of a failed start: the program file is missing, or it is there
// but cannot be run (no permission, not a program).
inline constexpr int kRunErrorFileNotFound = 53;
inline constexpr int kRunErrorPermissionDenied = 70;

// The show states a caller may ask for: 0 hidden ... 6 minimized and not active.
// Anything outside 0..6 is taken as 6. A console tool shows no window here, so the
// style is carried for the callers' sake only.
int effectiveWindowStyle(int windowStyle);

// Starts `program` directly with `arguments` (no shell, no command-line parsing, so
// no argument can add or change another) and waits until it ends, while the
// window's events go on being handled; the wait polls at least every 100 ms and
// returns as soon as the child has ended. Returns the child's exit code. A program
// that cannot be started returns kRunErrorBase + an error number at once, and
// nothing is started.
int RunAndWait(const QString& program, const QStringList& arguments, int windowStyle = 6);

// How a child run by runChild ended.
struct ChildRun {
    // The exit code as RunAndWait gives it (-1 when a signal ended the child).
    int exitCode = 0;
    // The last lines the child wrote to its error channel (at most 4 KiB, the
    // newest kept), without the final line end. They are passed on to ours too.
    QString errorText;
};

// RunAndWait, keeping what the child said on its error channel.
ChildRun runChild(const QString& program, const QStringList& arguments);

// Stops the child that RunAndWait is waiting for, if any (as closing the window
// in the middle of a join does): asks it to stop (SIGTERM), which lets a tool
// remove its partial output, and gives it up to `graceMs` by `clock` to end; a
// child still running then is ended (SIGKILL). Returns when the child has ended,
// or at once when no child is being waited for.
void stopWaitedChild(Clock& clock, int graceMs);

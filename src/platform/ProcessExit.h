#pragma once

// Ends the program at once with exit code 0: no further event, step or clean-up
// runs. Programs it started and still waits for (a tool of a running join) are
// ended with it, so nothing of the join goes on. Programs handed to the desktop
// (the file manager, the browser) were started detached and stay.
[[noreturn]] void endProcessAtOnce();

// Ends the program as `signal` ends a program that does not take it (SIGTERM: status
// 143 in a shell), once it has cleared up after being asked to stop; programs it
// still waits for are ended with it, as above.
[[noreturn]] void endProcessBySignal(int signal);

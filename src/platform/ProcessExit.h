#pragma once

// Ends the program at once with exit code 0: no further event, step or clean-up
// runs. Programs it started and still waits for (a tool of a running join) are
// ended with it, so nothing of the join goes on. Programs handed to the desktop
// (the file manager, the browser) were started detached and stay.
[[noreturn]] void endProcessAtOnce();

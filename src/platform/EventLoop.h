#pragma once

// Lets the window handle its pending events (repaint, clicks) in the middle of
// long work, which runs on the one user-interface thread.
void yieldToEvents();

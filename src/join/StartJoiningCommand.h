#pragma once

#include "app/Services.h"

class JoinControls;

// "Start Joining": checks that there is something to join and somewhere to put
// it, shows the hourglass, runs the join with the output folder text +
// "joined.bmp" and the direction, then resets the progress bar and says how it
// went: "Done." when a picture was written, and a failure message when none was.
// While a join runs (it yields to the window's events) a second press does
// nothing.
class StartJoiningCommand {
public:
    StartJoiningCommand(const Services& services, JoinControls& controls);

    // The click handler of "Start Joining".
    void run();

    // True from the start of run() to its end.
    bool joinRunning() const { return m_joinRunning; }

private:
    void showMessage(const QString& text);

    Services m_services;
    JoinControls& m_controls;
    bool m_joinRunning = false;
};

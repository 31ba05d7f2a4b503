#pragma once

#include "app/Services.h"
#include "join/JoinDebris.h"

#include <optional>

class JoinControls;
class JoinImages;

// "Start Joining": checks that there is something to join and somewhere to put
// it, shows the hourglass, runs the join with the output folder text +
// "joined.bmp" and the direction, then resets the progress bar and says how it
// went: "Done." when a picture was written, and a failure message when none was.
// While a join runs (it yields to the window's events) a second press does
// nothing; while another window's join runs, the join is refused with its reason.
class StartJoiningCommand {
public:
    StartJoiningCommand(const Services& services, JoinControls& controls);

    // The click handler of "Start Joining".
    void run();

    // True from the start of run() to its end.
    bool joinRunning() const { return m_joinRunning; }

    // Stops a join that is under way, as closing the window does: the tool it
    // waits for is asked to stop and given up to kStopGraceMs (by the services'
    // clock) before it is ended, and what the join was writing is removed (its
    // bitmaps and partial files in the output folder, its tool copy). Does
    // nothing when no join runs. The join itself is not resumed: the caller ends
    // the program.
    void stopJoin();

    static constexpr int kStopGraceMs = 2000;

private:
    // Runs the join, unless another window's join holds the temporary folder.
    QStringList runJoin(JoinImages& join, const QString& outFile, bool vertical);
    void showMessage(const QString& text);

    Services m_services;
    JoinControls& m_controls;
    bool m_joinRunning = false;
    std::optional<JoinDebris> m_debris;  // while a join runs
};

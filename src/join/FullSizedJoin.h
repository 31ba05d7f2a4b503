#pragma once

#include <QString>
#include <QStringList>

class Clock;
class JoinControls;
class Procedure;

// The full-sized join: the list of inputs goes to the joiner tool, which composes
// them at their own size on a transparent canvas and writes the output folder
// text + "joined.png". Its steps run as part of the join's protected procedure.
class FullSizedJoin {
public:
    FullSizedJoin(Procedure& procedure, JoinControls& controls, Clock& clock);

    // Runs the join for `outFile` (the output folder text + "joined.bmp"; only its
    // stem is used). Returns the result pictures it wrote.
    QStringList run(const QString& outFile);

private:
    Procedure& m_procedure;
    JoinControls& m_controls;
    Clock& m_clock;
};

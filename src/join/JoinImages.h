#pragma once

#include <QString>
#include <QStringList>

class Clock;
class ErrorReporter;
class JoinControls;

// The join job: turns the window's file list into one joined picture in the
// output folder, full-sized by the joiner tool or reduced-size composed here,
// as the window's size options say. It reads the window's controls at the moment
// it needs them, yields to the window's events while it works, and reports every
// failing step in the error report box and goes on; nothing reaches the caller.
class JoinImages {
public:
    JoinImages(JoinControls& controls, ErrorReporter& errors, Clock& clock);

    // Joins into `outFile` (the output folder text + "joined.bmp"); `vertical`
    // stacks the pictures of a reduced-size join (a full-sized join reads the
    // direction options itself). Returns the result pictures this join wrote:
    // "joined.png", or the numbered parts of a reduced-size join that needed more
    // than one strip; empty when it wrote none.
    QStringList run(const QString& outFile, bool vertical);

private:
    JoinControls& m_controls;
    ErrorReporter& m_errors;
    Clock& m_clock;
};

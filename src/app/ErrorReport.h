#pragma once

#include <QString>

#include <stdexcept>

class Dialogs;

// A failure inside a step of a protected procedure. Throw it (or any
// std::exception) with the text the user should read; the procedure reports it
// with its tag and step number and goes on with the next step.
class StepFailure : public std::runtime_error {
public:
    explicit StepFailure(const QString& description);
};

// The text of the error report box: description, CR LF, tag, "at line ", step,
// two CRs, and the request to send a screenshot.
QString errorReportText(const QString& description, const QString& tag, int step);

// Shows the error report box for one failed step.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void reportError(const QString& description, const QString& tag, int step) = 0;
};

// The error report box through the Dialogs interface: "Application Error",
// warning icon, OK only.
class DialogErrorReporter : public ErrorReporter {
public:
    explicit DialogErrorReporter(Dialogs& dialogs);
    void reportError(const QString& description, const QString& tag, int step) override;

private:
    Dialogs& m_dialogs;
};

/*
 * Turns an exception from any numbered step into one error report carrying the procedure's tag and
 * step number, instead of letting it escape.
 */
#include "app/Procedure.h"

#include <exception>
#include <utility>

Procedure::Procedure(ErrorReporter& reporter, QString tag)
    : m_reporter(reporter), m_tag(std::move(tag)) {}

bool Procedure::step(int number, const std::function<void()>& body) {
    m_currentStep = number;
    QString description;
    try {
        body();
        return true;
    } catch (const std::exception& failure) {
        description = QString::fromUtf8(failure.what());
    } catch (...) {
        description = QStringLiteral("Unexpected failure");
    }
    m_reporter.reportError(description, m_tag, number);
    return false;
}

bool Procedure::test(int number, const std::function<bool()>& condition) {
    // Stays true when the condition throws, so a failed test lets the steps it guards run.
    bool answer = true;
    step(number, [&] { answer = condition(); });
    return answer;
}

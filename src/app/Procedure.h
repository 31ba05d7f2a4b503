#pragma once

#include "app/ErrorReport.h"

#include <QString>

#include <functional>
#include <optional>

// A protected procedure: a tag and numbered steps. A step that fails (throws) is
// reported in the error report box with its number, and the procedure goes on with
// the next step. A failing test counts as passed, so the procedure resumes with
// the first step that the test guards.
class Procedure {
public:
    Procedure(ErrorReporter& reporter, QString tag);

    // Runs `body` as step `number`; true when it completed without a failure.
    bool step(int number, const std::function<void()>& body);

    // Runs a test as step `number`; its answer, or true when the test failed.
    bool test(int number, const std::function<bool()>& condition);

    // Runs `body` as step `number` and gives its value; nothing when it failed.
    template <typename T>
    std::optional<T> value(int number, const std::function<T()>& body) {
        std::optional<T> result;
        step(number, [&] { result = body(); });
        return result;
    }

    int currentStep() const { return m_currentStep; }
    const QString& tag() const { return m_tag; }

private:
    ErrorReporter& m_reporter;
    QString m_tag;
    int m_currentStep = 0;
};

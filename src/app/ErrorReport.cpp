/*
 * Builds the error report text and shows it through Dialogs; StepFailure carries the user's text
 * as its std::exception message.
 */
#include "app/ErrorReport.h"

#include "app/ProductInfo.h"
#include "platform/Dialogs.h"

// toStdString gives UTF-8, so what() holds the description in UTF-8.
StepFailure::StepFailure(const QString& description)
    : std::runtime_error(description.toStdString()) {}

QString errorReportText(const QString& description, const QString& tag, int step) {
    // The tag is followed directly by "at line " with no blank between them, so the tag's own
    // trailing blank separates the two.
    return description + QStringLiteral("\r\n") + tag + QStringLiteral("at line ") +
           QString::number(step) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") +
           QString::fromLatin1(ProductInfo::kSupportAddress);
}

DialogErrorReporter::DialogErrorReporter(Dialogs& dialogs) : m_dialogs(dialogs) {}

void DialogErrorReporter::reportError(const QString& description, const QString& tag, int step) {
    m_dialogs.showMessage(errorReportText(description, tag, step),
                          QStringLiteral("Application Error"), MessageButtons::Ok,
                          MessageIcon::Warning);
}

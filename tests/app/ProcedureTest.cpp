/*
 * Checks the step runner the commands use. Each numbered step runs in order, and a step that
 * throws is reported with its number and the runner's tag; the next step still runs after that. A
 * guard that throws counts as true. The text and the message box of an error report are checked
 * down to their exact form.
 */
#include "app/ErrorTags.h"
#include "app/Procedure.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

TEST(Procedure, ResumesAfterEachFailedStepAndReportsItsNumber) {
    RecordingErrorReporter reporter;
    Procedure procedure(reporter, QString::fromLatin1(ErrorTags::kMoveUp));
    QStringList ran;
    procedure.step(100, [&] { ran << QStringLiteral("100"); });
    procedure.step(102, [&] { throw StepFailure(QStringLiteral("Path not found")); });
    procedure.step(104, [&] { ran << QStringLiteral("104"); });
    // A plain std::runtime_error is caught and reported just like a StepFailure.
    procedure.step(106, [&] { throw std::runtime_error("Permission denied"); });
    procedure.step(108, [&] { ran << QStringLiteral("108"); });

    EXPECT_EQ(ran,
              (QStringList{QStringLiteral("100"), QStringLiteral("104"), QStringLiteral("108")}));
    ASSERT_EQ(reporter.reports.size(), 2u);
    EXPECT_EQ(reporter.reports[0].step, 102);
    EXPECT_EQ(reporter.reports[0].description, QStringLiteral("Path not found"));
    EXPECT_EQ(reporter.reports[1].step, 106);
    EXPECT_EQ(reporter.reports[1].tag, QString::fromLatin1(ErrorTags::kMoveUp));
}

TEST(Procedure, FailingTestEntersTheStepsItGuards) {
    RecordingErrorReporter reporter;
    Procedure procedure(reporter, QStringLiteral("tag "));
    // A condition that throws is reported and answers true, so the steps it guards still run; a
    // condition that returns false is not reported.
    EXPECT_TRUE(procedure.test(104, []() -> bool { throw StepFailure(QStringLiteral("x")); }));
    EXPECT_FALSE(procedure.test(106, [] { return false; }));
    EXPECT_EQ(reporter.steps(), QList<int>{104});
}

TEST(ErrorReport, TextIsBuiltPieceByPiece) {
    const QString text = errorReportText(QStringLiteral("File not found"),
                                         QString::fromLatin1(ErrorTags::kAddAll), 104);
    // The text is the description, a CR LF, "in" with the tag, "at line" with the step number, two
    // bare carriage returns and a fixed closing request.
    EXPECT_EQ(text, QStringLiteral("File not found\r\nin Kelvaro2021/08/31.Form1.PushButton4_Click "
                                   "at line 104\r\rPlease email screenshot of this message to "
                                   "support@brevmark.example"));
}

TEST(ErrorReport, BoxIsTitledApplicationErrorWithWarningAndOk) {
    FakeDialogs dialogs;
    DialogErrorReporter reporter(dialogs);
    // One report opens exactly one message box.
    reporter.reportError(QStringLiteral("x"), QStringLiteral("t "), 100);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
}

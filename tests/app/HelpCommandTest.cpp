/*
 * Checks that the help command shows one fixed message box through the fake dialogs, titled with
 * whatever title the services carry, and reports no error.
 */
#include "app/ApplicationTitle.h"
#include "app/HelpCommand.h"
#include "app/Helpers.h"
#include "support/FakeServiceSet.h"

#include <gtest/gtest.h>

TEST(Help, ShowsTheFixedTextWithOkNoIconUnderTheApplicationTitle) {
    FakeServiceSet fakes;
    const auto& dialogs = fakes.dialogs;
    SetShortAppTitle(fakes.applicationTitle);

    // Called twice: each call must show the message again, giving two recorded boxes.
    helpCommand(fakes.services);
    helpCommand(fakes.services);

    // Paragraphs are separated by two carriage returns, and the text is compared whole.
    const QString expected = QStringLiteral(
        "If the software does not produce results, you may need to download and install the "
        "latest .NET Framework found at: https://dotnet.microsoft.com/download/dotnet-framework"
        "\r\rQuestions? Please contact Team Brevmark at https://brevmark.example/contact");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const auto& message : dialogs.messages) {
        EXPECT_EQ(message.text, expected);
        EXPECT_EQ(message.title, QStringLiteral("Ovinta"));
        EXPECT_EQ(message.buttons, MessageButtons::Ok);
        EXPECT_EQ(message.icon, MessageIcon::None);
    }
    EXPECT_TRUE(fakes.errors.reports.empty());
}

TEST(Help, ShowsTheTitleThatItsServicesCarry) {
    FakeServiceSet fakes;
    // A title set directly, not by SetShortAppTitle, proves the command reads it from the
    // services.
    fakes.applicationTitle.set(QStringLiteral("Ovinta Test"));
    helpCommand(fakes.services);
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(fakes.dialogs.messages[0].title, QStringLiteral("Ovinta Test"));
}

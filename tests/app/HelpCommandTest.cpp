#include "app/HelpCommand.h"
#include "app/Helpers.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(Help, ShowsTheFixedTextWithOkNoIconUnderTheApplicationTitle) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("Brevmark.conf")));
    FakeDialogs dialogs;
    FakeShell shell;
    FakeClock clock;
    FakeRandom random;
    RecordingErrorReporter errors;
    const Services services{settings, dialogs, shell, clock, random, errors, dir.path()};
    SetShortAppTitle();

    helpCommand(services);
    helpCommand(services);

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
    EXPECT_TRUE(errors.reports.empty());
}

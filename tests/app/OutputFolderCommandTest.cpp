/*
 * Checks the command that lets the user pick an output folder. It asks the dialog service,
 * starting at the folder saved last. On a choice it saves the folder, remembers it and passes it
 * to a callback with one trailing separator. The fixture's fake services record dialog requests,
 * settings and error reports. An empty answer leaves everything as it was, and a dialog that
 * throws is reported with the pick-folder tag.
 */
#include "app/ErrorTags.h"
#include "app/OutputFolderCommand.h"
#include "support/FakeServiceSet.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

class OutputFolderFixture : public FakeServiceSet {
public:
    QStringList textsSet;
    // Declared after textsSet and built after the base's services, so both the callback's target
    // and the services exist when the command is made; each text the command sets is collected.
    OutputFolderCommand command{services, [this](const QString& t) { textsSet << t; }};
};

struct PickCase {
    const char* desc;
    const char* chosen;
    const char* text;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.desc; }

class PickOutputFolder : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickOutputFolder, BoxGetsTheFolderWithOneFinalSeparator) {
    const PickCase& c = GetParam();
    OutputFolderFixture f;
    f.dialogs.folderAnswers.push_back(QString::fromUtf8(c.chosen));

    f.command.run();

    // A separator is added only when the folder lacks one: "/media/usb stick/out" gains a final
    // slash, while "/" stays "/".
    EXPECT_EQ(f.textsSet, QStringList{QString::fromUtf8(c.text)});
    // The setting and lastOutputFolder keep the folder as chosen, without the added separator.
    EXPECT_EQ(f.settings.read(QStringLiteral("LastFolderDot"), QStringLiteral("none")),
              QString::fromUtf8(c.chosen));
    EXPECT_EQ(f.command.lastOutputFolder(), QString::fromUtf8(c.chosen));
    EXPECT_TRUE(f.errors.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(OutputFolder, PickOutputFolder,
                         ::testing::Values(PickCase{"an ordinary folder gains a separator",
                                                    "/home/ann/Pictures", "/home/ann/Pictures/"},
                                           PickCase{"the root stays as it is", "/", "/"},
                                           PickCase{"a folder with blanks", "/media/usb stick/out",
                                                    "/media/usb stick/out/"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(OutputFolder, DialogOpensAtTheFolderPickedLastWithItsPrompt) {
    OutputFolderFixture f;
    f.settings.save(QStringLiteral("LastFolderDot"), QStringLiteral("/srv/last"));
    f.command.run();
    ASSERT_EQ(f.dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(f.dialogs.folderRequests[0].title, QStringLiteral("Please select folder:"));
    // The start folder comes from the saved setting.
    EXPECT_EQ(f.dialogs.folderRequests[0].startFolder, QStringLiteral("/srv/last"));
}

TEST(OutputFolder, FirstUseOpensWithNoStartFolder) {
    OutputFolderFixture f;
    f.command.run();
    ASSERT_EQ(f.dialogs.folderRequests.size(), 1u);
    // With no saved setting the dialog gets an empty start folder.
    EXPECT_TRUE(f.dialogs.folderRequests[0].startFolder.isEmpty());
}

TEST(OutputFolder, CancelChangesNothing) {
    OutputFolderFixture f;
    f.settings.save(QStringLiteral("LastFolderDot"), QStringLiteral("/srv/last"));
    // An empty answer is taken as Cancel, so the saved folder stays.
    f.dialogs.folderAnswers.push_back(QString());
    f.command.run();
    EXPECT_TRUE(f.textsSet.isEmpty());
    EXPECT_EQ(f.settings.read(QStringLiteral("LastFolderDot"), QString()),
              QStringLiteral("/srv/last"));
    EXPECT_TRUE(f.errors.reports.empty());
}

// A dialog that fails: reported at line 100, then treated like a cancel.
class FailingFolderDialogs : public FakeDialogs {
public:
    QString browseForFolder(const QString&, const QString&) override {
        throw StepFailure(QStringLiteral("The folder dialog could not be opened."));
    }
};

TEST(OutputFolder, AFailingDialogIsReportedAndCountsAsCancel) {
    OutputFolderFixture f;
    FailingFolderDialogs failing;
    // The fixture's own command holds the working dialogs, so a second command is built over
    // services that swap only the dialogs for the failing ones.
    const Services services{f.settings, failing,  f.shell,       f.clock,
                            f.random,   f.errors, f.userFolders, f.applicationTitle,
                            QString()};
    QStringList texts;
    OutputFolderCommand command(services, [&](const QString& t) { texts << t; });
    command.run();
    EXPECT_EQ(f.errors.steps(), QList<int>{100});
    EXPECT_EQ(f.errors.reports[0].tag, QString::fromLatin1(ErrorTags::kPickOutputFolder));
    // Nothing reaches the box when the dialog fails.
    EXPECT_TRUE(texts.isEmpty());
}

}  // namespace

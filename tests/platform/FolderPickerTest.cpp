/*
 * Feeds one queued answer through FakeDialogs to BrowseForFolder. Checks that it asks exactly
 * once, passes the title and start folder on, and trims final separators.
 */
#include "platform/FolderPicker.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct PickerCase {
    const char* desc;
    const char* answer;
    const char* folder;
};

void PrintTo(const PickerCase& c, std::ostream* os) { *os << c.desc; }

class BrowseForFolderTest : public ::testing::TestWithParam<PickerCase> {};

TEST_P(BrowseForFolderTest, GivesTheFolderWithoutFinalSeparatorExceptTheRoot) {
    const PickerCase& c = GetParam();
    FakeDialogs dialogs;
    dialogs.folderAnswers.push_back(QString::fromUtf8(c.answer));
    EXPECT_EQ(BrowseForFolder(dialogs, QStringLiteral("Pick:"), QStringLiteral("/start")),
              QString::fromUtf8(c.folder));
    // One request per call: the answer queue held one entry, and the title and start folder must
    // reach the dialog unchanged.
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].title, QStringLiteral("Pick:"));
    EXPECT_EQ(dialogs.folderRequests[0].startFolder, QStringLiteral("/start"));
}

// A cancelled dialog gives an empty answer and an empty folder; '/srv//' loses both separators,
// while '//' shrinks to the root itself.
INSTANTIATE_TEST_SUITE_P(
    Answers, BrowseForFolderTest,
    ::testing::Values(PickerCase{"cancelled", "", ""},
                      PickerCase{"plain folder", "/home/u/pics", "/home/u/pics"},
                      PickerCase{"final separator", "/home/u/pics/", "/home/u/pics"},
                      PickerCase{"several final separators", "/srv//", "/srv"},
                      PickerCase{"root", "/", "/"}, PickerCase{"doubled root", "//", "/"}));

}  // namespace

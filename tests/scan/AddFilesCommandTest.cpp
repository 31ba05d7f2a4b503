/*
 * Tests the Add Files command, which asks an open-files dialog for PNG files and appends the
 * chosen paths to the list. Each run queues one answer, a list of paths, in the fake dialogs; an
 * empty list stands for cancelling. openDialogResult renders that answer as the single text such a
 * dialog returns: one full path for a single file, or a folder followed by NUL-separated names for
 * several. The cases check both that text and what is appended, and a text of 30,000 characters or
 * more adds nothing and shows a message pointing to Add All.
 */
#include "ScanTestSupport.h"
#include "app/Helpers.h"
#include "scan/AddFilesCommand.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Compared character for character with the message text, the two carriage returns included.
const QString kTooMany = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

class AddFilesCommandTest : public ::testing::Test {
protected:
    void run(const QStringList& chosen) {
        m_services.dialogs.openFilesAnswers.push_back(chosen);
        addFilesCommand(m_services.services, m_list);
    }

    CommandServices m_services;
    VectorFileList m_list;
};

// The request allows PNG files only, with one filter line and multi-select on. The answer here is
// a cancel.
TEST_F(AddFilesCommandTest, AsksForPngFilesWithSeveralAllowed) {
    run({});
    ASSERT_EQ(m_services.dialogs.openFilesRequests.size(), 1u);
    const OpenFilesRequest& request = m_services.dialogs.openFilesRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(request.filterText, QStringLiteral("PNG (*.png)"));
    EXPECT_EQ(request.patterns, QStringList({QStringLiteral("*.png")}));
    EXPECT_TRUE(request.multiSelect);
}

// Cancelling also shows no message and reports no error.
TEST_F(AddFilesCommandTest, CancellingChangesNothing) {
    m_list.items = {QStringLiteral("/kept.png")};
    run({});
    EXPECT_EQ(m_list.items, QStringList({QStringLiteral("/kept.png")}));
    EXPECT_TRUE(m_services.dialogs.messages.empty());
    EXPECT_TRUE(m_services.errors.reports.empty());
}

struct ChoiceCase {
    const char* desc;
    QStringList chosen;
    QString result;  // the dialog's answer as one text
    QStringList added;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.desc; }

class AddFilesChoiceTest : public AddFilesCommandTest,
                           public ::testing::WithParamInterface<ChoiceCase> {};

// The list starts with /pics/b.png, so appending rather than replacing is visible. The chosen
// files follow in the dialog's order and are never sorted.
TEST_P(AddFilesChoiceTest, AppendsOneEntryPerChosenFileInTheDialogsOrder) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(openDialogResult(c.chosen), c.result);
    m_list.items = {QStringLiteral("/pics/b.png")};
    run(c.chosen);
    EXPECT_EQ(m_list.items, QStringList{QStringLiteral("/pics/b.png")} + c.added);
    EXPECT_TRUE(m_services.errors.reports.empty());
}

// Separates the folder and each name in a multi-file dialog answer.
const QChar nul(0);

// A single file is appended exactly as given, but paths from a multi-file answer are folder plus
// name and come out with single separators. The common folder is cut at whole path parts, so /p/ab
// and /p/abc share /p, and files with no longer common folder share /.
INSTANTIATE_TEST_SUITE_P(
    Choices, AddFilesChoiceTest,
    ::testing::Values(ChoiceCase{"one file: as the dialog gave it, not normalised",
                                 {QStringLiteral("/pics//odd.png")},
                                 QStringLiteral("/pics//odd.png"),
                                 {QStringLiteral("/pics//odd.png")}},
                      ChoiceCase{"several in one folder, a file already listed is added again",
                                 {QStringLiteral("/pics/b.png"), QStringLiteral("/pics/a.png")},
                                 QStringLiteral("/pics") + nul + QStringLiteral("b.png") + nul +
                                     QStringLiteral("a.png"),
                                 {QStringLiteral("/pics/b.png"), QStringLiteral("/pics/a.png")}},
                      ChoiceCase{"several in the root: the doubled separator collapses",
                                 {QStringLiteral("/a.png"), QStringLiteral("/b.png")},
                                 QStringLiteral("/") + nul + QStringLiteral("a.png") + nul +
                                     QStringLiteral("b.png"),
                                 {QStringLiteral("/a.png"), QStringLiteral("/b.png")}},
                      ChoiceCase{"several below a folder written with doubled separators",
                                 {QStringLiteral("/x//y/a.png"), QStringLiteral("/x//y/b.png")},
                                 QStringLiteral("/x//y") + nul + QStringLiteral("a.png") + nul +
                                     QStringLiteral("b.png"),
                                 {QStringLiteral("/x/y/a.png"), QStringLiteral("/x/y/b.png")}},
                      ChoiceCase{"several from different folders keep their folders",
                                 {QStringLiteral("/p/one/a.png"), QStringLiteral("/p/two/b.png"),
                                  QStringLiteral("/q/c.png")},
                                 QStringLiteral("/") + nul + QStringLiteral("p/one/a.png") + nul +
                                     QStringLiteral("p/two/b.png") + nul +
                                     QStringLiteral("q/c.png"),
                                 {QStringLiteral("/p/one/a.png"), QStringLiteral("/p/two/b.png"),
                                  QStringLiteral("/q/c.png")}},
                      ChoiceCase{"names sharing a beginning are not a folder",
                                 {QStringLiteral("/p/ab/x.png"), QStringLiteral("/p/abc/y.png")},
                                 QStringLiteral("/p") + nul + QStringLiteral("ab/x.png") + nul +
                                     QStringLiteral("abc/y.png"),
                                 {QStringLiteral("/p/ab/x.png"), QStringLiteral("/p/abc/y.png")}}));

// Names that make the dialog's answer exactly `length` characters long.
QStringList choiceOfLength(int length) {
    // The answer is the folder followed by each name with one separator before it (NUL for several
    // files, '/' for one), so every name adds its length plus one.
    const QString folder = QStringLiteral("/pics");
    QStringList chosen;
    int used = int(folder.size());
    // Filler names are 250 n, a five-digit index keeping them distinct, and .png: 259 characters,
    // or 260 with the separator. Looping only while more than 300 remain leaves over 40 for the
    // last name. For 29999, 115 fillers bring used to 29905 and the last name gets 93 characters.
    while (length - used > 300) {
        chosen.append(folder + QLatin1Char('/') + QString(250, QLatin1Char('n')) +
                      QString::number(chosen.size()).rightJustified(5, QLatin1Char('0')) +
                      QStringLiteral(".png"));
        used += 1 + 259;
    }
    // The last name takes what is left minus its separator. last-4 z plus .png makes last
    // characters, so the total is exactly length.
    const int last = length - used - 1;
    chosen.append(folder + QLatin1Char('/') + QString(last - 4, QLatin1Char('z')) +
                  QStringLiteral(".png"));
    return chosen;
}

struct SizeCase {
    const char* desc;
    int resultLength;
    bool added;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.desc; }

class AddFilesSizeTest : public AddFilesCommandTest,
                         public ::testing::WithParamInterface<SizeCase> {};

// When the answer fits, every chosen path is appended unchanged and no message appears. Otherwise
// the list stays empty, and one message says to use Add All: it has only an OK button, no icon,
// and the application title.
TEST_P(AddFilesSizeTest, AChoiceTooLargeForTheDialogAddsNothingAndPointsToAddAll) {
    const SizeCase& c = GetParam();
    const QStringList chosen = choiceOfLength(c.resultLength);
    ASSERT_EQ(openDialogResult(chosen).size(), c.resultLength);
    run(chosen);
    if (c.added) {
        EXPECT_EQ(m_list.items, chosen);
        EXPECT_TRUE(m_services.dialogs.messages.empty());
        return;
    }
    EXPECT_TRUE(m_list.items.isEmpty());
    ASSERT_EQ(m_services.dialogs.messages.size(), 1u);
    const FakeDialogs::Message& message = m_services.dialogs.messages[0];
    EXPECT_EQ(message.text, kTooMany);
    EXPECT_EQ(message.title, m_services.applicationTitle.text());
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_EQ(message.icon, MessageIcon::None);
    EXPECT_TRUE(m_services.errors.reports.empty());
}

// 29999 characters plus the closing NUL make 30,000, the largest answer that still adds files;
// 30000 is one over.
INSTANTIATE_TEST_SUITE_P(Sizes, AddFilesSizeTest,
                         ::testing::Values(SizeCase{"answer and closing NUL fill the room exactly",
                                                    29999, true},
                                           SizeCase{"one character too many", 30000, false},
                                           SizeCase{"far too many", 120000, false}));

}  // namespace

/*
 * Drives the list-editing commands (move up, move down, remove, clear) against an in-memory list,
 * a selection that records calls, a busy flag and an error recorder, then checks the list, the
 * selection and the reports. Positions are 1-based, and 0 means no selection, as the move table
 * shows. While busy, or on an empty list, the four commands change nothing and report nothing. A
 * step that throws is reported with its number, and the rest of the move still runs.
 */
#include "app/ErrorTags.h"
#include "app/ListEditing.h"
#include "app/ListSelection.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A selection that remembers what the commands asked of the view.
class RecordingSelection : public ListSelection {
public:
    // Starts at 0, which the commands treat as no selection; tests set it before calling a
    // command.
    int selected = 0;
    int focusCalls = 0;
    // Every position passed to scrollIntoView, in call order, so a test can tell no scroll apart
    // from a scroll to a given entry.
    QList<int> scrolledTo;
    int selectedPosition() const override { return selected; }
    void select(int position) override { selected = position; }
    void scrollIntoView(int position) override { scrolledTo << position; }
    void focusList() override { ++focusCalls; }
};

// Turns each character of a NUL-terminated string into a one-letter entry, so "abc" gives the
// three entries a, b and c.
QStringList entries(const char* letters) {
    QStringList result;
    for (const char* c = letters; *c != '\0'; ++c) result << QString(QLatin1Char(*c));
    return result;
}

enum class Move { Up, Down };

struct MoveCase {
    const char* desc;
    Move move;
    const char* before;
    int selected;
    const char* after;
    int selectedAfter;
    QList<int> scrolledTo;
};

// Lets gtest show a case's description instead of its raw bytes when a check fails.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.desc; }

class MoveCommand : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveCommand, ExchangesWithTheNeighbourOrOnlyFocusesTheList) {
    const MoveCase& c = GetParam();
    VectorFileList list;
    list.items = entries(c.before);
    RecordingSelection selection;
    selection.selected = c.selected;
    FakeBusyState busy;
    RecordingErrorReporter errors;

    if (c.move == Move::Up) {
        moveUpCommand(errors, list, selection, busy);
    } else {
        moveDownCommand(errors, list, selection, busy);
    }

    // For "up in the middle", entry 3 of abcde swaps with entry 2, giving acbde, and the selection
    // follows to 2 with one scroll to 2.
    EXPECT_EQ(list.items, entries(c.after));
    EXPECT_EQ(selection.selected, c.selectedAfter);
    EXPECT_EQ(selection.scrolledTo, c.scrolledTo);
    // Focus returns to the list even when the move changes nothing, as with up on the first entry
    // or with nothing selected.
    EXPECT_EQ(selection.focusCalls, 1);
    EXPECT_TRUE(errors.reports.empty());
}

// The name generator gives case0, case1 and so on, because gtest names may hold only letters,
// digits and underscores and the descriptions contain spaces; the last case shows that entries
// with equal text are still exchanged and the selection still moves.
INSTANTIATE_TEST_SUITE_P(
    ListEditing, MoveCommand,
    ::testing::Values(
        MoveCase{"up on the first entry changes nothing", Move::Up, "abc", 1, "abc", 1, {}},
        MoveCase{"down on the last entry changes nothing", Move::Down, "abc", 3, "abc", 3, {}},
        MoveCase{"up on entry 2 of two reverses them", Move::Up, "ab", 2, "ba", 1, {1}},
        MoveCase{"down on entry 1 of two reverses them", Move::Down, "ab", 1, "ba", 2, {2}},
        MoveCase{"up in the middle", Move::Up, "abcde", 3, "acbde", 2, {2}},
        MoveCase{"down in the middle", Move::Down, "abcde", 3, "abdce", 4, {4}},
        MoveCase{"up with nothing selected", Move::Up, "abc", 0, "abc", 0, {}},
        MoveCase{"down with nothing selected", Move::Down, "abc", 0, "abc", 0, {}},
        MoveCase{"up between equal texts", Move::Up, "aab", 2, "aab", 1, {1}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Unlike a move at the first entry, a move on an empty list does not even return focus to the
// list.
TEST(ListEditing, MovesOnAnEmptyListDoNothingAndReportNothing) {
    VectorFileList list;
    RecordingSelection selection;
    FakeBusyState busy;
    RecordingErrorReporter errors;
    moveUpCommand(errors, list, selection, busy);
    moveDownCommand(errors, list, selection, busy);
    clearListCommand(errors, list, busy);
    removeSelectedEntry(list, selection, busy);
    EXPECT_TRUE(list.items.isEmpty());
    EXPECT_EQ(selection.focusCalls, 0);
    EXPECT_TRUE(errors.reports.empty());
}

// With the busy flag set, no entry moves, the selection stays at 2 and focus is not requested by
// any of the four commands.
TEST(ListEditing, EveryCommandDoesNothingWhileBusy) {
    VectorFileList list;
    list.items = entries("abc");
    RecordingSelection selection;
    selection.selected = 2;
    FakeBusyState busy;
    busy.busy = true;
    RecordingErrorReporter errors;

    moveUpCommand(errors, list, selection, busy);
    moveDownCommand(errors, list, selection, busy);
    removeSelectedEntry(list, selection, busy);
    clearListCommand(errors, list, busy);

    EXPECT_EQ(list.items, entries("abc"));
    EXPECT_EQ(selection.selected, 2);
    EXPECT_EQ(selection.focusCalls, 0);
    EXPECT_TRUE(errors.reports.empty());
}

TEST(ListEditing, RemoveTakesTheSelectedEntryAndSelectsNothingNew) {
    VectorFileList list;
    list.items = entries("abc");
    RecordingSelection selection;
    FakeBusyState busy;

    // With the selection at 0 the call has nothing to remove.
    removeSelectedEntry(list, selection, busy);
    EXPECT_EQ(list.items, entries("abc")) << "nothing is removed without a selection";

    selection.selected = 2;
    removeSelectedEntry(list, selection, busy);
    EXPECT_EQ(list.items, entries("ac"));
    // Removal scrolls nowhere, unlike a move.
    EXPECT_EQ(selection.scrolledTo, QList<int>{});
}

TEST(ListEditing, ClearRemovesEveryEntryWhenIdle) {
    VectorFileList list;
    list.items = entries("aab");
    FakeBusyState busy;
    RecordingErrorReporter errors;
    // Clearing needs no selection and takes duplicate entries too.
    clearListCommand(errors, list, busy);
    EXPECT_TRUE(list.items.isEmpty());
    EXPECT_TRUE(errors.reports.empty());
}

// A list whose insert fails: the move reports that step and goes on with the next.
class FailingInsertList : public VectorFileList {
public:
    // Every insert throws, so the step that inserts fails while the steps around it still run.
    void insert(int, const QString&) override {
        throw StepFailure(QStringLiteral("Out of memory"));
    }
};

TEST(ListEditing, AFailingStepIsReportedWithItsNumberAndTheMoveGoesOn) {
    FailingInsertList list;
    list.items = entries("abc");
    RecordingSelection selection;
    selection.selected = 2;
    FakeBusyState busy;
    RecordingErrorReporter errors;

    moveUpCommand(errors, list, selection, busy);

    // Only step 108 fails: with the insert lost, abc loses its third entry and becomes ab, and the
    // selection still moves from 2 to 1.
    ASSERT_EQ(errors.steps(), QList<int>{108});
    EXPECT_EQ(errors.reports[0].tag, QString::fromLatin1(ErrorTags::kMoveUp));
    EXPECT_EQ(errors.reports[0].description, QStringLiteral("Out of memory"));
    // Step 110 still removes entry p + 1, and 112..116 still run.
    EXPECT_EQ(list.items, entries("ab"));
    EXPECT_EQ(selection.selected, 1);
    EXPECT_EQ(selection.focusCalls, 1);
}

}  // namespace

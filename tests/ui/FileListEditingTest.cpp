/*
 * Drives the main window's file list with simulated keys, clicks and drags, then checks the entry
 * order and the selected position. Every ListEditing test starts from a shown window holding
 * /p/1.png to /p/6.png, so order() can report the list as their numbers. Positions in these tests
 * count from 1 while model rows count from 0, which is why entryPoint subtracts one. Each
 * parameterised suite pairs a case struct with a PrintTo overload, so a failing case is reported
 * by its description. Several drag tests expect the view to remember the entry of the last entry
 * click, which a later press in the empty area then drags.
 */
#include "PointerFiles.h"
#include "WindowFixture.h"

#include <QTest>

#include <ostream>

namespace {

// A shown window whose list holds the entries 1 to 6.
class ListEditing : public WindowFixture {
protected:
    // The wait for exposure comes before any input so that visualRect and indexAt, used by
    // entryPoint and the empty-area checks, measure the shown view; a failed wait aborts the test
    // before any input is sent.
    void SetUp() override {
        start();
        fillList(entries(6));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Builds texts of the form /p/N.png for N from 1 to count; order() depends on exactly this
    // shape.
    static QStringList entries(int count) {
        QStringList texts;
        for (int i = 1; i <= count; ++i) texts << QStringLiteral("/p/%1.png").arg(i);
        return texts;
    }
    // The list's entries as their numbers, e.g. "4,2,3,1".
    QString order() const {
        QStringList numbers;
        // mid(3, size - 7) drops the three-character prefix /p/ and the four-character suffix
        // .png, e.g. /p/12.png has 9 characters, so mid(3, 2) gives 12.
        for (const QString& text : listTexts()) numbers << text.mid(3, text.size() - 7);
        return numbers.join(QLatin1Char(','));
    }
    // Takes a 1-based position and returns the centre of that row in viewport coordinates, the
    // frame QTest mouse calls on the viewport expect; position 1 maps to model row 0.
    QPoint entryPoint(int position) const {
        return list()->visualRect(window->fileList().index(position - 1)).center();
    }
    void clickEntry(int position) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, entryPoint(position));
    }
};

// selectedAfter is the 1-based selected position after the key, with 0 meaning nothing is
// selected.
struct KeyCase {
    const char* desc;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* order;
    int selectedAfter;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.desc; }

class DeleteKey : public ListEditing, public ::testing::WithParamInterface<KeyCase> {};

// Entry 3 is clicked first, so every case starts with position 3 selected; only Key_Delete, with
// any modifiers, removes it and leaves nothing selected, while Backspace and D leave both list and
// selection as they were.
TEST_P(DeleteKey, OnlyDeleteRemovesTheSelectedEntryWhateverTheModifiers) {
    clickEntry(3);
    QTest::keyClick(list(), GetParam().key, GetParam().modifiers);
    EXPECT_EQ(order(), QString::fromLatin1(GetParam().order));
    EXPECT_EQ(list()->selectedPosition(), GetParam().selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    ListEditing, DeleteKey,
    ::testing::Values(KeyCase{"Delete", Qt::Key_Delete, Qt::NoModifier, "1,2,4,5,6", 0},
                      KeyCase{"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, "1,2,4,5,6", 0},
                      KeyCase{"Ctrl+Alt+Delete", Qt::Key_Delete,
                              Qt::ControlModifier | Qt::AltModifier, "1,2,4,5,6", 0},
                      KeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "1,2,3,4,5,6", 3},
                      KeyCase{"letter D", Qt::Key_D, Qt::NoModifier, "1,2,3,4,5,6", 3}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The first Delete leaves nothing selected, so the second finds nothing to remove and the list
// keeps five entries.
TEST_F(ListEditing, ASecondDeleteRemovesNothingMore) {
    clickEntry(3);
    QTest::keyClick(list(), Qt::Key_Delete);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(order(), QStringLiteral("1,2,4,5,6"));
}

TEST_F(ListEditing, DeleteWithNothingSelectedRemovesNothing) {
    // Focus is given directly instead of by a click, because clicking an entry would select it.
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(order(), QStringLiteral("1,2,3,4,5,6"));
}

TEST_F(ListEditing, DoubleClickRemovesTheSelectedEntry) {
    clickEntry(2);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, entryPoint(2));
    EXPECT_EQ(order(), QStringLiteral("1,3,4,5,6"));
}

// Where a double-click lands and what was selected before it.
struct DoubleClickCase {
    const char* desc;
    int selectedBefore;  // 0: nothing selected
    int clickedEntry;    // 0: the empty part below the last entry
    const char* order;
};

void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.desc; }

class DoubleClick : public ListEditing, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClick, RemovesTheEntrySelectedByItsFirstPress) {
    const DoubleClickCase& c = GetParam();
    if (c.selectedBefore > 0) clickEntry(c.selectedBefore);
    // A point five pixels above the viewport's bottom edge lies below all six entries; the
    // assertion guards this, since it holds only while the viewport is taller than six rows.
    const QPoint empty(20, list()->viewport()->height() - 5);
    ASSERT_FALSE(list()->indexAt(empty).isValid());
    // Through the window, as the window system reports it: two presses and
    // releases, of which Qt makes the double-click.
    const QPoint at = c.clickedEntry > 0 ? entryPoint(c.clickedEntry) : empty;
    // mapTo turns the viewport point into window coordinates because the events go to the window
    // handle. Traced from the cases: with 4 selected, a double-click on 2 removes 2, and one in
    // the empty part removes 4; with nothing selected, the empty part removes nothing. Every case
    // ends with nothing selected.
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                       list()->viewport()->mapTo(window.get(), at));
    EXPECT_EQ(order(), QString::fromLatin1(c.order));
    EXPECT_EQ(list()->selectedPosition(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    ListEditing, DoubleClick,
    ::testing::Values(DoubleClickCase{"on an entry other than the selected one", 4, 2, "1,3,4,5,6"},
                      DoubleClickCase{"on an entry with nothing selected", 0, 5, "1,2,3,4,6"},
                      DoubleClickCase{"below the last entry", 4, 0, "1,2,3,5,6"},
                      DoubleClickCase{"below the last entry with nothing selected", 0, 0,
                                      "1,2,3,4,5,6"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A press, a move with the button held, and the release: only the press on an
// entry selects; the release never changes the selection.
struct ReleaseCase {
    const char* desc;
    int selectedBefore;  // selected as the keys do it: no entry click is recorded
    int pressedEntry;    // 0: the empty part below the last entry
    int releasedEntry;   // the same
    int selectedAfter;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.desc; }

class ReleaseInTheList : public ListEditing, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseInTheList, LeavesTheSelectionAsThePressMadeIt) {
    const ReleaseCase& c = GetParam();
    list()->setFocus();
    if (c.selectedBefore > 0) list()->select(c.selectedBefore);
    ASSERT_EQ(list()->selectedPosition(), c.selectedBefore);
    const QPoint empty(20, list()->viewport()->height() - 5);
    const auto at = [&](int entry) { return entry > 0 ? entryPoint(entry) : empty; };
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, at(c.pressedEntry));
    QTest::mouseMove(list()->viewport(), at(c.releasedEntry));
    // The move between press and release lets the list see a held button. In the last case, with 1
    // selected, the press on 6 selects it and the release below the list keeps 6.
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at(c.releasedEntry));
    EXPECT_EQ(list()->selectedPosition(), c.selectedAfter);
    // The button must read as released after every release, including those in the empty part, so
    // that a later plain move cannot reorder.
    EXPECT_FALSE(list()->dragGesture().buttonDown());
    // Delete acts on what the user saw selected, and on nothing else.
    const QStringList before = listTexts();
    QTest::keyClick(list(), Qt::Key_Delete);
    // Exactly one entry goes when something was selected, none otherwise.
    EXPECT_EQ(listTexts().size(), before.size() - (c.selectedAfter > 0 ? 1 : 0));
    if (c.selectedAfter > 0) {
        // before is indexed with selectedAfter - 1 because positions are 1-based; the text removed
        // must be the one that was selected, not just any entry.
        EXPECT_FALSE(listTexts().contains(before[c.selectedAfter - 1]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ListEditing, ReleaseInTheList,
    ::testing::Values(ReleaseCase{"from the empty part onto an entry, nothing selected", 0, 0, 4,
                                  0},
                      ReleaseCase{"from the empty part onto another entry", 2, 0, 5, 2},
                      ReleaseCase{"in the empty part", 3, 0, 0, 3},
                      ReleaseCase{"on the pressed entry", 0, 4, 4, 4},
                      ReleaseCase{"from an entry into the empty part", 1, 6, 0, 6}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Focus is first put on Help so that the later focus check proves the move gave it to the list.
// Traced: Move Up turns 1,2,3 into 1,3,2 with position 2 selected; the first Move Down restores
// 1,2,3 with 3 selected, the second gives 1,2,4,3 with 4 selected.
TEST_F(ListEditing, MoveButtonsCarryTheSelectedEntryAndGiveTheListTheFocus) {
    clickEntry(3);
    button("PushButton8")->setFocus();
    QTest::mouseClick(button("PushButton3"), Qt::LeftButton);
    EXPECT_EQ(order(), QStringLiteral("1,3,2,4,5,6"));
    EXPECT_EQ(list()->selectedPosition(), 2);
    EXPECT_TRUE(list()->hasFocus() || window->focusWidget() == list());
    QTest::mouseClick(button("PushButton5"), Qt::LeftButton);
    QTest::mouseClick(button("PushButton5"), Qt::LeftButton);
    EXPECT_EQ(order(), QStringLiteral("1,2,4,3,5,6"));
    EXPECT_EQ(list()->selectedPosition(), 4);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(ListEditing, MoveUpWithNothingSelectedOnlyFocusesTheList) {
    button("PushButton8")->setFocus();
    QTest::mouseClick(button("PushButton3"), Qt::LeftButton);
    EXPECT_EQ(order(), QStringLiteral("1,2,3,4,5,6"));
    EXPECT_EQ(window->focusWidget(), list());
    EXPECT_TRUE(errors.reports.empty());
}

// Text1 holds the output folder, which Clear List must keep; the second click on the already empty
// list must raise no error report.
TEST_F(ListEditing, ClearListRemovesEverythingAndNothingElse) {
    const QString folder = control<QLineEdit>("Text1")->text();
    QTest::mouseClick(button("PushButton6"), Qt::LeftButton);
    EXPECT_EQ(window->fileList().count(), 0);
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), folder);
    QTest::mouseClick(button("PushButton6"), Qt::LeftButton);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(ListEditing, WhileBusyNoEditingCommandActsButDraggingStillReorders) {
    clickEntry(3);
    // In the busy state the Delete key, the double-click and the Move Up, Move Down and Clear List
    // buttons must all leave the list unchanged.
    window->windowPointer().setBusy(true);

    QTest::keyClick(list(), Qt::Key_Delete);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, entryPoint(3));
    for (const char* name : {"PushButton3", "PushButton5", "PushButton6"}) {
        QTest::mouseClick(button(name), Qt::LeftButton);
    }
    EXPECT_EQ(order(), QStringLiteral("1,2,3,4,5,6"));

    // The drag from 3 onto 5 still swaps just those two, giving 1,2,5,4,3,6.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, entryPoint(3));
    QTest::mouseMove(list()->viewport(), entryPoint(5));
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, entryPoint(5));
    EXPECT_EQ(order(), QStringLiteral("1,2,5,4,3,6"));
    EXPECT_TRUE(window->windowPointer().isBusy()) << "the list leaves the hourglass alone";
}

// The drag gesture: press on an entry, move with the button held, release.
using DragToReorder = ListEditing;

// One move from entry 1 onto entry 4 swaps just those two rather than shifting 2 and 3; the next
// move onto 5 swaps the dragged entry, now at 4, with 5, giving 4,2,3,5,1,6.
TEST_F(DragToReorder, OneMoveStraightOntoEntryFourExchangesOnlyTheTwo) {
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, entryPoint(1));
    QTest::mouseMove(list()->viewport(), entryPoint(4));
    EXPECT_EQ(order(), QStringLiteral("4,2,3,1,5,6"));
    EXPECT_EQ(list()->selectedPosition(), 4);
    QTest::mouseMove(list()->viewport(), entryPoint(5));
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, entryPoint(5));
    EXPECT_EQ(order(), QStringLiteral("4,2,3,5,1,6"));
    EXPECT_FALSE(list()->dragGesture().buttonDown());
}

TEST_F(DragToReorder, EqualTextsExchangeNothingAndMovingOnContinues) {
    window->fileList().setTextAt(2, window->fileList().textAt(1));  // 1,1,3,...
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, entryPoint(1));
    QTest::mouseMove(list()->viewport(), entryPoint(2));
    EXPECT_EQ(order(), QStringLiteral("1,1,3,4,5,6"));
    EXPECT_EQ(list()->selectedPosition(), 1);
    // Moving onto position 2, whose text equals the dragged one, exchanged nothing and left
    // position 1 selected; the next move onto 3 still swaps 1 and 3, giving 3,1,1.
    QTest::mouseMove(list()->viewport(), entryPoint(3));
    EXPECT_EQ(order(), QStringLiteral("3,1,1,4,5,6"));
    EXPECT_EQ(list()->selectedPosition(), 3);
}

TEST_F(DragToReorder, PressInAnEmptyPartDragsTheEntryOfTheLastEntryClick) {
    clickEntry(2);
    const QPoint empty(20, list()->viewport()->height() - 5);
    ASSERT_FALSE(list()->indexAt(empty).isValid());
    // The click on entry 2 recorded it, so this press in the empty part drags entry 2 and the move
    // onto 5 swaps positions 2 and 5.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseMove(list()->viewport(), entryPoint(5));
    EXPECT_EQ(order(), QStringLiteral("1,5,3,4,2,6"));
}

TEST_F(DragToReorder, ADraggedEntryThatWasRemovedEndsTheMoveQuietly) {
    clickEntry(2);
    QTest::keyClick(list(), Qt::Key_Delete);  // the dragged entry is gone
    const QPoint empty(20, list()->viewport()->height() - 5);
    // The entry recorded by the click was deleted, so this press drags nothing: neither move
    // reorders and draggedPosition reads 0.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseMove(list()->viewport(), entryPoint(1));
    QTest::mouseMove(list()->viewport(), entryPoint(4));
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, entryPoint(4));
    EXPECT_EQ(order(), QStringLiteral("1,3,4,5,6"));
    EXPECT_EQ(list()->dragGesture().draggedPosition(), 0);
    // The next entry click records a fresh one.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, entryPoint(1));
    // Pressing entry 1 records it afresh, and the move onto 2 swaps positions 1 and 2 of the
    // shortened list 1,3,4,5,6.
    QTest::mouseMove(list()->viewport(), entryPoint(2));
    EXPECT_EQ(order(), QStringLiteral("3,1,4,5,6"));
}

TEST_F(DragToReorder, MovedByAButtonTheDraggedEntryNoLongerExists) {
    clickEntry(3);
    QTest::mouseClick(button("PushButton3"), Qt::LeftButton);  // 1,3,2,...: a new entry
    const QPoint empty(20, list()->viewport()->height() - 5);
    // After Move Up the recorded click no longer counts as a dragged entry, so this empty-area
    // press leaves 1,3,2,4,5,6 as it was.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseMove(list()->viewport(), entryPoint(5));
    EXPECT_EQ(order(), QStringLiteral("1,3,2,4,5,6"));
}

// clickEntry sends press and release, so this move carries no held button and exchanges nothing
// although entry 1 was just clicked.
TEST_F(DragToReorder, MovingWithoutAPressedButtonExchangesNothing) {
    clickEntry(1);
    QTest::mouseMove(list()->viewport(), entryPoint(4));
    EXPECT_EQ(order(), QStringLiteral("1,2,3,4,5,6"));
}

// Reordering comes from the list's own press and move handling, so Qt's built-in drag must stay
// off on both the view and the model's items.
TEST_F(DragToReorder, TheListNeverStartsADragOfItsOwn) {
    EXPECT_FALSE(list()->dragEnabled());
    EXPECT_FALSE(window->fileList().flags(window->fileList().index(0)) & Qt::ItemIsDragEnabled);
}

struct PointerCase {
    const char* desc;
    bool dragIconPresent;
    Qt::CursorShape whilePressed;
};

void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.desc; }

// Built on WindowFixture, not ListEditing, because drag.ico must be placed before start(), which
// ListEditing's SetUp already calls.
class DragPointer : public WindowFixture, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(DragPointer, ListShowsTheDragPointerFromEntryClickToRelease) {
    if (GetParam().dragIconPresent) appFolder.add(QStringLiteral("drag.ico"), iconFileBytes());
    start();
    fillList({QStringLiteral("/a.png"), QStringLiteral("/b.png")});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QPoint first = list()->visualRect(window->fileList().index(0)).center();

    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(list()->viewport()->cursor().shape(), GetParam().whilePressed);
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, first);
    // The release brings back the arrow whether or not drag.ico was present.
    EXPECT_EQ(list()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

INSTANTIATE_TEST_SUITE_P(ListEditing, DragPointer,
                         ::testing::Values(PointerCase{"drag.ico present", true, Qt::BitmapCursor},
                                           PointerCase{"drag.ico missing", false, Qt::ArrowCursor}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace

#include "WindowFixture.h"

#include <QTest>

#include <ostream>

namespace {

// While an entry is dragged, the pointer's height on the screen decides whether
// the list shows the entry before or after the one it reached.
struct ScrollCase {
    const char* desc;
    int screenY;
    int startTop;  // first entry shown before the gesture (position)
    int pressed;   // entry pressed, as an offset from the first shown entry
    int target;    // entry moved onto, as an offset from the first shown entry
    int topAfter;  // first entry shown afterwards; 0: the entry after the target is shown
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.desc; }

class DragAutoScroll : public WindowFixture, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(DragAutoScroll, ShowsTheNeighbourOnlyOutsideTheMiddleBand) {
    const ScrollCase& c = GetParam();
    start();
    for (int i = 1; i <= 40; ++i) window->fileList().append(QStringLiteral("/p/%1.png").arg(i));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    FileListView* view = list();
    int screenY = c.screenY;
    view->dragGesture().setScreenPointerY([&] { return screenY; });
    view->scrollTo(window->fileList().index(c.startTop - 1), QAbstractItemView::PositionAtTop);
    const auto firstShown = [&] { return view->indexAt(QPoint(5, 2)).row() + 1; };
    ASSERT_EQ(firstShown(), c.startTop);
    const auto point = [&](int position) {
        return view->visualRect(window->fileList().index(position - 1)).center();
    };
    // The last entry shown whole.
    int lastWhole = c.startTop;
    while (
        view->viewport()->rect().contains(view->visualRect(window->fileList().index(lastWhole)))) {
        ++lastWhole;
    }
    const int target = c.target >= 0 ? c.startTop + c.target : lastWhole;

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, point(c.startTop + c.pressed));
    QTest::mouseMove(view->viewport(), point(target));

    EXPECT_EQ(list()->selectedPosition(), target);
    if (c.topAfter == 0) {
        EXPECT_GT(firstShown(), c.startTop);
        EXPECT_TRUE(
            view->viewport()->rect().contains(view->visualRect(window->fileList().index(target))))
            << "the entry after the target is shown";
    } else {
        EXPECT_EQ(firstShown(), c.topAfter);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ListEditing, DragAutoScroll,
    ::testing::Values(
        ScrollCase{"high on the screen: the entry before comes into view", 304, 11, 1, 0, 10},
        ScrollCase{"at the band's top edge nothing scrolls", 305, 11, 1, 0, 11},
        ScrollCase{"at the band's bottom edge nothing scrolls", 364, 1, 0, -1, 1},
        ScrollCase{"low on the screen: the entry after comes into view", 365, 1, 0, -1, 0},
        ScrollCase{"high on the screen at the first entry: nothing to show", 10, 1, 1, 0, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });
// clang-format on

}  // namespace

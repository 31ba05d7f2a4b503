/*
 * Checks which pointer shape the main window shows as the pointer crosses its controls, with or
 * without the custom hand pointer file and while busy. Each case builds, shows and exposes the
 * window first. It then moves the pointer through a list of stops and compares, after every move,
 * both the window's cursor and the cursor its native window was given. Two more tests cover how
 * busy state turns on and off around a button and a resting pointer.
 */
#include "PointerFiles.h"
#include "WindowFixture.h"

#include <QTest>

#include <ostream>

namespace {

// The pointer moves over a sequence of places; after each, the window shows a shape.
struct Stop {
    const char* widget;  // objectName, or "" for the window itself
    QPoint at;           // in that widget; (-1, -1): its centre
    Qt::CursorShape shows;
};

struct PointerCase {
    const char* desc;
    bool handPointerPresent;
    bool busy;
    std::vector<Stop> stops;
};

void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.desc; }

class PointerFeedback : public WindowFixture, public ::testing::WithParamInterface<PointerCase> {
protected:
    // Moves the pointer as the window system reports it, so the event reaches
    // whichever control lies under that point.
    void moveTo(const Stop& stop) {
        // An empty name means the window itself, which findChild would not return.
        QWidget* widget = stop.widget[0] == '\0'
                              ? static_cast<QWidget*>(window.get())
                              : window->findChild<QWidget*>(QString::fromLatin1(stop.widget));
        ASSERT_NE(widget, nullptr) << stop.widget;
        // The kCentre sentinel picks the widget's centre; any other point is in the widget's own
        // coordinates and is mapped into the window's.
        const QPoint local = stop.at == QPoint(-1, -1) ? widget->rect().center() : stop.at;
        QTest::mouseMove(window->windowHandle(), widget->mapTo(window.get(), local));
    }
};

// In the cases, the push buttons tried show the custom bitmap, and frames or the background show
// the arrow. Options, the progress bar and the output-folder box keep the previous shape, so Text1
// shows the bitmap after PushButton9 but the arrow after Frame3. The list resets to the arrow.
TEST_P(PointerFeedback, WindowShowsTheShapeOfWhatThePointerCrossed) {
    const PointerCase& c = GetParam();
    if (c.handPointerPresent) appFolder.add(QStringLiteral("HAND-M.CUR"), cursorFileBytes(6, 0));
    start();
    window->show();
    // Mouse moves need a shown, exposed window, so the test waits for exposure before moving.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Busy is set before any move, so every stop must show the hourglass.
    if (c.busy) window->windowPointer().setBusy(true);
    // Stops run in order, and each expectation can depend on the stop before, since some controls
    // keep whatever shape the last control set.
    for (const Stop& stop : c.stops) {
        moveTo(stop);
        EXPECT_EQ(window->cursor().shape(), stop.shows) << "over " << stop.widget;
        // What the window system is told to show there: a control with a pointer
        // of its own would show that instead of the window's.
        EXPECT_EQ(window->windowHandle()->cursor().shape(), stop.shows)
            << "shown over " << stop.widget;
    }
}

const QPoint kCentre(-1, -1);
// Free background: between "Move Down" and the add buttons; inside Frame1 right
// of its options and above the slider.
const QPoint kWindowBackground(300, 213);
// A background point in frame coordinates, used for both Frame1 and Frame2.
const QPoint kFrameBackground(400, 30);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pointer, PointerFeedback,
    ::testing::Values(
        PointerCase{"custom over every push button, arrow over background and frames", true, false,
                    {{"PushButton8", kCentre, Qt::BitmapCursor},
                     {"", kWindowBackground, Qt::ArrowCursor},
                     {"PushButton1", kCentre, Qt::BitmapCursor},
                     {"Frame1", kFrameBackground, Qt::ArrowCursor},
                     {"PushButton9", kCentre, Qt::BitmapCursor},
                     {"Frame3", QPoint(510, 30), Qt::ArrowCursor},
                     {"PushButton3", kCentre, Qt::BitmapCursor},
                     {"Frame2", kFrameBackground, Qt::ArrowCursor}}},
        PointerCase{"controls without a rule keep what was shown", true, false,
                    {{"PushButton6", kCentre, Qt::BitmapCursor},
                     {"Option1", QPoint(30, 10), Qt::BitmapCursor},
                     {"ProgressBar1", kCentre, Qt::BitmapCursor},
                     {"Frame2", kFrameBackground, Qt::ArrowCursor}}},
        PointerCase{"the output-folder box keeps the custom pointer from the button beside it",
                    true, false,
                    {{"PushButton9", kCentre, Qt::BitmapCursor},
                     {"Text1", kCentre, Qt::BitmapCursor},
                     {"Frame3", QPoint(510, 30), Qt::ArrowCursor},
                     {"Text1", kCentre, Qt::ArrowCursor}}},
        PointerCase{"the list resets the pointer to the arrow", true, false,
                    {{"PushButton5", kCentre, Qt::BitmapCursor},
                     {"ListView1", kCentre, Qt::ArrowCursor}}},
        PointerCase{"without the pointer file the arrow stays", false, false,
                    {{"PushButton2", kCentre, Qt::ArrowCursor},
                     {"", kWindowBackground, Qt::ArrowCursor}}},
        PointerCase{"the hourglass stays everywhere while busy", true, true,
                    {{"PushButton2", kCentre, Qt::WaitCursor},
                     {"", kWindowBackground, Qt::WaitCursor},
                     {"Frame1", kFrameBackground, Qt::WaitCursor},
                     {"ListView1", kCentre, Qt::WaitCursor},
                     {"Text1", kCentre, Qt::WaitCursor},
                     {"Slider2", kCentre, Qt::WaitCursor},
                     {"Option7", QPoint(30, 10), Qt::WaitCursor}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });
// clang-format on

TEST_F(WindowFixture, AfterBusyTheNextMoveOverAButtonShowsTheCustomPointerAgain) {
    appFolder.add(QStringLiteral("HAND-M.CUR"), cursorFileBytes(6, 0));
    start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Busy is set before the first move, so the button shows the hourglass. The second move, three
    // pixels further on, is a new move event that brings back the custom bitmap once busy is
    // cleared.
    QPushButton* start = button("PushButton2");
    const QPoint over = start->mapTo(window.get(), start->rect().center());
    window->windowPointer().setBusy(true);
    QTest::mouseMove(window->windowHandle(), over);
    EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
    window->windowPointer().setBusy(false);
    QTest::mouseMove(window->windowHandle(), over + QPoint(3, 0));
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(WindowFixture, APointerRestingOnTheOutputFolderBoxTurnsIntoTheHourglassWhileBusy) {
    start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* text1 = control<QLineEdit>("Text1");
    // With no pointer file, the pointer rests on the box. Setting busy must change the shape the
    // window system shows without another move, and clearing it brings back the arrow.
    QTest::mouseMove(window->windowHandle(), text1->mapTo(window.get(), text1->rect().center()));
    window->windowPointer().setBusy(true);
    EXPECT_EQ(window->windowHandle()->cursor().shape(), Qt::WaitCursor);
    window->windowPointer().setBusy(false);
    EXPECT_EQ(window->windowHandle()->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace

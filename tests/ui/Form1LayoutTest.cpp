/*
 * Checks the fixed layout of Form1: each listed control's parent, geometry and caption, then the
 * window's size, fonts, slider and progress-bar ranges and its first focus and tab step. Placement
 * rows find controls by object name through the fixture's control lookup, and an empty parent
 * string stands for the window itself.
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QTest>

#include <ostream>

namespace {

struct Placement {
    const char* name;
    const char* parent;
    QRect geometry;       // width 0: as wide as the caption
    const char* caption;  // nullptr: the control has none
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class Layout : public WindowFixture, public ::testing::WithParamInterface<Placement> {};

// Buttons give text(), group boxes their title and progress bars text(); any other widget gives an
// empty string.
QString captionOf(QWidget* widget) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(widget)) return g->title();
    if (auto* p = qobject_cast<QProgressBar*>(widget)) return p->text();
    return {};
}

TEST_P(Layout, ControlStandsAtItsPlaceWithItsCaption) {
    const Placement& p = GetParam();
    start();
    auto* widget = control<QWidget>(p.name);
    ASSERT_NE(widget, nullptr);
    // An empty parent means the control sits directly on the window, so its parent's name is
    // compared with the window's own.
    EXPECT_EQ(widget->parentWidget()->objectName(),
              p.parent[0] == '\0' ? window->objectName() : QString::fromLatin1(p.parent));
    // A zero width in the table marks a width that depends on font and style, so position and
    // height are compared with the table and the width with sizeHint.
    if (p.geometry.width() == 0) {
        // An option button is as wide as its caption.
        EXPECT_EQ(widget->pos(), p.geometry.topLeft());
        EXPECT_EQ(widget->width(), widget->sizeHint().width());
        EXPECT_EQ(widget->height(), p.geometry.height());
    } else {
        EXPECT_EQ(widget->geometry(), p.geometry);
    }
    // A nullptr caption skips this check, as for the list, the slider and the text box.
    if (p.caption) {
        EXPECT_EQ(captionOf(widget), QString::fromLatin1(p.caption));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Form1, Layout,
    ::testing::Values(
        Placement{"PushButton8", "", {8, 8, 520, 27}, "Help"},
        Placement{"ListView1", "", {8, 42, 456, 169}, nullptr},
        Placement{"PushButton3", "", {472, 42, 56, 80}, "Move Up"},
        Placement{"PushButton5", "", {472, 130, 56, 80}, "Move Down"},
        Placement{"PushButton1", "", {8, 217, 256, 27}, "Add PNG File(s)"},
        Placement{"PushButton4", "", {272, 217, 256, 27}, "Add All PNG File(s) In Folder"},
        Placement{"PushButton6", "", {8, 251, 256, 27}, "Clear List"},
        Placement{"PushButton7", "", {272, 251, 256, 27}, "Load Sample/Example Files"},
        Placement{"Frame2", "", {8, 282, 520, 71}, "Picture Formation"},
        Placement{"Option1", "Frame2", {16, 20, 0, 20}, "Left and right (horizontal)"},
        Placement{"Option2", "Frame2", {16, 43, 0, 20}, "Up and down (vertical)"},
        Placement{"Frame1", "", {8, 356, 520, 109}, "Join Images As.."},
        Placement{"Option6", "Frame1", {16, 20, 0, 20}, "Full-sized"},
        Placement{"Option7", "Frame1", {16, 43, 0, 20}, "Reduced-size:"},
        Placement{"Slider2", "Frame1", {16, 64, 489, 33}, nullptr},
        Placement{"Frame3", "", {8, 468, 520, 54}, "Save Results To This Folder"},
        Placement{"Text1", "Frame3", {16, 20, 433, 23}, nullptr},
        Placement{"PushButton9", "Frame3", {456, 20, 48, 23}, "..."},
        Placement{"PushButton2", "", {8, 530, 520, 27}, "Start Joining"},
        Placement{"ProgressBar1", "", {8, 565, 520, 27}, "Progress Bar"}),
    [](const auto& info) { return std::string(info.param.name); });

using Form1Window = WindowFixture;

// The window keeps 536 by 600 with equal minimum and maximum sizes and no maximize button; every
// button from 1 to 9 uses bold Arial at 11.25 points, against the window's bold Arial at 9.
TEST_F(Form1Window, FixedSizeFontsAndControlRanges) {
    start();
    EXPECT_EQ(window->size(), QSize(536, 600));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(window->font().pointSizeF(), 9.0);
    EXPECT_TRUE(window->font().bold());
    for (int i = 1; i <= 9; ++i) {
        const QByteArray name = "PushButton" + QByteArray::number(i);
        const QFont font = button(name.constData())->font();
        EXPECT_EQ(font.family(), QStringLiteral("Arial")) << name.constData();
        EXPECT_EQ(font.pointSizeF(), 11.25) << name.constData();
        EXPECT_TRUE(font.bold()) << name.constData();
    }
    // Slider2 runs from 1 to 100 with steps of 1, a page step of 5 and a tick at every value.
    auto* slider = control<QSlider>("Slider2");
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->pageStep(), 5);
    EXPECT_EQ(slider->singleStep(), 1);
    EXPECT_EQ(slider->tickInterval(), 1);
    EXPECT_NE(slider->tickPosition(), QSlider::NoTicks);
    auto* progress = control<QProgressBar>("ProgressBar1");
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
    EXPECT_EQ(progress->value(), 0);
}

TEST_F(Form1Window, ListHasTheFocusWhenTheWindowOpensAndTabLeadsOn) {
    start();
    window->show();
    // The window is made active first, because keyboard focus is reported only inside an active
    // window, and waitUntil polls until the list holds it.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list(); }));
    // Tab from the list leads to Move Up, the next control in the tab order.
    QTest::keyClick(list(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button("PushButton3"));
}

}  // namespace

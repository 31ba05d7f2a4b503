/*
 * Lays out the main window's controls at fixed pixel places and returns pointers to them in a
 * Form1Controls. Small helpers create each widget as a child of its parent, so Qt owns and deletes
 * it, and give it its object name and geometry; buttons also get a caption and font, and option
 * buttons a width fitted to their caption. The file list, made elsewhere, is only reparented and
 * placed here. After the widgets, the nine buttons are copied into pushButtons and the tab order
 * is chained.
 */
#include "ui/Form1Controls.h"

#include "ui/FileListView.h"
#include "ui/WrappingPushButton.h"

#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// Full-width elements start at x 8 and are 520 wide.
constexpr int kLeft = 8;
// In the 536-pixel window, 8 + 520 leaves an 8-pixel margin on both sides.
constexpr int kFullWidth = 520;
constexpr int kOptionHeight = 20;

template <typename Widget>
Widget* place(QWidget* parent, const char* name, const QRect& geometry) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// The widget is made as Button but returned as QPushButton*, so Button must derive from
// QPushButton, as WrappingPushButton does for the two tall Move buttons.
template <typename Button = QPushButton>
QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QRect& geometry) {
    auto* created = place<Button>(parent, name, geometry);
    created->setText(caption);
    created->setAutoDefault(false);
    // Buttons get a bold Arial font of their own, larger than the window's bold 9-point font set
    // in Form1.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    created->setFont(font);
    return created;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int y, int height) {
    auto* created = place<QGroupBox>(parent, name, QRect(kLeft, y, kFullWidth, height));
    created->setTitle(caption);
    return created;
}

// An option button is as wide as its caption, so a click selects it wherever the
// button shows.
QRadioButton* option(QGroupBox* frame, const char* name, const QString& caption, int y) {
    // The width of 0 is replaced once the caption is set, because sizeHint only counts the text
    // after setText.
    auto* created = place<QRadioButton>(frame, name, QRect(16, y, 0, kOptionHeight));
    created->setText(caption);
    created->resize(created->sizeHint().width(), kOptionHeight);
    return created;
}

}  // namespace

Form1Controls createForm1Controls(QWidget& window, FileListView* listView) {
    Form1Controls c;
    QWidget* w = &window;

    c.listView1 = listView;
    listView->setParent(w);
    listView->setObjectName(QStringLiteral("ListView1"));
    // The list is 456 wide and ends at x 464. The Move buttons sit at x 472 and are 56 wide, so
    // they end at 528, the same right edge as the full-width rows.
    listView->setGeometry(kLeft, 42, 456, 169);

    c.pushButton8 = button(w, "PushButton8", QStringLiteral("Help"), {kLeft, 8, kFullWidth, 27});
    c.pushButton3 =
        button<WrappingPushButton>(w, "PushButton3", QStringLiteral("Move Up"), {472, 42, 56, 80});
    c.pushButton5 = button<WrappingPushButton>(w, "PushButton5", QStringLiteral("Move Down"),
                                               {472, 130, 56, 80});
    // The two half rows split 520 into 256 + 8 + 256: x 8 to 264, then 272 to 528.
    c.pushButton1 = button(w, "PushButton1", QStringLiteral("Add PNG File(s)"), {8, 217, 256, 27});
    c.pushButton4 = button(w, "PushButton4", QStringLiteral("Add All PNG File(s) In Folder"),
                           {272, 217, 256, 27});
    c.pushButton6 = button(w, "PushButton6", QStringLiteral("Clear List"), {8, 251, 256, 27});
    c.pushButton7 =
        button(w, "PushButton7", QStringLiteral("Load Sample/Example Files"), {272, 251, 256, 27});

    // The rows run down without overlap: Frame2 ends at 353, Frame1 at 465, Frame3 at 522, Start
    // Joining at 557 and the progress bar at 592, which leaves 8 pixels above the 600-pixel
    // bottom.
    c.frame2 = frame(w, "Frame2", QStringLiteral("Picture Formation"), 282, 71);
    c.option1 = option(c.frame2, "Option1", QStringLiteral("Left and right (horizontal)"), 20);
    c.option2 = option(c.frame2, "Option2", QStringLiteral("Up and down (vertical)"), 43);

    c.frame1 = frame(w, "Frame1", QStringLiteral("Join Images As.."), 356, 109);
    c.option6 = option(c.frame1, "Option6", QStringLiteral("Full-sized"), 20);
    c.option7 = option(c.frame1, "Option7", QStringLiteral("Reduced-size:"), 43);
    c.slider2 = place<QSlider>(c.frame1, "Slider2", {16, 64, 489, 33});
    c.slider2->setOrientation(Qt::Horizontal);
    // The range 1 to 100 is the one runFormLoad accepts for a stored Slider2, and the value 40 is
    // what the slider keeps when nothing is stored.
    c.slider2->setRange(1, 100);
    c.slider2->setValue(40);
    c.slider2->setSingleStep(1);
    c.slider2->setPageStep(5);
    c.slider2->setTickPosition(QSlider::TicksBelow);
    c.slider2->setTickInterval(1);

    c.frame3 = frame(w, "Frame3", QStringLiteral("Save Results To This Folder"), 468, 54);
    c.text1 = place<QLineEdit>(c.frame3, "Text1", {16, 20, 433, 23});
    // The box shows the window's pointer like the other controls without a rule
    // of their own (the custom pointer, the arrow, or the hourglass while busy),
    // not a text pointer of its own.
    c.text1->unsetCursor();
    c.pushButton9 = button(c.frame3, "PushButton9", QStringLiteral("..."), {456, 20, 48, 23});

    c.pushButton2 =
        button(w, "PushButton2", QStringLiteral("Start Joining"), {kLeft, 530, kFullWidth, 27});
    c.progressBar1 = place<QProgressBar>(w, "ProgressBar1", {kLeft, 565, kFullWidth, 27});
    c.progressBar1->setRange(0, 100);
    c.progressBar1->setValue(0);
    // The format has no %p placeholder, so the bar shows this fixed caption and not a percentage.
    c.progressBar1->setFormat(QStringLiteral("Progress Bar"));
    c.progressBar1->setAlignment(Qt::AlignCenter);
    c.progressBar1->setTextVisible(true);

    // Index i holds PushButton i+1; Form1 hands this array to PointerFeedback.
    QPushButton* const buttons[9] = {c.pushButton1, c.pushButton2, c.pushButton3,
                                     c.pushButton4, c.pushButton5, c.pushButton6,
                                     c.pushButton7, c.pushButton8, c.pushButton9};
    std::copy(std::begin(buttons), std::end(buttons), std::begin(c.pushButtons));

    // The list first, then the rest from top to bottom.
    QWidget* const tabOrder[] = {c.listView1,   c.pushButton3, c.pushButton5, c.pushButton1,
                                 c.pushButton4, c.pushButton6, c.pushButton7, c.option1,
                                 c.option2,     c.option6,     c.option7,     c.slider2,
                                 c.text1,       c.pushButton9, c.pushButton2, c.pushButton8};
    // Each call puts one widget after the one before it; 16 widgets give 15 calls, with Help last.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    return c;
}

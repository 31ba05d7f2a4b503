// The window under a dark desktop theme: the desktop hands Qt light text colours
// (for the whole program and for kinds of widgets apart), but the window keeps its
// white backgrounds, so its captions, options, list and text box must still be drawn
// dark on light, and its buttons stay readable.
#include "WindowFixture.h"

#include <QApplication>
#include <QImage>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTreeView>

namespace {

// Like GNOME's dark theme as Qt's GTK platform theme gives it: light text on dark grey.
QPalette darkDesktopPalette() {
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::WindowText, QColor(0xff, 0xff, 0xff));
    dark.setColor(QPalette::ButtonText, QColor(0xff, 0xff, 0xff));
    return dark;
}

const char* const kWidgetKinds[] = {"QAbstractItemView", "QTreeView",   "QHeaderView",
                                    "QLineEdit",         "QPushButton", "QGroupBox",
                                    "QRadioButton",      "QProgressBar"};

double lightness(const QColor& colour) { return colour.toHsl().lightnessF(); }

// Pixels of `area` in `image` dark enough to be text on white (anti-aliased strokes
// of black text reach far below this; white or light text never does).
int darkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ++count;
    return count;
}

// Text drawn dark on a light ground: some dark pixels (the strokes), and most of the
// area light (a dark ground has plenty of dark pixels too).
void expectDarkTextOnLight(const QImage& image, const QRect& area, const char* what) {
    const int dark = darkPixels(image, area);
    int light = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200) ++light;
    EXPECT_GT(dark, 20) << what;
    EXPECT_GT(light, inside.width() * inside.height() / 2) << what;
}

class DarkDesktopTheme : public WindowFixture {
protected:
    void SetUp() override {
        m_saved = QApplication::palette();
        const QPalette dark = darkDesktopPalette();
        QApplication::setPalette(dark);
        for (const char* kind : kWidgetKinds) QApplication::setPalette(dark, kind);
        start();
    }
    void TearDown() override {
        window.reset();
        for (const char* kind : kWidgetKinds) QApplication::setPalette(m_saved, kind);
        QApplication::setPalette(m_saved);
    }

    // The window as it is drawn, in window coordinates.
    QImage drawn() { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QRect inWindow(const QWidget& widget, const QRect& area) const {
        return QRect(widget.mapTo(window.get(), area.topLeft()), area.size());
    }

    QRect captionArea(QGroupBox& frame) const {
        QStyleOptionGroupBox option;
        option.initFrom(&frame);
        option.text = frame.title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = frame.alignment();
        option.lineWidth = 1;
        const QRect label = frame.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxLabel, &frame);
        return inWindow(frame, label);
    }

    QRect labelArea(QRadioButton& button) const {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        return inWindow(button, button.style()->subElementRect(QStyle::SE_RadioButtonContents,
                                                               &option, &button));
    }

    QPalette m_saved;
};

TEST_F(DarkDesktopTheme, EveryTextKeepsADarkColourOnTheWhiteBackgrounds) {
    struct Drawn {
        const char* name;
        QPalette::ColorRole text;
        QPalette::ColorRole background;
    };
    const Drawn controls[] = {
        {"Form1", QPalette::WindowText, QPalette::Window},
        {"Frame1", QPalette::WindowText, QPalette::Window},
        {"Frame2", QPalette::WindowText, QPalette::Window},
        {"Frame3", QPalette::WindowText, QPalette::Window},
        {"Option1", QPalette::WindowText, QPalette::Window},
        {"Option2", QPalette::WindowText, QPalette::Window},
        {"Option6", QPalette::WindowText, QPalette::Window},
        {"Option7", QPalette::WindowText, QPalette::Window},
        {"ListView1", QPalette::Text, QPalette::Base},
        {"Text1", QPalette::Text, QPalette::Base},
        {"PushButton2", QPalette::ButtonText, QPalette::Button},
        {"PushButton8", QPalette::ButtonText, QPalette::Button},
        {"PushButton9", QPalette::ButtonText, QPalette::Button},
    };
    for (const Drawn& c : controls) {
        const QWidget* widget = QString::fromLatin1(c.name) == QStringLiteral("Form1")
                                    ? window.get()
                                    : window->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor text = widget->palette().color(group, c.text);
            const QColor background = widget->palette().color(group, c.background);
            EXPECT_LT(lightness(text), 0.25) << c.name << " text " << text.name().toStdString();
            EXPECT_GT(lightness(background), 0.85)
                << c.name << " background " << background.name().toStdString();
        }
    }
}

TEST_F(DarkDesktopTheme, CaptionsOptionsListAndTextBoxAreDrawnDarkOnWhite) {
    fillList({QStringLiteral("/home/ana/pictures/01-sunrise.png")});
    window->controls().text1->setText(QStringLiteral("/home/ana/Desktop/"));
    window->resize(window->size());
    const QImage image = drawn();
    ASSERT_FALSE(image.isNull());
    // The window's background is white, so any dark pixel in these areas is text.
    EXPECT_EQ(image.pixel(4, 4), qRgb(255, 255, 255));

    for (const char* name : {"Frame1", "Frame2", "Frame3"}) {
        QGroupBox* frame = control<QGroupBox>(name);
        ASSERT_NE(frame, nullptr);
        expectDarkTextOnLight(image, captionArea(*frame), name);
    }
    for (const char* name : {"Option1", "Option2", "Option6", "Option7"}) {
        QRadioButton* button = option(name);
        ASSERT_NE(button, nullptr);
        expectDarkTextOnLight(image, labelArea(*button), name);
    }
    FileListView* files = list();
    const QRect entry = files->visualRect(files->model()->index(0, 0));
    ASSERT_TRUE(entry.isValid());
    expectDarkTextOnLight(image, inWindow(*files->viewport(), entry), "list entry");
    QLineEdit* box = window->controls().text1;
    expectDarkTextOnLight(image, inWindow(*box, box->rect().adjusted(4, 4, -4, -4)), "text box");
}

}  // namespace

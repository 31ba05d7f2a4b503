/*
 * Drives the Qt-backed dialogs for real. Before each blocking call the test arms a timer that
 * waits for the modal box, reads what it shows and clicks or accepts it. The answer the call
 * returned is then compared with the expected one. Helpers for message text, folder answers and
 * file filters are checked on their own in tables.
 */
#include "platform/QtDialogs.h"
#include "support/QtPrinters.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Hands the next modal box to `answer` as soon as it is shown, polling the event
// loop that the box runs; the box itself ends the wait, never a fixed time.
void whenModalShown(std::function<void(QWidget*)> answer) {
    // The timer is parented to the application so it outlives this call. It must be armed before
    // the dialog call, because that call blocks in the box's own event loop, which is what fires
    // the timer.
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    // Held through a pointer because the lambda is not mutable and must still count its ticks.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ticks, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        // Keeps polling until a box appears or 2000 ticks pass, about ten seconds at 5 ms each.
        if (modal == nullptr && ++*ticks < 2000) return;
        poll->stop();
        poll->deleteLater();
        // The timer stops either way; with no box, `answer` is never called.
        if (modal == nullptr) return;
        // Becomes null if the box is deleted while `answer` runs, so the close below touches only
        // a live box.
        QPointer<QWidget> box(modal);
        answer(modal);
        // A failed expectation inside `answer` leaves the box open: close it.
        if (box && box->isVisible()) qobject_cast<QDialog*>(box.data())->reject();
    });
    poll->start();
}

struct MessageCase {
    const char* desc;
    MessageButtons buttons;
    MessageIcon icon;
    QMessageBox::StandardButton click;
    MessageAnswer expected;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.desc; }

class QtMessageBoxTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(QtMessageBoxTest, ShowsTitleTextIconAndButtonsAndGivesTheAnswer) {
    const MessageCase& c = GetParam();
    QString seenTitle;
    QString seenText;
    // Start values no case expects (a question icon, automatic format), so a box that was never
    // seen fails the checks below.
    QMessageBox::Icon seenIcon = QMessageBox::Question;
    QMessageBox::StandardButtons seenButtons;
    Qt::TextFormat seenFormat = Qt::AutoText;
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        seenButtons = box->standardButtons();
        seenFormat = box->textFormat();
        box->button(c.click)->click();
    });
    QtDialogs dialogs;
    // The text mixes CRLF, a lone CR and markup; the box must show plain newlines and keep '<b>'
    // as literal characters, as the PlainText check confirms.
    const MessageAnswer answer =
        dialogs.showMessage(QStringLiteral("Failed <b>here</b>\r\nin Tag at line 104\r\rPlease"),
                            QStringLiteral("Application Error"), c.buttons, c.icon);
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(seenTitle, QStringLiteral("Application Error"));
    EXPECT_EQ(seenText, QStringLiteral("Failed <b>here</b>\nin Tag at line 104\n\nPlease"));
    EXPECT_EQ(seenFormat, Qt::PlainText);
    // Warning maps to the warning icon and None to no icon; YesNo gives exactly Yes and No, and Ok
    // gives only an Ok button.
    EXPECT_EQ(seenIcon,
              c.icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    EXPECT_EQ(seenButtons, c.buttons == MessageButtons::YesNo
                               ? QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
                               : QMessageBox::StandardButtons(QMessageBox::Ok));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QtMessageBoxTest,
    ::testing::Values(MessageCase{"ok box without icon", MessageButtons::Ok, MessageIcon::None,
                                  QMessageBox::Ok, MessageAnswer::Ok},
                      MessageCase{"ok box with warning", MessageButtons::Ok, MessageIcon::Warning,
                                  QMessageBox::Ok, MessageAnswer::Ok},
                      MessageCase{"yes answered", MessageButtons::YesNo, MessageIcon::None,
                                  QMessageBox::Yes, MessageAnswer::Yes},
                      MessageCase{"no answered", MessageButtons::YesNo, MessageIcon::None,
                                  QMessageBox::No, MessageAnswer::No}));

// askText shows the default value, gives the typed text on accept and nullopt on reject; each call
// needs its own armed timer.
TEST(QtDialogsPrompt, GivesTheTypedTextOrNothingWhenCancelled) {
    QtDialogs dialogs;
    QString seenLabel;
    QString seenTitle;
    whenModalShown([&](QWidget* modal) {
        auto* prompt = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(prompt, nullptr);
        seenLabel = prompt->labelText();
        seenTitle = prompt->windowTitle();
        EXPECT_EQ(prompt->textValue(), QStringLiteral("png"));
        prompt->setTextValue(QStringLiteral("jpg"));
        prompt->accept();
    });
    EXPECT_EQ(dialogs.askText(QStringLiteral("Extension?"), QStringLiteral("Ovinta"),
                              QStringLiteral("png")),
              std::optional<QString>(QStringLiteral("jpg")));
    EXPECT_EQ(seenLabel, QStringLiteral("Extension?"));
    EXPECT_EQ(seenTitle, QStringLiteral("Ovinta"));

    whenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(dialogs.askText(QStringLiteral("Extension?"), QStringLiteral("Ovinta"),
                              QStringLiteral("png")),
              std::nullopt);
}

// The dialog must open at the start folder in folder mode and return the chosen subfolder as an
// absolute path without a final separator; rejecting gives an empty string.
TEST(QtDialogsFolder, OpensAtTheStartFolderAndGivesItWithoutFinalSeparator) {
    SandboxDir sandbox({QStringLiteral("pictures/holiday/")});
    const QString start = sandbox.file(QStringLiteral("pictures"));
    QtDialogs dialogs;
    QString seenFolder;
    QString seenTitle;
    whenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        seenFolder = dialog->directory().absolutePath();
        seenTitle = dialog->windowTitle();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        // Selecting the absolute path of an existing subfolder before accept is what makes it the
        // answer.
        dialog->selectFile(sandbox.file(QStringLiteral("pictures/holiday")));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(dialogs.browseForFolder(QStringLiteral("Choose a folder"), start),
              sandbox.file(QStringLiteral("pictures/holiday")));
    EXPECT_EQ(seenFolder, start);
    EXPECT_EQ(seenTitle, QStringLiteral("Choose a folder"));

    whenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(dialogs.browseForFolder(QStringLiteral("Choose a folder"), start), QString());
}

// Two names selected together in the sandbox come back as full paths in that order; the filter
// joins the text and the pattern, and cancelling gives an empty list.
TEST(QtDialogsOpenFiles, ShowsTheFilterAndGivesEveryChosenFile) {
    SandboxDir sandbox({QStringLiteral("a.png"), QStringLiteral("b.png")});
    QtDialogs dialogs;
    QStringList seenFilters;
    QFileDialog::FileMode seenMode = QFileDialog::AnyFile;
    whenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        seenFilters = dialog->nameFilters();
        seenMode = dialog->fileMode();
        dialog->setDirectory(sandbox.path());
        // Both names go in one quoted, space-separated string so the dialog selects two files.
        dialog->selectFile(QStringLiteral("\"a.png\" \"b.png\""));
        static_cast<QDialog*>(dialog)->accept();
    });
    OpenFilesRequest request;
    request.title = QStringLiteral("Add PNG File(s)");
    request.filterText = QStringLiteral("PNG");
    request.patterns = {QStringLiteral("*.png")};
    EXPECT_EQ(dialogs.openFiles(request), (QStringList{sandbox.file(QStringLiteral("a.png")),
                                                       sandbox.file(QStringLiteral("b.png"))}));
    EXPECT_EQ(seenFilters, QStringList{QStringLiteral("PNG (*.png)")});
    EXPECT_EQ(seenMode, QFileDialog::ExistingFiles);

    whenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(dialogs.openFiles(request), QStringList());
}

// Each CR starts a line: a CRLF pair gives one newline, while a CR after an LF or after another CR
// gives a further one, so 'a\n\rb' shows two.
TEST(QtDialogsText, CarriageReturnsStartNewLines) {
    struct Case {
        QString text;
        QString shown;
    } const cases[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\r\rb"), QStringLiteral("a\n\nb")},
        {QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\n\rb"), QStringLiteral("a\n\nb")},
        {QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(messageBoxText(c.text), c.shown);
}

// Trailing separators go, but the root stays '/' and an empty answer stays empty.
TEST(QtDialogsText, FolderAnswerLosesItsFinalSeparatorExceptTheRoot) {
    struct Case {
        const char* answer;
        const char* folder;
    } const cases[] = {
        {"/home/ada/Pictures/", "/home/ada/Pictures"},
        {"/home/ada/Pictures", "/home/ada/Pictures"},
        {"/home//", "/home"},
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderWithoutFinalSeparator(QString::fromUtf8(c.answer)),
                  QString::fromUtf8(c.folder));
    }
}

// The shown text gets its patterns appended in parentheses, space-separated. Text already written
// as 'PNG (*.png)' stays as it is, empty text gives the patterns alone, and no patterns leave the
// text unchanged.
TEST(QtDialogsText, FilterNamesThePatterns) {
    struct Case {
        const char* shown;
        QStringList patterns;
        const char* filter;
    } const cases[] = {
        {"PNG", {QStringLiteral("*.png")}, "PNG (*.png)"},
        {"PNG (*.png)", {QStringLiteral("*.png")}, "PNG (*.png)"},
        {"Pictures", {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, "Pictures (*.png *.jpg)"},
        {"", {QStringLiteral("*.png")}, "*.png"},
        {"PNG (*.png)", {}, "PNG (*.png)"},
    };
    for (const Case& c : cases) {
        OpenFilesRequest request;
        request.filterText = QString::fromUtf8(c.shown);
        request.patterns = c.patterns;
        EXPECT_EQ(openFilesFilter(request), QString::fromUtf8(c.filter));
    }
}

}  // namespace

/*
 * Drives the started main window through its buttons and through drag-and-drop onto the file list,
 * checking what reaches the list, the output folder, the message fakes and the busy pointer. The
 * fake dialogs return queued answers in order, so each test pushes the answers it needs before it
 * clicks. The fixture starts the window once in SetUp over three prepared picture files; a test
 * that needs different start-up state destroys that window and starts a new one.
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <ostream>

namespace {

// The window's buttons and the list's drop reach the commands that add files.
class Wiring : public WindowFixture {
protected:
    // b.png is created before a.png, so the name order the tests expect cannot come from the order
    // of creation.
    void SetUp() override {
        appFolder.add(QStringLiteral("in/b.png"));
        appFolder.add(QStringLiteral("in/a.png"));
        appFolder.add(QStringLiteral("in/sub/c.png"));
        start();
    }
    QString file(const char* relative) const {
        return appFolder.file(QString::fromLatin1(relative));
    }
};

TEST_F(Wiring, AddFilesAppendsWhatTheDialogChose) {
    // The fake file dialog pops one queued answer per call; here that is the single file b.png.
    dialogs.openFilesAnswers.push_back({file("in/b.png")});
    QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    EXPECT_EQ(listTexts(), QStringList{file("in/b.png")});
}

TEST_F(Wiring, AddAllAppendsTheFolderTreeAndLeavesTheWindowIdle) {
    // Answers the prompt with the extension png and the folder dialog with in. The whole tree,
    // subfolder included, is added, and the busy pointer is cleared afterwards.
    dialogs.promptAnswers.push_back(QStringLiteral("png"));
    dialogs.folderAnswers.push_back(file("in"));
    QTest::mouseClick(button("PushButton4"), Qt::LeftButton);
    EXPECT_EQ(listTexts(), (QStringList{file("in/a.png"), file("in/b.png"), file("in/sub/c.png")}));
    EXPECT_FALSE(window->windowPointer().isBusy());
}

struct DropCase {
    const char* desc;
    bool withFiles;
    Qt::DropActions offered;
    bool accepted;
    Qt::DropAction takenAs;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.desc; }

class Drop : public Wiring, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drop, FilesDroppedFromOutsideAreAddedAsACopyNeverAMove) {
    const DropCase& c = GetParam();
    QMimeData data;
    if (c.withFiles) {
        // One file URL and one folder URL. An accepted drop expands the folder to its picture, so
        // the list ends with b.png and sub/c.png.
        data.setUrls({QUrl::fromLocalFile(file("in/b.png")), QUrl::fromLocalFile(file("in/sub"))});
    } else {
        data.setText(file("in/b.png"));
    }
    QWidget* target = list()->viewport();
    const QPoint at = target->rect().center();

    QDragEnterEvent enter(at, c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // For every case, the enter event's acceptance must match the drop's.
    EXPECT_EQ(enter.isAccepted(), c.accepted);
    QDropEvent drop(at, c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    EXPECT_EQ(drop.isAccepted(), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(drop.dropAction(), c.takenAs);
        EXPECT_EQ(listTexts(), (QStringList{file("in/b.png"), file("in/sub/c.png")}));
    } else {
        EXPECT_TRUE(listTexts().isEmpty());
    }
}

// Copy is chosen when copy and move are offered, and a link alone is taken as a link. A move
// alone, or plain text, is refused and leaves the list empty.
INSTANTIATE_TEST_SUITE_P(
    Wiring, Drop,
    ::testing::Values(DropCase{"copy or move offered", true, Qt::CopyAction | Qt::MoveAction, true,
                               Qt::CopyAction},
                      DropCase{"only a link offered", true, Qt::LinkAction, true, Qt::LinkAction},
                      DropCase{"only a move offered", true, Qt::MoveAction, false,
                               Qt::IgnoreAction},
                      DropCase{"text, not files", false, Qt::CopyAction, false, Qt::IgnoreAction}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Wiring, LoadSamplesAppendsTheRecordedSamples) {
    // Start-up recorded no samples (the folder had none); record them now.
    appFolder.add(QStringLiteral("Samples/s1.png"));
    settings.save(QStringLiteral("Snapshot"), QString());
    // The window from SetUp is destroyed before a second one starts, and the emptied Snapshot lets
    // that start-up record the new sample.
    window.reset();
    start();
    QTest::mouseClick(button("PushButton7"), Qt::LeftButton);
    EXPECT_EQ(listTexts(), QStringList{appFolder.file(QStringLiteral("Samples/s1.png"))});
}

TEST_F(Wiring, StartJoiningJoinsTheListIntoTheOutputFolder) {
    SandboxDir out;
    const QString pictures = QStringLiteral(OVINTA_TEST_DATA "/pictures/");
    fillList({pictures + QStringLiteral("alpha.png"), pictures + QStringLiteral("photo.png")});
    // Points the output at a sandbox folder; the trailing slash matches the form start-up gives
    // the box.
    control<QLineEdit>("Text1")->setText(out.path() + QLatin1Char('/'));

    QTest::mouseClick(button("PushButton2"), Qt::LeftButton);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Done."));
    EXPECT_TRUE(QFileInfo(out.file(QStringLiteral("joined.png"))).isFile());
    EXPECT_FALSE(window->windowPointer().isBusy());
    // After joining, the progress bar is back at 0 with its placeholder text.
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->text(), QStringLiteral("Progress Bar"));
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Wiring, StartJoiningWithAnEmptyListSaysSo) {
    QTest::mouseClick(button("PushButton2"), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("No files added."));
}

}  // namespace

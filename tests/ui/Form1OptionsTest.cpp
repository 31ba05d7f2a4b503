#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace {

struct ClickCase {
    const char* desc;
    const char* clicked;
    const char* keys[2];
    const char* values[2];
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.desc; }

class OptionClick : public WindowFixture, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(OptionClick, StoresBothKeysOfThePairEachFromItsOwnButton) {
    const ClickCase& c = GetParam();
    start();
    QTest::mouseClick(option(c.clicked), Qt::LeftButton);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(stored(QString::fromLatin1(c.keys[i])), QString::fromLatin1(c.values[i]))
            << c.keys[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionClick,
    ::testing::Values(
        ClickCase{"vertical", "Option2", {"Option1", "Option2"}, {"False", "True"}},
        ClickCase{
            "horizontal, already selected", "Option1", {"Option1", "Option2"}, {"True", "False"}},
        ClickCase{"reduced size", "Option7", {"Option6", "Option7"}, {"False", "True"}},
        ClickCase{
            "full size, already selected", "Option6", {"Option6", "Option7"}, {"True", "False"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(WindowFixture, AClickStoresOnlyItsOwnPair) {
    start();
    QTest::mouseClick(option("Option7"), Qt::LeftButton);
    EXPECT_EQ(stored(QStringLiteral("Option1")), QStringLiteral("<missing>"));
    EXPECT_EQ(stored(QStringLiteral("Option2")), QStringLiteral("<missing>"));
    EXPECT_TRUE(option("Option7")->isChecked());
    EXPECT_FALSE(option("Option6")->isChecked());
}

TEST_F(WindowFixture, EveryChangeOfTheSliderIsStored) {
    start();
    auto* slider = control<QSlider>("Slider2");
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(stored(QStringLiteral("Slider2")), QStringLiteral("41"));
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(stored(QStringLiteral("Slider2")), QStringLiteral("46"));
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(stored(QStringLiteral("Slider2")), QStringLiteral("100"));
}

TEST_F(WindowFixture, EveryKeystrokeInTheOutputFolderIsStored) {
    settings.save(QStringLiteral("Text1"), QString());
    start();
    auto* text = control<QLineEdit>("Text1");
    QStringList seen;
    for (const char* key : {"/", "t", "m"}) {
        QTest::keyClicks(text, QString::fromLatin1(key));
        seen << stored(QStringLiteral("Text1"));
    }
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("/"), QStringLiteral("/t"), QStringLiteral("/tm")}));
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(stored(QStringLiteral("Text1")), QStringLiteral("/t"));
}

TEST_F(WindowFixture, OutputFolderButtonFillsTheBoxWhichStoresIt) {
    start();
    control<QLineEdit>("Text1")->setText(QStringLiteral("/typed/by/hand/"));
    settings.save(QStringLiteral("LastFolderDot"), QStringLiteral("/picked/before"));
    dialogs.folderAnswers = {QStringLiteral("/home/ann/Out"), QStringLiteral("/")};

    QTest::mouseClick(button("PushButton9"), Qt::LeftButton);
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].startFolder, QStringLiteral("/picked/before"));
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QStringLiteral("/home/ann/Out/"));
    EXPECT_EQ(stored(QStringLiteral("Text1")), QStringLiteral("/home/ann/Out/"));
    EXPECT_EQ(stored(QStringLiteral("LastFolderDot")), QStringLiteral("/home/ann/Out"));

    QTest::mouseClick(button("PushButton9"), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QStringLiteral("/"));
    EXPECT_EQ(stored(QStringLiteral("Text1")), QStringLiteral("/"));

    QTest::mouseClick(button("PushButton9"), Qt::LeftButton);  // cancelled
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QStringLiteral("/"));
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(WindowFixture, HelpButtonShowsTheHelpMessageAlsoWhileBusy) {
    start();
    window->windowPointer().setBusy(true);
    QTest::mouseClick(button("PushButton8"), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("If the software")));
}

TEST_F(WindowFixture, ClosingEndsTheProgramWithoutAQuestionOrAWrite) {
    start();
    fillList({QStringLiteral("/a.png")});
    window->show();
    const QString before = stored(QStringLiteral("Text1"));
    window->close();
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(stored(QStringLiteral("Text1")), before);
}

// Where the process under test leaves the id of the tool it started; named after
// the test process that reads it.
QString toolPidFile(qint64 testProcess) {
    return QDir::temp().filePath(QStringLiteral("ovinta-close-test-%1").arg(testProcess));
}

// Starts a window and a long-running tool as a join does, asks the window to close
// from the event loop, and keeps yielding to events the way the join does.
// Returns only if closing did not end the process.
void closeDuringAJoin() {
    FakeServiceSet fakes;
    fakes.userFolders.desktop = kTestDesktop;
    Form1 window(fakes.services);
    window.show();
    QProcess tool;
    // The tool keeps none of the test's pipes open, so the test sees this process
    // end when it ends, whatever becomes of the tool.
    tool.setChildProcessModifier([] {
        for (int fd = 3; fd < 1024; ++fd) close(fd);
    });
    tool.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    if (!tool.waitForStarted()) std::exit(4);
    QFile pidFile(toolPidFile(getppid()));
    if (!pidFile.open(QIODevice::WriteOnly)) std::exit(5);
    pidFile.write(QByteArray::number(tool.processId()));
    pidFile.close();
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::fputs("still running after the close\n", stderr);
    std::exit(3);
}

// True while `pid` is a process that still runs (an ended one may linger as a
// zombie until it is reaped).
bool running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype nameEnd = text.lastIndexOf(')');
    return nameEnd >= 0 && text.mid(nameEnd + 2, 1) != "Z";
}

// Closing in the middle of a join (which yields to nested event loops) ends the
// process at once, and the tool it was waiting for with it.
TEST(Form1Exit, ClosingEndsTheProcessAndItsToolEvenInsideANestedEventLoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString pidPath = toolPidFile(QCoreApplication::applicationPid());
    QFile::remove(pidPath);
    EXPECT_EXIT(closeDuringAJoin(), ::testing::ExitedWithCode(0), "");

    QFile pidFile(pidPath);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const qint64 tool = pidFile.readAll().toLongLong();
    pidFile.remove();
    ASSERT_GT(tool, 0);
    const bool ended = waitUntil([&] { return !running(tool); });
    if (!ended) kill(static_cast<pid_t>(tool), SIGKILL);
    EXPECT_TRUE(ended) << "the tool still runs after the program ended";
}

}  // namespace

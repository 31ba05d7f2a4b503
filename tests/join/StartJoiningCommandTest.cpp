/*
 * Drives StartJoiningCommand through the fixture's FakeJoinControls and FakeDialogs, and checks
 * what the user is told, how the busy flag and progress bar change, and which files are left
 * behind. Most tests fill a controls object with pictures, an output folder and size and direction
 * choices, build a command over services and those controls, call run(), and then read back the
 * recorded messages, progress entries and busy changes. Reentry is tested by calling run() or
 * stopJoin() from a progress callback or a zero-interval timer while the join yields to events.
 * Some tests hold a TempFolderLock to show another window's join holding the shared temporary
 * folder.
 */
#include "JoinFixture.h"
#include "app/Helpers.h"
#include "join/StartJoiningCommand.h"
#include "platform/TempFolder.h"
#include "platform/TempFolderLock.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

// The command's message texts, compared exactly, so any change in its wording has to be repeated
// here.
const QString kDone = QStringLiteral("Done.");
const QString kFailed = QStringLiteral("Joining failed: no picture was written.");
const QString kNoFiles = QStringLiteral("No files added.");
const QString kNoFolder = QStringLiteral("Folder does not exist. Please select another folder.");

class StartJoiningTest : public JoinFixture {};

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected content instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Every case is refused before the join starts. In the first case the list is empty and the folder
// is also missing, and the empty-list message is shown, so the list is checked before the folder.
TEST_F(StartJoiningTest, NothingToJoinOrNowhereToPutItIsSaidAndNoJoinRuns) {
    // A plain file, for the case whose folder text names a file rather than a folder.
    sandbox.add(QStringLiteral("a-file"));
    const struct {
        const char* desc;
        bool withEntry;
        QString folder;
        QString message;
    } cases[] = {
        {"empty list, missing folder", false, sandbox.file(QStringLiteral("gone/")), kNoFiles},
        {"empty list, good folder", false, sandbox.file(QStringLiteral("out/")), kNoFiles},
        {"folder removed", true, sandbox.file(QStringLiteral("gone/")), kNoFolder},
        {"folder text names a file", true, sandbox.file(QStringLiteral("a-file")), kNoFolder},
        {"empty folder text", true, QString(), kNoFolder},
    };
    for (const auto& c : cases) {
        // New controls and dialogs for each case keep one case's recorded messages and progress
        // out of the next.
        FakeJoinControls fresh;
        fresh.outputFolder = c.folder;
        if (c.withEntry) fresh.list.items << picture(QStringLiteral("a.png"), 2, 2, Qt::red);
        FakeDialogs boxes;
        const Services quiet = servicesWith(boxes);
        StartJoiningCommand command(quiet, fresh);
        command.run();

        ASSERT_EQ(boxes.messages.size(), 1u) << c.desc;
        EXPECT_EQ(boxes.messages[0].text, c.message) << c.desc;
        EXPECT_EQ(boxes.messages[0].title, applicationTitle.text()) << c.desc;
        EXPECT_EQ(boxes.messages[0].buttons, MessageButtons::Ok) << c.desc;
        EXPECT_EQ(boxes.messages[0].icon, MessageIcon::None) << c.desc;
        // No progress entry and no busy change show that the refusal came before any join work.
        EXPECT_TRUE(fresh.progress.empty()) << c.desc;
        EXPECT_TRUE(fresh.busy.changes.empty()) << c.desc;
        EXPECT_FALSE(command.joinRunning()) << c.desc;
    }
    EXPECT_TRUE(errors.reports.empty());
    // A refused command never creates the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(tempFolder()));
}

// With two entries each one adds 100/2 to the bar, giving 50 and then 100, and a last report of 0
// with the bar's idle text resets it. The 2x2 and 1x1 pictures are placed side by side: widths
// 2+1=3, height the larger of 2 and 1, so 3x2.
TEST_F(StartJoiningTest, JoinShowsTheHourglassThenResetsTheBarAndSaysDone) {
    controls.list.items << picture(QStringLiteral("a.png"), 2, 2, Qt::red)
                        << picture(QStringLiteral("b.png"), 1, 1, Qt::blue);
    std::vector<bool> runningDuringJoin;
    StartJoiningCommand command(services, controls);
    // joinRunning() is recorded at every report, the reset included. All three reports must see
    // true, so the running flag is cleared only after the bar is reset.
    controls.onProgress = [&](int, const QString&) {
        runningDuringJoin.push_back(command.joinRunning());
    };
    command.run();

    EXPECT_EQ(messages(), QStringList{kDone});
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(result().size(), QSize(3, 2));
    EXPECT_EQ(controls.busy.changes, (std::vector<bool>{true, false}));
    ASSERT_EQ(controls.progress.size(), 3u);
    EXPECT_EQ(controls.progress[0].value, 50);
    EXPECT_EQ(controls.progress[0].text, QStringLiteral("Processing: a.png"));
    EXPECT_EQ(controls.progress[1].value, 100);
    EXPECT_EQ(controls.progress[1].text, QStringLiteral("Processing: b.png"));
    EXPECT_EQ(controls.progress[2].value, 0);
    EXPECT_EQ(controls.progress[2].text, QStringLiteral("Progress Bar"));
    EXPECT_EQ(runningDuringJoin, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(command.joinRunning());
}

// Two presses made during the join must change nothing: one Done, one busy on/off pair, three
// progress entries, and a 4x2 result from two 2x2 pictures side by side.
TEST_F(StartJoiningTest, SecondPressDuringAJoinDoesNothing) {
    controls.list.items << picture(QStringLiteral("a.png"), 2, 2, Qt::red)
                        << picture(QStringLiteral("b.png"), 2, 2, Qt::blue);
    StartJoiningCommand command(services, controls);
    int presses = 0;
    controls.onProgress = [&](int, const QString& text) {
        // Only "Processing" reports press again, and at most twice, so the reset report and the
        // nested runs end after a fixed number of calls.
        if (text.startsWith(QStringLiteral("Processing")) && presses < 2) {
            ++presses;
            command.run();  // the user presses again while the join yields
        }
    };
    command.run();

    EXPECT_EQ(presses, 2);
    EXPECT_EQ(messages(), QStringList{kDone});
    EXPECT_EQ(controls.busy.changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(controls.progress.size(), 3u);  // two entries and the reset, once
    EXPECT_EQ(result().size(), QSize(4, 2));
    EXPECT_FALSE(command.joinRunning());
}

TEST_F(StartJoiningTest, JoinWhileAnotherWindowJoinsIsRefusedAndTouchesNothing) {
    // Two windows of the user share the join's temporary folder: its list file, its
    // copies of the pictures and of the tools, the scaled copies. A join started
    // while another window's join holds the folder would mix their files (the one
    // that ends first removes the tool the other runs; a copy of the same name
    // replaces the other's picture). It is refused with its reason, and neither
    // the output folder nor the temporary folder is touched.
    const QString red = picture(QStringLiteral("a.png"), 2, 2, Qt::red);
    // The refusal is checked for both the reduced-size and the full-sized join.
    for (const bool reduced : {false, true}) {
        errors.reports.clear();
        dialogs.messages.clear();
        controls.reduced = reduced;
        controls.list.items = {red};
        // The folder is made by hand with owner-only permissions, the mode TempFolder::prepare
        // accepts for an existing folder, so the other window's lock can be taken on it.
        ASSERT_TRUE(QDir().mkpath(TempFolder::path()));
        QFile::setPermissions(TempFolder::path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // An earlier result in the output folder whose bytes must be unchanged after the refused
        // join.
        sandbox.add(QStringLiteral("out/joined.png"), "the other window's result");
        // Holds the folder for the rest of this iteration and lets it go when it leaves scope at
        // the iteration's end.
        TempFolderLock otherWindow;
        ASSERT_EQ(otherWindow.take(), TempFolderLock::Taken) << reduced;

        StartJoiningCommand command(services, controls);
        command.run();
        ASSERT_EQ(errors.reports.size(), 1u) << reduced;
        // The reason must name the temporary folder and say that another window holds it.
        EXPECT_TRUE(errors.reports[0].description.contains(TempFolder::path()))
            << errors.reports[0].description.toStdString();
        EXPECT_TRUE(errors.reports[0].description.contains(QStringLiteral("Ovinta window")))
            << errors.reports[0].description.toStdString();
        EXPECT_EQ(messages(), QStringList{kFailed}) << reduced;
        // Nothing may be put in the temporary folder: no list file, no copies of the pictures or
        // tools.
        EXPECT_EQ(QDir(TempFolder::path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{})
            << reduced;
        EXPECT_EQ(readAll(out(QStringLiteral("joined.png"))), "the other window's result")
            << reduced;
        EXPECT_FALSE(command.joinRunning()) << reduced;
    }
    // Once the other join has ended, the folder is free again.
    errors.reports.clear();
    dialogs.messages.clear();
    // The last lock has gone out of scope, so this command joins normally, using the list left
    // from the final iteration.
    StartJoiningCommand command(services, controls);
    command.run();
    EXPECT_EQ(messages(), QStringList{kDone});
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(StartJoiningTest, JoinThatWritesNothingSaysSoInsteadOfDone) {
    sandbox.add(QStringLiteral("in/notes.png"), "this is text, not a picture");
    const QString notAPicture = sandbox.file(QStringLiteral("in/notes.png"));
    const QString missing = sandbox.file(QStringLiteral("in/gone.png"));
    const struct {
        const char* desc;
        bool reduced;
        bool full;
        bool horizontal;
        bool vertical;
        QStringList inputs;
    } cases[] = {
        {"full-sized, input is no picture", false, true, true, false, {notAPicture}},
        {"reduced-size, input is no picture", true, false, true, false, {notAPicture}},
        {"reduced-size, every input missing", true, false, false, true, {missing, missing}},
        {"no direction chosen", false, true, false, false, {notAPicture}},
        {"no size chosen", false, false, true, false, {notAPicture}},
    };
    for (const auto& c : cases) {
        // Put back for every case, because a case in which the join ran leaves no joined.png.
        sandbox.add(QStringLiteral("out/joined.png"), "the result of an earlier join");
        FakeJoinControls fresh;
        fresh.outputFolder = controls.outputFolder;
        fresh.reduced = c.reduced;
        fresh.full = c.full;
        fresh.horizontal = c.horizontal;
        fresh.vertical = c.vertical;
        fresh.list.items = c.inputs;
        FakeDialogs boxes;
        const Services quiet = servicesWith(boxes);
        StartJoiningCommand command(quiet, fresh);
        command.run();

        ASSERT_FALSE(boxes.messages.empty()) << c.desc;
        EXPECT_EQ(boxes.messages.back().text, kFailed) << c.desc;
        EXPECT_EQ(boxes.messages.back().title, applicationTitle.text()) << c.desc;
        EXPECT_EQ(boxes.messages.size(), 1u) << c.desc;
        ASSERT_FALSE(fresh.progress.empty()) << c.desc;
        EXPECT_EQ(fresh.progress.back().value, 0) << c.desc;
        EXPECT_EQ(fresh.progress.back().text, QStringLiteral("Progress Bar")) << c.desc;
        EXPECT_FALSE(fresh.busy.busy) << c.desc;
        EXPECT_FALSE(command.joinRunning()) << c.desc;
        // A join runs only with a size and a direction chosen. For "no direction chosen": (false
        // || true) && (false || false) gives false, so the earlier joined.png must still be there,
        // while the failure message is still shown.
        const bool joinRan = (c.reduced || c.full) && (c.horizontal || c.vertical);
        EXPECT_EQ(QFileInfo::exists(out(QStringLiteral("joined.png"))), !joinRan) << c.desc;
        // A reduced-size join's intermediate bitmap must not be left behind either.
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("joined.bmp")))) << c.desc;
    }
}

TEST_F(StartJoiningTest, EarlierResultThatCouldNotBeReplacedIsNoDoneButAFailureWithItsReason) {
    const QString resultPath = out(QStringLiteral("joined.png"));
    const struct {
        const char* desc;
        bool readOnlyFolder;  // else: a folder stands under the result's name
        QString reason;
    } cases[] = {
        {"joined.png is a folder", false,
         QStringLiteral("\"%1\" is a folder, so no result can be written under that name.")
             .arg(resultPath)},
        {"the output folder is read-only", true,
         QStringLiteral("The output folder \"%1\" cannot be written: Permission denied.")
             .arg(controls.outputFolder)},
    };
    for (const auto& c : cases) {
        // A case whose obstacle cannot be set up here is skipped.
        if (!plantUnreplaceableResult(c.readOnlyFolder)) continue;
        for (const bool reduced : {false, true}) {
            FakeJoinControls fresh;
            fresh.outputFolder = controls.outputFolder;
            fresh.reduced = reduced;
            fresh.full = !reduced;
            fresh.list.items << picture(QStringLiteral("a.png"), 2, 2, Qt::red);
            FakeDialogs boxes;
            const Services quiet = servicesWith(boxes);
            StartJoiningCommand(quiet, fresh).run();

            ASSERT_FALSE(boxes.messages.empty()) << c.desc;
            // The generic failure text comes first, then the specific reason on a line of its own.
            EXPECT_EQ(boxes.messages.back().text, kFailed + QLatin1Char('\n') + c.reason)
                << c.desc << ", reduced " << reduced;
            EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("joined.bmp")))) << c.desc;
        }
        // Removed before the next case, so the two obstacles are never present at once.
        clearUnreplaceableResult();
    }
}

TEST_F(StartJoiningTest, StoppingAJoinMidwayLeavesNothingHalfWritten) {
    // The join is stopped (as closing the window does) at the first moment it
    // handles events once the file named here exists: a reduced-size join while
    // its composed bitmap is being converted, a full-sized one while the joiner
    // runs.
    const struct {
        const char* desc;
        bool reduced;
        QString trigger;
    } cases[] = {
        {"reduced-size, final conversion", true, out(QStringLiteral("joined.bmp"))},
        {"full-sized, joiner running", false, tempFolder() + QStringLiteral("/filelist.txt")},
    };
    for (const auto& c : cases) {
        // Removing the trigger first keeps a file from an earlier case from setting off the stop
        // before the join reaches that stage.
        QFile::remove(c.trigger);
        FakeJoinControls fresh;
        fresh.outputFolder = controls.outputFolder;
        fresh.reduced = c.reduced;
        fresh.full = !c.reduced;
        fresh.list.items << picture(QStringLiteral("a.png"), 300, 200, Qt::red)
                         << picture(QStringLiteral("b.png"), 200, 300, Qt::blue);
        FakeDialogs boxes;
        const Services quiet = servicesWith(boxes);
        StartJoiningCommand command(quiet, fresh);

        bool stopped = false;
        QStringList leftAfterStop;
        // A zero-interval timer fires whenever the join yields to the event loop, so it checks for
        // the trigger while run() is still inside the join.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            // After the first stop every later tick does nothing, so the snapshot below is taken
            // once, at the moment of stopping.
            if (stopped || !QFileInfo::exists(c.trigger)) return;
            command.stopJoin();
            stopped = true;
            // What the program leaves as it ends here. A result the tool had
            // finished before the stop is a whole picture, and may stay.
            leftAfterStop =
                QDir(controls.outputFolder)
                    .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            // A finished result may stay, so it is dropped from the snapshot; any other file in
            // the output folder counts as left over.
            leftAfterStop.removeAll(QStringLiteral("joined.png"));
            // The two tool copies in the temporary folder also count as left over.
            for (const char* tool : {"/nconvert", "/tavlomer"})
                if (QFileInfo::exists(tempFolder() + QLatin1String(tool)))
                    leftAfterStop << QLatin1String(tool);
        });
        timer.start(0);
        command.run();

        EXPECT_TRUE(stopped) << c.desc;
        EXPECT_EQ(leftAfterStop, QStringList()) << c.desc;
    }
}

TEST_F(StartJoiningTest, StoppingWhenNoJoinRunsTouchesNothing) {
    // With no join running, stopJoin() must not remove a joined.bmp that belongs to the user.
    sandbox.add(QStringLiteral("out/joined.bmp"), "a picture of the user's");
    StartJoiningCommand command(services, controls);
    command.stopJoin();
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("joined.bmp"))));
}

/*
 * Starts real child processes through the shell to check RunAndWait and runChild: exit codes,
 * start failures, argument passing, what the child writes to its error channel, and waiting while
 * window events keep being handled. Scripts take a file path as $0 and use it to signal readiness
 * or to write what they received. Timers set up before the call fire during the wait, which lets
 * the stop test call stopWaitedChild while the child still runs. A FakeClock stands in for time
 * during the stop, and effectiveWindowStyle is checked on its own.
 */
#include "join/RunAndWait.h"
#include "support/FakeServices.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

namespace {

// Each child runs through this shell with -c, so the first argument after the script becomes $0
// inside it.
const QString kShell = QStringLiteral("/bin/sh");

// Gives an empty string when the file cannot be opened, so a child that never wrote its file fails
// the comparison.
QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

TEST(RunAndWait, PassesTheChildsExitCodeThrough) {
    for (const int code : {0, 1, 3, 255}) {
        const int result =
            RunAndWait(kShell, {QStringLiteral("-c"), QStringLiteral("exit %1").arg(code)}, 0);
        EXPECT_EQ(result, code) << "exit " << code;
    }
}

// A missing absolute path and a missing name looked up on the search path both give the same
// negative value, a fixed base plus 53, instead of any exit code.
TEST(RunAndWait, MissingProgramGivesTheNegativeErrorValueAndStartsNothing) {
    const SandboxDir sandbox;
    const struct {
        const char* desc;
        QString program;
    } cases[] = {
        {"missing path", sandbox.file(QStringLiteral("no-such-tool"))},
        {"missing name on the search path", QStringLiteral("ovinta-no-such-tool-xyz")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunAndWait(c.program, {}), -2147221504 + 53) << c.desc;
    }
}

// The file exists but has only owner read and write bits, so the start fails with the base plus
// 70, told apart from a missing program.
TEST(RunAndWait, ProgramThatCannotBeRunGivesPermissionDenied) {
    const SandboxDir sandbox;
    sandbox.add(QStringLiteral("tool"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(sandbox.file(QStringLiteral("tool")),
                          QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(RunAndWait(sandbox.file(QStringLiteral("tool")), {}), -2147221504 + 70);
}

// Spaces, quotes, shell metacharacters, a leading dash, an empty string and non-ASCII text must
// each reach the child as exactly one argument, with no splitting or quoting on the way.
TEST(RunAndWait, FileNamesReachTheChildAsSingleArgumentsUnchanged) {
    const QStringList names = {
        QStringLiteral("-out png"),
        QStringLiteral("a \"quoted\" name.png"),
        QStringLiteral("it's; rm -rf x && echo $HOME `id`.png"),
        QStringLiteral("trailing backslash\\"),
        QStringLiteral("--help"),
        QStringLiteral(""),
        QStringLiteral("Müller ünï.png"),
    };
    const SandboxDir sandbox;
    const QString out = sandbox.file(QStringLiteral("args.txt"));
    // printf writes every argument after the format on its own line, untouched.
    QStringList arguments = {QStringLiteral("-c"),
                             QStringLiteral("printf '[%s]\\n' \"$@\" > \"$0\""), out};
    // The output path becomes $0, so the names fill "$@" in their given order.
    arguments << names;
    ASSERT_EQ(RunAndWait(kShell, arguments), 0);

    QString expected;
    // One bracketed line per name, so the empty name shows as [] and a name split in two would
    // show as two lines.
    for (const QString& name : names) expected += QLatin1Char('[') + name + QStringLiteral("]\n");
    EXPECT_EQ(readAll(out), expected);
}

// These children end at once, and their codes 0 and 1 must still come back.
TEST(RunAndWait, ChildThatEndsAtOnceIsWaitedForAndItsCodeReturned) {
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/true"), {}), 0);
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/false"), {}), 1);
}

// Only the error channel is kept, at most its newest 4096 characters, without the final line
// break. In the last case 10000 x's, a newline and end make the newest 4096 characters 4091 x's,
// newline, end, newline, and dropping that last newline leaves the expected text.
TEST(RunAndWait, WhatTheChildSaysOnItsErrorChannelIsKeptNewestFirstWithinFourKiB) {
    const struct {
        const char* desc;
        QString script;
        int exitCode;
        QString said;
    } cases[] = {
        {"two lines, output not kept",
         QStringLiteral("echo out; echo first >&2; echo last >&2; exit 3"), 3,
         QStringLiteral("first\nlast")},
        {"nothing said", QStringLiteral("exit 0"), 0, QString()},
        {"much said: the newest 4 KiB",
         QStringLiteral("{ head -c 10000 /dev/zero | tr '\\0' x; echo; echo end; } >&2; exit 1"), 1,
         QString(4096 - 5, QLatin1Char('x')) + QStringLiteral("\nend")},
    };
    for (const auto& c : cases) {
        const ChildRun run = runChild(kShell, {QStringLiteral("-c"), c.script});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.desc;
        EXPECT_EQ(run.errorText.toStdString(), c.said.toStdString()) << c.desc;
    }
}

TEST(RunAndWait, WindowEventsAreHandledWhileTheChildRuns) {
    // The child waits for a file that only a timer of ours creates, so it can end
    // (code 0) only if our events are handled during the wait. It gives up with
    // code 9 after a bound, so a broken wait fails instead of hanging.
    const SandboxDir sandbox;
    const QString marker = sandbox.file(QStringLiteral("go"));
    int ticks = 0;
    // The timer fires every 20 ms and creates the marker on its third tick, so reaching 3 ticks
    // shows the event loop ran during the wait.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        if (++ticks == 3) QFile(marker).open(QIODevice::WriteOnly);
    });
    timer.start(20);
    const int result =
        RunAndWait(kShell, {QStringLiteral("-c"),
                            QStringLiteral("i=0; while [ ! -e \"$0\" ]; do i=$((i+1)); "
                                           "[ $i -gt 3000 ] && exit 9; sleep 0.01; done; exit 0"),
                            marker});
    EXPECT_EQ(result, 0);
    EXPECT_GE(ticks, 3);
}

TEST(RunAndWait, StoppingTheChildAsksItFirstAndEndsItAfterTheGraceTime) {
    // Each child makes its file once it is ready for the request to stop.
    const struct {
        const char* desc;
        QString script;
        bool endsWhenAsked;
    } cases[] = {
        {"a child that clears up and ends when asked",
         QStringLiteral("trap 'kill $! 2>/dev/null; rm -f \"$0\"; exit 143' TERM; : > \"$0\"; "
                        "sleep 30 & wait"),
         true},
        {"a child that ignores the request",
         QStringLiteral("trap '' TERM; : > \"$0\"; exec sleep 30"), false},
    };
    constexpr int kGraceMs = 2000;
    for (const auto& c : cases) {
        const SandboxDir sandbox;
        const QString ready = sandbox.file(QStringLiteral("ready"));
        FakeClock clock;  // the grace time passes at once
        std::int64_t stoppedAfterMs = -1;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            // The stop is asked for once, and only after the ready file exists, so the child's
            // trap is in place before the signal arrives.
            if (stoppedAfterMs >= 0 || !QFile::exists(ready)) return;
            const std::int64_t start = clock.now;
            stopWaitedChild(clock, kGraceMs);
            // Time measured on the fake clock: below the grace time means the child ended when
            // asked; reaching it means it had to be ended.
            stoppedAfterMs = clock.now - start;
        });
        timer.start(10);
        const int result = RunAndWait(kShell, {QStringLiteral("-c"), c.script, ready});

        ASSERT_GE(stoppedAfterMs, 0) << c.desc;
        if (c.endsWhenAsked) {
            // 143 is the code the trap exits with after removing the ready file.
            EXPECT_EQ(result, 143) << c.desc;
            EXPECT_LT(stoppedAfterMs, kGraceMs) << c.desc;
            EXPECT_FALSE(QFile::exists(ready)) << c.desc;  // it cleared up
        } else {
            EXPECT_EQ(result, -1) << c.desc;  // ended by a signal
            EXPECT_GE(stoppedAfterMs, kGraceMs) << c.desc;
        }
    }
}

// Values 0 to 6 pass through unchanged, and any other value, negative or above 6, becomes 6.
TEST(RunAndWait, WindowStyleOutsideZeroToSixIsSix) {
    const struct {
        int given;
        int used;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {6, 6}, {7, 6}, {-1, 6}, {100, 6}};
    for (const auto& c : cases) EXPECT_EQ(effectiveWindowStyle(c.given), c.used) << c.given;
}

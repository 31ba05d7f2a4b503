/*
 * Checks the file steps of a join: writing the list text file, writing a tool's bytes, copying
 * inputs, removing files, pausing while handling events, and writing and reading bitmaps. A
 * failure arrives as a StepFailure whose message names the file at fault, or for copyToNewFile as
 * a returned FileFailure. The tests require exact bytes and modes, replacement of a link under the
 * target name rather than writing through it, refusal of sources that are not regular files, and
 * no removal that changes a folder's mode or what a link points to.
 */
#include "app/ErrorReport.h"
#include "imaging/BmpRowWriter.h"
#include "imaging/PictureReader.h"
#include "join/BitmapFile.h"
#include "join/JoinFiles.h"
#include "platform/NewFile.h"
#include "support/AccessOverride.h"
#include "support/FakeServices.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Empty when the file cannot be opened, so a missing file compares as empty.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat reports a link's own mode, not its target's; 07777 keeps the permission, setuid, setgid
// and sticky bits and drops the file type. A failed lstat leaves the zeroed struct, giving 0.
int modeOf(const QString& path) {
    struct stat info {};
    lstat(QFile::encodeName(path).constData(), &info);
    return int(info.st_mode & 07777);
}

}  // namespace

// The older, longer file must be replaced completely. "ü" becomes the two UTF-8 bytes C3 BC, and a
// text without a final line end gets exactly one CRLF.
TEST(JoinFiles, TextFileGetsUtf8TextAndOneFinalCrLf) {
    const SandboxDir sandbox;
    const QString path = sandbox.file(QStringLiteral("filelist.txt"));
    sandbox.add(QStringLiteral("filelist.txt"), "an older, longer list that must go\r\n");
    WriteTextFile(QStringLiteral("/a/Müller.png\r\n/b/c.png"), path);
    EXPECT_EQ(readBytes(path), QByteArray("/a/M\xc3\xbcller.png\r\n/b/c.png\r\n"));
}

// The folder does not exist, so writing fails and the message must name the file.
TEST(JoinFiles, TextFileThatCannotBeWrittenNamesTheFile) {
    const SandboxDir sandbox;
    const QString path = sandbox.file(QStringLiteral("missing-folder/filelist.txt"));
    try {
        WriteTextFile(QStringLiteral("x"), path);
        FAIL() << "no failure";
    } catch (const StepFailure& failure) {
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(path)) << failure.what();
    }
}

// Each case plants something under the tool's name, then the same write must give the exact bytes,
// a regular file and mode 0700.
TEST(JoinFiles, ToolIsWrittenFreshOverWhateverIsThere) {
    const SandboxDir sandbox;
    const QString path = sandbox.file(QStringLiteral("tool"));
    const QString elsewhere = sandbox.file(QStringLiteral("elsewhere"));
    const struct {
        const char* desc;
        std::function<void()> plant;
    } cases[] = {
        {"nothing there", [] {}},
        {"a planted program",
         [&] {
             sandbox.add(QStringLiteral("tool"), "#!/bin/sh\ntouch planted\n");
             QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ExeOther | QFile::WriteOther);
         }},
        {"a read-only file",
         [&] {
             sandbox.add(QStringLiteral("tool"), "old");
             QFile::setPermissions(path, QFile::ReadOwner);
         }},
        {"a link to another file",
         [&] {
             sandbox.add(QStringLiteral("elsewhere"), "keep me");
             QFile::link(elsewhere, path);
         }},
    };
    // The length is given explicitly so the embedded NUL is kept; "\x7f" is a separate literal so
    // the hex escape does not swallow the E that follows.
    const QByteArray bytes(
        "\x7f"
        "ELF tool bytes\0with a NUL",
        25);
    for (const auto& c : cases) {
        c.plant();
        writeToolFresh(QByteArrayView(bytes), path);
        EXPECT_EQ(readBytes(path), bytes) << c.desc;
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << c.desc;
        // Mode 0700 whatever mode the planted file had, whether writable by others or read-only.
        EXPECT_EQ(modeOf(path), 0700) << c.desc;
        // Cleared between cases so each plants into an empty name.
        QFile::remove(path);
    }
    // The link's target was never written through.
    EXPECT_EQ(readBytes(elsewhere), QByteArray("keep me"));
}

// Both scratch writers must replace a link under their name with a regular file of mode 0600,
// whether or not the link points to an existing file.
TEST(JoinFiles, ScratchFilesReplaceALinkUnderTheirNameAndNeverWriteThroughIt) {
    const SandboxDir sandbox;
    sandbox.add(QStringLiteral("in/a.png"), "the input");
    const QString source = sandbox.file(QStringLiteral("in/a.png"));
    const QString outside = sandbox.file(QStringLiteral("outside"));
    const QString scratch = sandbox.file(QStringLiteral("scratch"));
    const struct {
        const char* desc;
        std::function<void()> write;
        QByteArray content;
    } writers[] = {
        {"list file", [&] { WriteTextFile(QStringLiteral("/a.png"), scratch); }, "/a.png\r\n"},
        {"copy of an input", [&] { copyReplacing(source, scratch); }, "the input"},
    };
    for (const auto& w : writers) {
        // false: the link points to an existing file; true: it points to nothing.
        for (const bool dangling : {false, true}) {
            QFile::remove(outside);
            if (!dangling) sandbox.add(QStringLiteral("outside"), "keep me");
            // Makes scratch a symbolic link to outside.
            ASSERT_TRUE(QFile::link(outside, scratch)) << w.desc;
            w.write();
            EXPECT_FALSE(QFileInfo(scratch).isSymLink()) << w.desc << ", dangling " << dangling;
            EXPECT_EQ(readBytes(scratch), w.content) << w.desc << ", dangling " << dangling;
            EXPECT_EQ(modeOf(scratch), 0600) << w.desc;
            // A dangling link must not lead to a file being created at its target.
            EXPECT_EQ(QFileInfo::exists(outside), !dangling) << w.desc;
            if (!dangling) {
                EXPECT_EQ(readBytes(outside), QByteArray("keep me")) << w.desc;
            }
            QFile::remove(scratch);
        }
    }
}

// Each source must be refused with its path and the kind of file it is, and no target may be
// created.
TEST(JoinFiles, CopyRefusesWhatIsNotARegularFileWithoutOpeningIt) {
    const SandboxDir sandbox;
    const QString fifo = sandbox.file(QStringLiteral("pipe.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToFifo = sandbox.file(QStringLiteral("link.png"));
    // A link to the pipe must be refused as a named pipe too, so the check looks at what the link
    // points to.
    QFile::link(fifo, linkToFifo);
    QDir().mkpath(sandbox.file(QStringLiteral("folder.png")));
    const struct {
        const char* desc;
        QString source;
        QString reason;
    } cases[] = {
        // Opening a named pipe for reading would wait for a writer for ever.
        {"named pipe", fifo, QStringLiteral("named pipe")},
        {"link to a named pipe", linkToFifo, QStringLiteral("named pipe")},
        {"device", QStringLiteral("/dev/null"), QStringLiteral("device")},
        {"folder", sandbox.file(QStringLiteral("folder.png")), QStringLiteral("folder")},
    };
    // The same target for every case; it must never appear.
    const QString target = sandbox.file(QStringLiteral("copy.png"));
    for (const auto& c : cases) {
        try {
            copyReplacing(c.source, target);
            ADD_FAILURE() << c.desc << ": no failure";
        } catch (const StepFailure& failure) {
            const QString text = QString::fromUtf8(failure.what());
            EXPECT_TRUE(text.contains(c.source)) << c.desc << ": " << failure.what();
            EXPECT_TRUE(text.contains(c.reason)) << c.desc << ": " << failure.what();
        }
        EXPECT_FALSE(QFileInfo::exists(target)) << c.desc;
    }
}

// Missing files are not an error, and a read-only file is removed as well.
TEST(JoinFiles, RemoveFileDeletesEvenReadOnlyFilesAndIgnoresMissingOnes) {
    const SandboxDir sandbox;
    sandbox.add(QStringLiteral("plain.bmp"));
    sandbox.add(QStringLiteral("readonly.bmp"));
    QFile::setPermissions(sandbox.file(QStringLiteral("readonly.bmp")), QFile::ReadOwner);
    for (const char* name : {"plain.bmp", "readonly.bmp", "missing.bmp"}) {
        const QString path = sandbox.file(QString::fromLatin1(name));
        EXPECT_NO_THROW(RemoveFile(path)) << name;
        EXPECT_FALSE(QFileInfo::exists(path)) << name;
    }
}

// What cannot be removed is left exactly as it is: the second try makes only a
// regular file itself writable, never a folder, and never what a link points to
// (the earlier joined.png of a read-only output folder may be a link to a picture
// of the user's anywhere).
TEST(JoinFiles, RemoveFileThatFailsChangesNeitherAFolderNorWhatALinkPointsTo) {
    const SandboxDir sandbox;
    sandbox.add(QStringLiteral("picture.png"), "the user's picture");
    const QString picture = sandbox.file(QStringLiteral("picture.png"));
    // Mode 0444, checked at the end to show the failed removal never touched it.
    QFile::setPermissions(picture, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    // A folder under the name: nothing removes it, its mode stays.
    QDir(sandbox.path()).mkdir(QStringLiteral("joined.png"));
    const QString folder = sandbox.file(QStringLiteral("joined.png"));
    // 0555 lets the folder be read and searched but not written.
    chmod(QFile::encodeName(folder).constData(), 0555);
    // Must return without throwing, and leave both the folder and its mode as they were.
    RemoveFile(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), 0555);

    // A link in a folder that may be searched but neither read nor written: the
    // link stays, and so does the mode of the picture it points to.
    QDir(sandbox.path()).mkdir(QStringLiteral("out"));
    const QString out = sandbox.file(QStringLiteral("out"));
    const QString link = out + QStringLiteral("/joined.png");
    ASSERT_TRUE(QFile::link(picture, link));
    // 0111 lets the link be reached but not removed from the folder.
    chmod(QFile::encodeName(out).constData(), 0111);
    // The removal runs without root's access override, so the denial also holds when the tests run
    // as root; false means this could not be arranged.
    const bool ran = runWithoutAccessOverride(out, [&] { RemoveFile(link); });
    // The mode is restored before any skip or check, so the sandbox can be cleaned up.
    chmod(QFile::encodeName(out).constData(), 0755);
    if (!ran) GTEST_SKIP() << "this system does not let a thread give up root's access override";
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The picture keeps 0444, so no permission change followed the link.
    EXPECT_EQ(modeOf(picture), 0444);
    EXPECT_EQ(readBytes(picture), QByteArray("the user's picture"));
}

TEST(JoinFiles, CopyReplacesTheTargetAndNamesAMissingSource) {
    const SandboxDir sandbox;
    sandbox.add(QStringLiteral("in/a.png"), "new picture");
    sandbox.add(QStringLiteral("t/a.png"), "an older copy that is longer");
    // A shorter file copied over a longer one must leave no tail of the old content.
    copyReplacing(sandbox.file(QStringLiteral("in/a.png")),
                  sandbox.file(QStringLiteral("t/a.png")));
    EXPECT_EQ(readBytes(sandbox.file(QStringLiteral("t/a.png"))), QByteArray("new picture"));

    // A copy onto itself keeps the file whole.
    copyReplacing(sandbox.file(QStringLiteral("t/a.png")), sandbox.file(QStringLiteral("t/a.png")));
    EXPECT_EQ(readBytes(sandbox.file(QStringLiteral("t/a.png"))), QByteArray("new picture"));

    const QString missing = sandbox.file(QStringLiteral("in/gone.png"));
    try {
        // A missing source fails with its path in the message and creates no target.
        copyReplacing(missing, sandbox.file(QStringLiteral("t/gone.png")));
        FAIL() << "no failure";
    } catch (const StepFailure& failure) {
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(missing)) << failure.what();
    }
    EXPECT_FALSE(QFileInfo::exists(sandbox.file(QStringLiteral("t/gone.png"))));
}

// A copy of a large file (a 3 GB file given a picture's name took 12.5 s) lets the
// window handle its events between its pieces instead of freezing it throughout.
TEST(JoinFiles, CopyOfALargeFileHandsBackBetweenItsPieces) {
    const SandboxDir sandbox;
    // 300 KiB, large enough to be copied in several pieces.
    const QByteArray bytes(300 * 1024, 'p');
    sandbox.add(QStringLiteral("big.png"), bytes);
    const QString target = sandbox.file(QStringLiteral("copy.png"));
    std::vector<qint64> copiedSoFar;
    // Reports failure by its return value rather than by throwing; the callback records the
    // target's size each time it is called between pieces.
    const std::optional<FileFailure> failed =
        copyToNewFile(sandbox.file(QStringLiteral("big.png")), target,
                      [&] { copiedSoFar.push_back(QFileInfo(target).size()); });
    ASSERT_FALSE(failed.has_value()) << failed->reason.toStdString();
    EXPECT_EQ(readBytes(target), bytes);
    // At least four calls; the first sees less than the whole file, and the sizes never shrink.
    ASSERT_GE(copiedSoFar.size(), 4u);
    EXPECT_LT(copiedSoFar.front(), bytes.size());
    EXPECT_TRUE(std::is_sorted(copiedSoFar.begin(), copiedSoFar.end()));
}

TEST(JoinFiles, PauseLastsUntilTheClockHasMovedAndHandlesEvents) {
    FakeClock clock;
    // With 100 ms steps, the upper bound below lets the pause run at most 300 ms past the second.
    clock.stepMs = 100;
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++fired; });
    // A zero-delay timer fires only while events are being handled, so fired being at least 1
    // shows the pause handled them.
    timer.start(0);
    const std::int64_t start = clock.now;
    PauseSeconds(clock, 1);
    EXPECT_GE(clock.now - start, 1000);
    EXPECT_LE(clock.now - start, 1300);  // it stops once the second has passed
    EXPECT_GE(fired, 1);
}

TEST(BitmapFile, SavesA32BitBitmapThatReadsBackWithItsAlpha) {
    const SandboxDir sandbox;
    const QString source = sandbox.file(QStringLiteral("p.png"));
    const QString path = sandbox.file(QStringLiteral("s.bmp"));
    // Opaque pixels plus one half-transparent and one fully transparent pixel, so the alpha
    // channel's survival is tested.
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 255));
    picture.setPixel(2, 1, qRgba(200, 100, 50, 128));
    picture.setPixel(0, 1, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(picture.save(source, "PNG"));
    // At its own size: every pixel as it was.
    BmpRowWriter bitmap;
    // Written at its own size; the file does not exist at the path until finishBitmap.
    writeScaledBitmap(*openPicture(source), 3, 2, bitmap, path);
    EXPECT_FALSE(QFileInfo::exists(path)) << "in place before it is finished";
    finishBitmap(bitmap, path);

    const QByteArray bytes = readBytes(path);
    // At least 30 bytes, so the header bytes read below exist.
    ASSERT_GE(bytes.size(), 30);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(int(static_cast<unsigned char>(bytes[28])), 32);  // bits per pixel

    const std::unique_ptr<PictureReader> back = openPicture(path);
    ASSERT_EQ(back->info().width, 3u);
    ASSERT_EQ(back->info().height, 2u);
    // Two rows of three pixels, four bytes each, so each row is 12 bytes, the stride passed to
    // readRows.
    std::uint8_t rgba[2][3][4] = {};
    ASSERT_TRUE(back->readRows(&rgba[0][0][0], 12, 2).ok());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const QRgb p = picture.pixel(x, y);
            // For a fully transparent pixel only alpha is checked; the colour under zero alpha
            // need not survive.
            if (qAlpha(p) == 0) {
                EXPECT_EQ(rgba[y][x][3], 0) << x << "," << y;
                continue;
            }
            // Every other pixel must come back exactly, including alpha 128.
            EXPECT_EQ(qRgba(rgba[y][x][0], rgba[y][x][1], rgba[y][x][2], rgba[y][x][3]), p)
                << x << "," << y;
        }
}

TEST(BitmapFile, FailuresNameTheFile) {
    const SandboxDir sandbox;
    const QString notAPicture = sandbox.file(QStringLiteral("text.bmp"));
    sandbox.add(QStringLiteral("text.bmp"), "not a bitmap");
    const QString picture = sandbox.file(QStringLiteral("p.png"));
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString noFolder = sandbox.file(QStringLiteral("none/s.bmp"));
    const QString scaled = sandbox.file(QStringLiteral("s.bmp"));
    // Each action must throw a StepFailure whose message contains the given path.
    const struct {
        const char* desc;
        std::function<void()> act;
        QString path;
    } cases[] = {
        {"load of a file that is no picture", [&] { openPicture(notAPicture); }, notAPicture},
        {"load of a missing file", [&] { openPicture(noFolder); }, noFolder},
        {"save into a missing folder",
         [&] {
             BmpRowWriter bitmap;
             writeScaledBitmap(*openPicture(picture), 1, 1, bitmap, noFolder);
         },
         noFolder},
        {"save of no picture",
         [&] {
             BmpRowWriter bitmap;
             // A width of zero gives no picture; the message names the output file.
             writeScaledBitmap(*openPicture(picture), 0, 1, bitmap, scaled);
         },
         scaled},
        {"scaling to more pixels than the picture has",
         [&] {
             BmpRowWriter bitmap;
             // Growing 2x2 to 3 wide is refused, and the message names the source picture rather
             // than the output.
             writeScaledBitmap(*openPicture(picture), 3, 1, bitmap, scaled);
         },
         picture},
        {"finishing what was not written",
         [&] {
             BmpRowWriter bitmap;
             // A writer that was never opened cannot be finished.
             finishBitmap(bitmap, scaled);
         },
         scaled},
    };
    for (const auto& c : cases) {
        try {
            c.act();
            ADD_FAILURE() << c.desc << ": no failure";
        } catch (const StepFailure& failure) {
            EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(c.path))
                << c.desc << ": " << failure.what();
        }
    }
    // A failed load leaves the file untouched.
    EXPECT_EQ(readBytes(notAPicture), QByteArray("not a bitmap"));
    // None of the failing saves left a file at the output path.
    EXPECT_FALSE(QFileInfo::exists(scaled));
}

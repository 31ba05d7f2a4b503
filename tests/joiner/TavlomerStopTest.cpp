// The built tavlomer as the window runs it, off the happy path: asked to stop in the
// middle of a join, it leaves nothing behind; given a join the machine cannot hold
// (here: a process limited to 1 GB of address space, as `ulimit -v` does), it
// refuses at once, saying how much it needs, and writes nothing.
#include "ToolTestSupport.h"
#include "imaging/PictureTestSupport.h"
#include "imaging/PngRowWriter.h"
#include "support/SandboxDir.h"

#include <QFile>
#include <QProcess>

#include <csignal>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace picturetest;
using namespace tooltest;

namespace {

QString toolPath() { return QStringLiteral(OVINTA_BIN_DIR "/tavlomer"); }

void writeList(const QString& path, const QString& picture, int times) {
    QByteArray text;
    for (int i = 0; i < times; ++i) text += picture.toUtf8() + "\n";
    writeBytes(path, text);
}

// Stacked copies of a picture a million rows high take seconds; the tool is sent
// SIGTERM as soon as its partial output appears in the folder.
TEST(TavlomerStop, AToolAskedToStopLeavesNothingBehind) {
    SandboxDir dir;
    dir.add(QStringLiteral("out/"));
    writeList(dir.file(QStringLiteral("list.txt")),
              QString::fromStdString(dataPath("limits/png-1x1048576.png")), 40);
    const QString output = dir.file(QStringLiteral("out/joined.png"));
    writeBytes(output, "the earlier joined picture");
    const std::string before = folderState(dir.file(QStringLiteral("out")));

    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(
                  watch, QFile::encodeName(dir.file(QStringLiteral("out"))).constData(), IN_CREATE),
              0);
    QProcess tool;
    tool.start(toolPath(),
               {QStringLiteral("vertical"), dir.file(QStringLiteral("list.txt")), output});
    ASSERT_TRUE(tool.waitForStarted());
    // A bound on the wait for the partial output, not a pause.
    pollfd created{watch, POLLIN, 0};
    ASSERT_EQ(poll(&created, 1, 60000), 1) << "no partial output appeared";
    close(watch);
    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit) << "it ended by the signal";
    EXPECT_EQ(folderState(dir.file(QStringLiteral("out"))), before);
    EXPECT_EQ(fileBytes(output), "the earlier joined picture");
}

// Under a file-size limit (`ulimit -f`, a service's LimitFSIZE) a write past it raises
// SIGXFSZ, which would end the tool there with its partial output left behind. The
// tools take it as the failed write it is: one line naming the file and the reason,
// nothing left. The child is started with the signal's default action, as a shell
// starts it.
TEST(ToolFileSizeLimit, AWritePastTheLimitIsReportedAndLeavesNothing) {
    SandboxDir dir;
    dir.add(QStringLiteral("out/"));
    // Noise does not compress: its PNG is larger than the limit.
    Pixels noise{300, 300, std::vector<std::uint8_t>(std::size_t{300} * 300 * 4)};
    std::uint32_t seed = 7;
    for (auto& byte : noise.rgba)
        byte = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    const QString picture = dir.file(QStringLiteral("noise.png"));
    writePicture<PngRowWriter>(picture.toStdString(), noise);
    writeList(dir.file(QStringLiteral("list.txt")), picture, 2);
    const struct {
        const char* desc;
        QString tool;
        QStringList arguments;
        QString output;
    } cases[] = {
        {"tavlomer",
         QStringLiteral(OVINTA_BIN_DIR "/tavlomer"),
         {QStringLiteral("horizontal"), dir.file(QStringLiteral("list.txt")),
          dir.file(QStringLiteral("out/joined.png"))},
         dir.file(QStringLiteral("out/joined.png"))},
        {"nconvert",
         QStringLiteral(OVINTA_BIN_DIR "/nconvert"),
         {QStringLiteral("-out"), QStringLiteral("bmp"), picture},
         dir.file(QStringLiteral("noise.bmp"))},
    };
    for (const auto& c : cases) {
        const std::string before = folderState(dir.path());
        QProcess tool;
        tool.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{100000, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        tool.start(c.tool, c.arguments);
        ASSERT_TRUE(tool.waitForFinished(120000)) << c.desc;
        ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit) << c.desc;
        EXPECT_EQ(tool.exitCode(), 1) << c.desc;
        EXPECT_EQ(QString::fromUtf8(tool.readAllStandardError()),
                  QString::fromLatin1(c.desc) + QStringLiteral(": cannot write '") + c.output +
                      QStringLiteral("': File too large\n"))
            << c.desc;
        EXPECT_EQ(folderState(dir.path()), before) << c.desc;
    }
}

struct MemoryCase {
    const char* desc;
    const char* mode;
    int copies;
    bool wide;  // copies of a 1,048,576 x 1 picture; else of a 13376 x 13376 progressive JPEG
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.desc; }

class TavlomerMemoryTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(TavlomerMemoryTest, RefusesAtOnceWhatTheMachineCannotGive) {
    const MemoryCase& c = GetParam();
    SandboxDir dir;
    dir.add(QStringLiteral("out/"));
    QString picture = QString::fromStdString(dataPath("limits/jpeg-progressive-13376x13376.jpg"));
    if (c.wide) {
        picture = dir.file(QStringLiteral("wide.png"));
        writePicture<PngRowWriter>(picture.toStdString(), blankPixels(1048576, 1));
    }
    writeList(dir.file(QStringLiteral("list.txt")), picture, c.copies);
    const std::string before = folderState(dir.path());

    QProcess tool;
    tool.setChildProcessModifier([] {
        const rlimit limit{1000000000, 1000000000};
        setrlimit(RLIMIT_AS, &limit);
    });
    tool.start(toolPath(), {QString::fromLatin1(c.mode), dir.file(QStringLiteral("list.txt")),
                            dir.file(QStringLiteral("out/joined.png"))});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 1);
    const QString error = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(error.startsWith(QStringLiteral("tavlomer: cannot join the pictures: they need ")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(" this machine can give\n"))) << error.toStdString();
    EXPECT_EQ(folderState(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, TavlomerMemoryTest,
    ::testing::Values(MemoryCase{"rows of 314,572,800 pixels", "horizontal", 300, true},
                      MemoryCase{"two progressive pictures of 1 GB each side by side", "horizontal",
                                 2, false}));

}  // namespace

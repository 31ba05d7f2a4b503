// Every way a join can fail: one line on standard error naming the file and the
// reason, a non-zero exit, no output file and no leftover, and an earlier output
// left exactly as it was.
#include "ToolTestSupport.h"
#include "imaging/PictureTestSupport.h"
#include "support/SandboxDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace picturetest;
using namespace tooltest;

namespace {

const QString kTool = QStringLiteral("tavlomer");

struct FailureCase {
    const char* desc;
    const char* mode;
    // The list file's lines; "@good" stands for a readable picture, "@x" for the
    // file x of the test data, "@dir" for a folder, "@fifo" for the FIFO fifo.png in
    // the sandbox. nullptr: no list file at all.
    std::vector<const char*> lines;
    const char* listPath;    // relative to the sandbox unless absolute; default "list.txt"
    const char* outputPath;  // relative to the sandbox unless absolute; default "out/joined.png"
    const char* message;     // the line on standard error, after "tavlomer: "; %S = sandbox
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.desc; }

class TavlomerFailureTest : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        m_dir.add(QStringLiteral("out/"));
        m_dir.add(QStringLiteral("a folder/"));
        QFile::copy(QString::fromStdString(dataPath("pngsuite/basn6a08.png")),
                    m_dir.file(QStringLiteral("good.png")));
        // Opened to be read or written, it would wait for ever for the other end.
        ASSERT_EQ(
            mkfifo(QFile::encodeName(m_dir.file(QStringLiteral("fifo.png"))).constData(), 0600), 0);
        const FailureCase& c = GetParam();
        if (c.lines.size() == 1 && c.lines[0] == nullptr) return;
        QByteArray text;
        for (const char* line : c.lines) {
            const QByteArray entry(line);
            if (entry == "@good")
                text += m_dir.file(QStringLiteral("good.png")).toUtf8();
            else if (entry == "@dir")
                text += m_dir.file(QStringLiteral("a folder")).toUtf8();
            else if (entry == "@fifo")
                text += m_dir.file(QStringLiteral("fifo.png")).toUtf8();
            else if (entry.startsWith('@'))
                text += QByteArray::fromStdString(dataPath(entry.mid(1).toStdString()));
            else
                text += entry;
            text += "\r\n";
        }
        writeBytes(m_dir.file(QStringLiteral("list.txt")), text);
    }

    QString expectedLine() const {
        QString line = QStringLiteral("tavlomer: ") + QString::fromUtf8(GetParam().message);
        line.replace(QStringLiteral("%S"), m_dir.path());
        line.replace(QStringLiteral("%D"), QString::fromStdString(dataPath("")));
        return line + QLatin1Char('\n');
    }

    QString place(const char* path, const char* otherwise) const {
        const QString name = QString::fromLatin1(path ? path : otherwise);
        return name.startsWith(QLatin1Char('/')) ? name : m_dir.file(name);
    }

    SandboxDir m_dir;
};

TEST_P(TavlomerFailureTest, FailsCleanly) {
    const FailureCase& c = GetParam();
    const QString list = place(c.listPath, "list.txt");
    const QString output = place(c.outputPath, "out/joined.png");
    // No earlier output can be put in place of a folder, a FIFO or a device.
    struct stat info {};
    const bool outputIsSpecial =
        lstat(QFile::encodeName(output).constData(), &info) == 0 && !S_ISREG(info.st_mode);

    // Once with no earlier output, once with one that must stay as it was.
    for (const bool earlier : {false, true}) {
        if (earlier && !outputIsSpecial && QFileInfo(output).dir().exists())
            writeBytes(output, "the earlier joined picture");
        const std::string before = folderState(m_dir.path());
        const ToolRun run = runTool(kTool, {QString::fromLatin1(c.mode), list, output});
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(QString::fromUtf8(run.err), expectedLine());
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(folderState(m_dir.path()), before) << "a file was written or left behind";
        if (earlier && !outputIsSpecial && QFileInfo(output).dir().exists()) {
            EXPECT_EQ(fileBytes(output), "the earlier joined picture");
        }
    }
}

const std::vector<const char*> kNoList = {nullptr};

INSTANTIATE_TEST_SUITE_P(
    Cases, TavlomerFailureTest,
    ::testing::Values(
        FailureCase{"mode in other letter case",
                    "Horizontal",
                    {"@good"},
                    nullptr,
                    nullptr,
                    "unknown mode 'Horizontal'"},
        FailureCase{
            "unknown mode", "diagonal", {"@good"}, nullptr, nullptr, "unknown mode 'diagonal'"},
        FailureCase{"list file missing", "vertical", kNoList, nullptr, nullptr,
                    "cannot read list file '%S/list.txt': No such file or directory"},
        FailureCase{"list file is a folder",
                    "vertical",
                    {"@good"},
                    "a folder",
                    nullptr,
                    "cannot read list file '%S/a folder': it is a folder"},
        FailureCase{"empty list", "horizontal", {}, nullptr, nullptr, "no picture to join"},
        FailureCase{"every listed file missing",
                    "horizontal",
                    {"/no/such.png", "", "@dir"},
                    nullptr,
                    nullptr,
                    "no picture to join"},
        FailureCase{"a listed file is not a picture",
                    "horizontal",
                    {"@good", "@broken/text.png"},
                    nullptr,
                    nullptr,
                    "cannot read picture '%Dbroken/text.png': not a PNG, JPEG, WebP or BMP "
                    "picture"},
        FailureCase{"a picture whose damage shows only in its pixels, side by side",
                    "horizontal",
                    {"@good", "@pngsuite/xcsn0g01.png"},
                    nullptr,
                    nullptr,
                    "cannot read picture '%Dpngsuite/xcsn0g01.png': invalid chunk checksum"},
        FailureCase{"a truncated picture after a good one, stacked",
                    "vertical",
                    {"@good", "@broken/png-truncated.png"},
                    nullptr,
                    nullptr,
                    "cannot read picture '%Dbroken/png-truncated.png': the file is truncated"},
        FailureCase{"a header claiming 100000 x 100000 pixels",
                    "vertical",
                    {"@good", "@broken/bmp-huge-header.bmp"},
                    nullptr,
                    nullptr,
                    "cannot read picture '%Dbroken/bmp-huge-header.bmp': the file is "
                    "truncated: its header claims 100000 x 100000 pixels from offset 54, more "
                    "than its 102 bytes hold"},
        FailureCase{"output folder missing",
                    "horizontal",
                    {"@good"},
                    nullptr,
                    "no such folder/joined.png",
                    "cannot write '%S/no such folder/joined.png': No such file or directory"},
        FailureCase{"output is a folder",
                    "horizontal",
                    {"@good"},
                    nullptr,
                    "a folder",
                    "cannot write '%S/a folder': it is a folder"},
        FailureCase{"a listed FIFO, which no one writes",
                    "horizontal",
                    {"@good", "@fifo"},
                    nullptr,
                    nullptr,
                    "cannot read picture '%S/fifo.png': it is a FIFO, not a regular file"},
        FailureCase{"a listed device",
                    "vertical",
                    {"@good", "/dev/zero"},
                    nullptr,
                    nullptr,
                    "cannot read picture '/dev/zero': it is a device, not a regular file"},
        FailureCase{"output is a FIFO",
                    "horizontal",
                    {"@good"},
                    nullptr,
                    "fifo.png",
                    "cannot write '%S/fifo.png': it is a FIFO, not a regular file"},
        FailureCase{"output is a device",
                    "horizontal",
                    {"@good"},
                    nullptr,
                    "/dev/null",
                    "cannot write '/dev/null': it is a device, not a regular file"},
        FailureCase{"a list file that never ends",
                    "horizontal",
                    {"@good"},
                    "/dev/zero",
                    nullptr,
                    "cannot read list file '/dev/zero': line 1 is longer than 65536 bytes"}));

// A listed path that the system cannot look up may well name a picture: one in a
// folder the user may not enter, one whose path is longer than the system takes. It
// is reported like a picture that cannot be read, never left out of a join that then
// says it succeeded. Only a path that names nothing is skipped.
TEST(TavlomerUnreachablePicture, IsReportedNotLeftOutOfTheJoin) {
    SandboxDir dir;
    dir.add(QStringLiteral("out/"));
    dir.add(QStringLiteral("closed/"));
    const QString good = dir.file(QStringLiteral("good.png"));
    const QString hidden = dir.file(QStringLiteral("closed/hidden.png"));
    QFile::copy(QString::fromStdString(dataPath("pngsuite/basn6a08.png")), good);
    QFile::copy(good, hidden);
    QString longPath = dir.path() + QLatin1Char('/');
    while (longPath.size() <= PATH_MAX) longPath += QStringLiteral("./");
    longPath += QStringLiteral("good.png");
    const QByteArray closed = QFile::encodeName(dir.file(QStringLiteral("closed")));
    ASSERT_EQ(chmod(closed.constData(), 0), 0);

    struct Case {
        QString listed;
        const char* reason;
    };
    for (const Case& c :
         {Case{hidden, "Permission denied"}, Case{longPath, "File name too long"}}) {
        writeBytes(dir.file(QStringLiteral("list.txt")),
                   (good + QLatin1Char('\n') + c.listed + QLatin1Char('\n')).toUtf8());
        const std::string before = folderState(dir.path());
        // Root passes over permissions: the tool runs without that power, taken from
        // what its process may ever hold, so the program it starts lacks it too.
        const ToolRun run =
            runTool(kTool,
                    {QStringLiteral("horizontal"), dir.file(QStringLiteral("list.txt")),
                     dir.file(QStringLiteral("out/joined.png"))},
                    [] {
                        if (geteuid() == 0 && (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 ||
                                               prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0))
                            _exit(77);
                    });
        ASSERT_TRUE(run.finished);
        if (run.exitCode == 77) GTEST_SKIP() << "this system keeps root's power over permissions";
        EXPECT_EQ(run.exitCode, 1) << c.reason;
        EXPECT_EQ(QString::fromUtf8(run.err),
                  QStringLiteral("tavlomer: cannot read picture '%1': %2\n")
                      .arg(c.listed, QString::fromLatin1(c.reason)));
        EXPECT_EQ(folderState(dir.path()), before) << "a join without the picture was written";
    }
    chmod(closed.constData(), 0700);
}

}  // namespace

/*
 * Tests both halves of the sample-file feature against a sandboxed application folder. Recording
 * lists the files of the Samples folder by full path, joins them with bars and keeps the result
 * scrambled in the settings. Loading appends the recorded files that still exist and are not
 * listed yet, then asks whether to open the Samples folder. The fixture wires a real settings
 * store to fake dialogs, shell and error recorder. Tests may also write a record directly, to try
 * paths BuildSampleList would never make. A failure while appending is reported as step 100 and
 * ends the command.
 */
#include "app/ApplicationTitle.h"
#include "app/ErrorTags.h"
#include "app/Helpers.h"
#include "app/SampleFiles.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "support/FakeServices.h"
#include "support/QtPrinters.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <ostream>

namespace {

// The exact question asked after loading, whatever was appended.
const QString kQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// An application folder "app" in a sandbox, with its own settings file and fakes.
class SampleFilesTest : public ::testing::Test {
protected:
    // The question box's title is compared with this title, so it is set before each test.
    void SetUp() override { SetShortAppTitle(m_applicationTitle); }

    QString appFolder() const { return m_sandbox.file(QStringLiteral("app")); }
    QString sample(const QString& name) const {
        return appFolder() + QStringLiteral("/Samples/") + name;
    }
    void addSamples(const QStringList& names) const {
        for (const QString& name : names)
            m_sandbox.add(QStringLiteral("app/Samples/") + name, QByteArrayLiteral("picture"));
    }

    // Services for the application folder `folder` (the sandbox's "app" by default).
    Services services(const QString& folder = {}) {
        // An empty folder stands for the sandbox's app folder, which lets one test pass a moved
        // application folder instead.
        return Services{m_settings,    m_dialogs,          m_shell,
                        m_clock,       m_random,           m_errors,
                        m_userFolders, m_applicationTitle, folder.isEmpty() ? appFolder() : folder};
    }

    QString snapshot() const {
        return m_settings.read(QStringLiteral("Snapshot"), QStringLiteral("<none>"));
    }
    // Joins with bars and scrambles with the same key the checks unscramble with, so a test can
    // plant paths the real build never makes.
    void recordSnapshot(const QStringList& paths) {
        m_settings.save(QStringLiteral("Snapshot"),
                        ScrambleText(paths.join(QLatin1Char('|')), QStringLiteral("marzipol")));
    }

    SandboxDir m_sandbox;
    // Declared after m_sandbox, whose folder gives the settings path; members are built in
    // declaration order.
    SettingsStore m_settings{m_sandbox.file(QStringLiteral("settings/Brevmark.conf"))};
    FakeDialogs m_dialogs;
    FakeShell m_shell;
    FakeClock m_clock;
    FakeRandom m_random;
    RecordingErrorReporter m_errors;
    FakeUserFolders m_userFolders;
    ApplicationTitle m_applicationTitle;
    VectorFileList m_list;
};

struct BuildCase {
    const char* desc;
    QStringList entries;   // relative to the application folder; "x/" is a folder
    QStringList recorded;  // file names expected in the record, in order
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.desc; }

class BuildSampleListTest : public SampleFilesTest,
                            public ::testing::WithParamInterface<BuildCase> {};

TEST_P(BuildSampleListTest, RecordsTheFullPathsJoinedAndScrambled) {
    const BuildCase& c = GetParam();
    // Creates each listed entry under app/ before the record is built.
    for (const QString& entry : c.entries) m_sandbox.add(QStringLiteral("app/") + entry, "x");
    QDir().mkpath(appFolder());

    BuildSampleList(services());

    QStringList expected;
    for (const QString& name : c.recorded) expected << sample(name);
    const QString stored = snapshot();
    // The record is the expected names under the application's Samples folder joined with bars:
    // three files give three paths and two bars.
    EXPECT_EQ(UnscrambleText(stored, QStringLiteral("marzipol")), expected.join(QLatin1Char('|')));
    if (!expected.isEmpty()) {
        // Kept scrambled: the plain paths never show in the settings file.
        EXPECT_FALSE(stored.contains(QStringLiteral("Samples")));
    } else {
        EXPECT_EQ(stored, QString());
    }
    EXPECT_TRUE(m_errors.reports.empty());
}

// Expected names follow name order ignoring case, so C comes after a and b although it was created
// last.
INSTANTIATE_TEST_SUITE_P(
    Folders, BuildSampleListTest,
    ::testing::Values(
        BuildCase{"three samples give three paths and two bars",
                  {QStringLiteral("Samples/b.png"), QStringLiteral("Samples/a.png"),
                   QStringLiteral("Samples/C.png")},
                  {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("C.png")}},
        BuildCase{"one sample has no bar",
                  {QStringLiteral("Samples/only.png")},
                  {QStringLiteral("only.png")}},
        BuildCase{"every file counts, hidden ones too; sub-folders are not entered",
                  {QStringLiteral("Samples/.hidden.png"), QStringLiteral("Samples/notes.txt"),
                   QStringLiteral("Samples/deeper/inner.png")},
                  {QStringLiteral(".hidden.png"), QStringLiteral("notes.txt")}},
        BuildCase{"names outside ASCII round-trip",
                  {QStringLiteral("Samples/Åsa ü.png")},
                  {QStringLiteral("Åsa ü.png")}},
        BuildCase{"an empty Samples folder stores an empty text", {QStringLiteral("Samples/")}, {}},
        BuildCase{
            "a missing Samples folder stores an empty text", {QStringLiteral("other.png")}, {}}));

TEST_F(SampleFilesTest, LoadingTwiceAppendsTheSamplesOnce) {
    addSamples({QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png")});
    BuildSampleList(services());

    LoadSampleFiles(services(), m_list);
    // The second load finds every recorded path already listed and appends nothing.
    LoadSampleFiles(services(), m_list);

    EXPECT_EQ(m_list.items,
              (QStringList{sample(QStringLiteral("1.png")), sample(QStringLiteral("2.png")),
                           sample(QStringLiteral("3.png"))}));
    EXPECT_EQ(m_dialogs.messages.size(), 2u);  // asked both times
}

TEST_F(SampleFilesTest, AppendsOnlyWhatIsNotListedYetAndKeepsTheRest) {
    addSamples({QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png")});
    BuildSampleList(services());
    // The list already holds an unrelated path and sample 2.
    m_list.items = {QStringLiteral("/elsewhere/x.png"), sample(QStringLiteral("2.png"))};

    LoadSampleFiles(services(), m_list);

    // Earlier entries keep their places; only samples 1 and 3 are appended, in recorded order.
    EXPECT_EQ(m_list.items,
              (QStringList{QStringLiteral("/elsewhere/x.png"), sample(QStringLiteral("2.png")),
                           sample(QStringLiteral("1.png")), sample(QStringLiteral("3.png"))}));
}

TEST_F(SampleFilesTest, DeletedSampleIsSkippedWithoutAMessage) {
    addSamples({QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png")});
    BuildSampleList(services());
    // Sample 2 is recorded but removed from disk before loading.
    ASSERT_TRUE(QFile::remove(sample(QStringLiteral("2.png"))));

    loadSamplesCommand(services(), m_list);

    // The missing file is passed over without a report, and the others keep their order.
    EXPECT_EQ(m_list.items,
              (QStringList{sample(QStringLiteral("1.png")), sample(QStringLiteral("3.png"))}));
    EXPECT_TRUE(m_errors.reports.empty());
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_EQ(m_dialogs.messages[0].text, kQuestion);
}

TEST_F(SampleFilesTest, MovedApplicationFolderAppendsNothingButOffersTheNewSamplesFolder) {
    addSamples({QStringLiteral("1.png"), QStringLiteral("2.png")});
    BuildSampleList(services());
    const QString moved = m_sandbox.file(QStringLiteral("moved-app"));
    // After the rename every recorded path points into the old folder, so none of them exists.
    ASSERT_TRUE(QDir().rename(appFolder(), moved));
    m_dialogs.messageAnswers = {MessageAnswer::Yes};

    loadSamplesCommand(services(moved), m_list);

    EXPECT_TRUE(m_list.items.isEmpty());
    // The folder opened comes from the current application folder with a trailing separator, not
    // from the recorded paths.
    EXPECT_EQ(m_shell.openedFolders, QStringList{moved + QStringLiteral("/Samples/")});
    EXPECT_TRUE(m_errors.reports.empty());
}

TEST_F(SampleFilesTest, PathsAreAppendedExactlyAsRecorded) {
    addSamples({QStringLiteral("1.png")});
    // A doubled separator that still names an existing file.
    const QString doubled = appFolder() + QStringLiteral("//Samples/1.png");
    // The record also holds an empty path and a missing file.
    recordSnapshot({doubled, QString(), appFolder() + QStringLiteral("/Samples/missing.png")});

    LoadSampleFiles(services(), m_list);

    // The existing path is appended as recorded, doubled separator and all; the empty and missing
    // entries are dropped.
    EXPECT_EQ(m_list.items, QStringList{doubled});
}

TEST_F(SampleFilesTest, WithoutARecordNothingIsAppendedAndTheQuestionIsStillAsked) {
    addSamples({QStringLiteral("1.png")});
    // No declines opening the folder.
    m_dialogs.messageAnswers = {MessageAnswer::No};

    loadSamplesCommand(services(), m_list);

    EXPECT_TRUE(m_list.items.isEmpty());
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    const FakeDialogs::Message& question = m_dialogs.messages[0];
    EXPECT_EQ(question.text, kQuestion);
    EXPECT_EQ(question.title, m_applicationTitle.text());
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.icon, MessageIcon::None);
    EXPECT_TRUE(m_shell.openedFolders.isEmpty());     // No opens nothing
    EXPECT_EQ(snapshot(), QStringLiteral("<none>"));  // loading never records
    EXPECT_TRUE(m_errors.reports.empty());
}

TEST_F(SampleFilesTest, EmptyRecordAppendsNothingAndStillAsks) {
    addSamples({QStringLiteral("1.png")});
    recordSnapshot({});
    m_dialogs.messageAnswers = {MessageAnswer::Yes};

    // An empty record appends nothing, but the question still follows, and Yes opens the Samples
    // folder.
    LoadSampleFiles(services(), m_list);

    EXPECT_TRUE(m_list.items.isEmpty());
    EXPECT_EQ(m_shell.openedFolders, QStringList{appFolder() + QStringLiteral("/Samples/")});
}

// A list whose append fails, as a full or broken list would.
class FailingFileList : public VectorFileList {
public:
    void append(const QString&) override { throw StepFailure(QStringLiteral("The list is full")); }
};

TEST_F(SampleFilesTest, FailureIsReportedAsStep100AndEndsTheCommand) {
    addSamples({QStringLiteral("1.png"), QStringLiteral("2.png")});
    BuildSampleList(services());
    FailingFileList list;

    // The throw from append is caught by the command and reported with the load-samples tag.
    loadSamplesCommand(services(), list);

    ASSERT_EQ(m_errors.reports.size(), 1u);
    EXPECT_EQ(m_errors.reports[0].step, 100);
    EXPECT_EQ(m_errors.reports[0].tag, QString::fromLatin1(ErrorTags::kLoadSamples));
    EXPECT_EQ(m_errors.reports[0].description, QStringLiteral("The list is full"));
    EXPECT_TRUE(m_dialogs.messages.empty());  // the command ended at the failure
}

}  // namespace

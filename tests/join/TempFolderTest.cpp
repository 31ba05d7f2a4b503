/*
 * Checks TempFolder::path() and prepare(), which name and create a per-user folder under TEMP, and
 * TempFolderLock, which lets one join at a time hold that folder. A fixture points TEMP at a
 * sandbox for each test and restores the earlier environment afterwards. The tests cover creating
 * the folder with mode 0700, reusing an existing private one, refusing links, files, shared modes
 * and another user's folder, falling back to the system temp path when TEMP is unset or empty, and
 * the lock's three outcomes.
 */
#include "platform/TempFolder.h"
#include "platform/TempFolderLock.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The expected folder name: a fixed prefix and the effective user id, so each user has a folder of
// their own.
const QString kFolderName = QStringLiteral("ovinta-") + QString::number(geteuid());

// Points TEMP at a sandbox for one test and puts the old value back afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Whether TEMP was set is kept apart from its value, so TearDown can unset it again
        // instead of leaving it set to an empty string.
        m_hadTemp = qEnvironmentVariableIsSet("TEMP");
        m_oldTemp = qgetenv("TEMP");
        qputenv("TEMP", m_sandbox.path().toUtf8());
    }
    void TearDown() override {
        if (m_hadTemp)
            qputenv("TEMP", m_oldTemp);
        else
            qunsetenv("TEMP");
    }
    QString folder() const { return m_sandbox.file(kFolderName); }
    // lstat reads a symbolic link's own mode, not its target's. The mask keeps the permission and
    // special bits, so a folder's 040700 gives 0700. Because info starts zeroed, a missing path
    // gives 0.
    int mode(const QString& path) const {
        struct stat info {};
        lstat(QFile::encodeName(path).constData(), &info);
        return int(info.st_mode & 07777);
    }

    SandboxDir m_sandbox;

private:
    bool m_hadTemp = false;
    QByteArray m_oldTemp;
};

}  // namespace

TEST_F(TempFolderTest, MissingFolderIsCreatedPrivate) {
    const TempFolder::Result result = TempFolder::prepare();
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.path, folder());
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_EQ(mode(folder()), 0700);
}

TEST_F(TempFolderTest, ExistingPrivateFolderIsUsedAsItIs) {
    // A folder that already exists with mode 0700 and holds a file; prepare() must accept it and
    // keep what is in it.
    QDir().mkdir(folder());
    chmod(QFile::encodeName(folder()).constData(), 0700);
    m_sandbox.add(kFolderName + QStringLiteral("/keep.txt"), "x");
    const TempFolder::Result result = TempFolder::prepare();
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/keep.txt")));
}

TEST_F(TempFolderTest, UnsafeFolderIsRefusedWithItsNameAndReason) {
    const struct {
        const char* desc;
        std::function<void(const QString& folder, const SandboxDir& sandbox)> make;
        const char* reason;
    } cases[] = {
        {"symbolic link to a private folder",
         [](const QString& f, const SandboxDir& s) {
             QDir().mkdir(s.file(QStringLiteral("elsewhere")));
             chmod(QFile::encodeName(s.file(QStringLiteral("elsewhere"))).constData(), 0700);
             // The link points at a private 0700 folder, so the link alone is what prepare() must
             // refuse.
             QFile::link(s.file(QStringLiteral("elsewhere")), f);
         },
         "symbolic link"},
        {"folder open to others (0755)",
         [](const QString& f, const SandboxDir&) {
             QDir().mkdir(f);
             chmod(QFile::encodeName(f).constData(), 0755);
         },
         "mode 0755"},
        {"folder writable by the group (0770)",
         [](const QString& f, const SandboxDir&) {
             QDir().mkdir(f);
             chmod(QFile::encodeName(f).constData(), 0770);
         },
         "mode 0770"},
        {"a file, not a folder",
         [](const QString& f, const SandboxDir&) {
             QFile file(f);
             file.open(QIODevice::WriteOnly);
         },
         "not a folder"},
    };
    for (const auto& c : cases) {
        // The previous case may have left a file, a link or a folder, so both kinds of removal
        // run.
        QFile::remove(folder());
        QDir(folder()).removeRecursively();
        c.make(folder(), m_sandbox);
        const TempFolder::Result result = TempFolder::prepare();
        EXPECT_FALSE(result.ok()) << c.desc;
        // A refused folder gives an empty path and an error that names the folder and contains the
        // case's reason.
        EXPECT_TRUE(result.path.isEmpty()) << c.desc;
        EXPECT_TRUE(result.error.contains(folder()))
            << c.desc << ": " << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String(c.reason)))
            << c.desc << ": " << result.error.toStdString();
        QFile::remove(folder());
    }
}

TEST_F(TempFolderTest, FolderOfAnotherUserIsRefused) {
    // Only root can give a folder to another user, so for any other user the test is skipped.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    QDir().mkdir(folder());
    chmod(QFile::encodeName(folder()).constData(), 0700);
    ASSERT_EQ(chown(QFile::encodeName(folder()).constData(), 65534, 65534), 0);
    const TempFolder::Result result = TempFolder::prepare();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QStringLiteral("another user")));
}

TEST_F(TempFolderTest, TempIsReadAfreshEachTime) {
    const SandboxDir other;
    EXPECT_EQ(TempFolder::path(), folder());
    // Even with a trailing slash in TEMP, path() must give the same value as SandboxDir::file()
    // for the folder name.
    qputenv("TEMP", (other.path() + QLatin1Char('/')).toUtf8());
    EXPECT_EQ(TempFolder::path(), other.file(kFolderName));
    ASSERT_TRUE(TempFolder::prepare().ok());
    EXPECT_TRUE(QFileInfo(other.file(kFolderName)).isDir());
    // Only the folder under the current TEMP is created; the first sandbox still has none.
    EXPECT_FALSE(QFileInfo::exists(folder()));

    for (const bool unset : {true, false}) {
        if (unset)
            qunsetenv("TEMP");
        else
            qputenv("TEMP", "");
        // Unset and empty TEMP both fall back to QDir::tempPath().
        EXPECT_EQ(TempFolder::path(), QDir::tempPath() + QLatin1Char('/') + kFolderName);
    }
}

TEST_F(TempFolderTest, MissingTempFolderIsReportedNotCreated) {
    // TEMP names a folder that does not exist. The error gives the full path, "gone/" followed by
    // the folder name, and the parent is not created.
    qputenv("TEMP", m_sandbox.file(QStringLiteral("gone")).toUtf8());
    const TempFolder::Result result = TempFolder::prepare();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(m_sandbox.file(QStringLiteral("gone/")) + kFolderName));
    EXPECT_FALSE(QFileInfo::exists(m_sandbox.file(QStringLiteral("gone"))));
}

// One join at a time holds the folder; the hold goes with its holder, and a tool
// that the join started and that still runs does not keep it.
TEST_F(TempFolderTest, OneJoinAtATimeHoldsTheFolder) {
    // Kept in an optional so reset() can destroy the first holder partway through the test and end
    // its hold.
    std::optional<TempFolderLock> first(std::in_place);
    ASSERT_EQ(first->take(), TempFolderLock::Taken);
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    TempFolderLock second;
    EXPECT_EQ(second.take(), TempFolderLock::HeldElsewhere);

    // A child started while the first lock is held must not keep it: after the holder is gone, the
    // second lock is taken while sleep still runs.
    QProcess tool;
    tool.start(QStringLiteral("/bin/sleep"), {QStringLiteral("10")});
    ASSERT_TRUE(tool.waitForStarted());
    first.reset();
    EXPECT_EQ(second.take(), TempFolderLock::Taken);
    tool.kill();
    tool.waitForFinished();
}

TEST_F(TempFolderTest, FolderThatCannotBeUsedIsNotHeld) {
    // A plain file in the folder's place makes take() return Unavailable, not HeldElsewhere.
    m_sandbox.add(kFolderName, "a file in the folder's place");
    TempFolderLock lock;
    EXPECT_EQ(lock.take(), TempFolderLock::Unavailable);
}

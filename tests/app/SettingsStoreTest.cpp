/*
 * Exercises the settings store, which keeps texts in an INI-style file under one group. Reads fall
 * back to a default and never create the file, each save is in the file before it returns, and
 * every text comes back exactly, scrambled lists included. The store may be unable to read or
 * write: a regular file blocks its folder, something other than a file stands in its place, or
 * mode bits refuse access. It then reports once through its failure handler, leaves the file or
 * its occupant as it was, and serves saved values from memory. The last tests pin the text forms
 * of booleans and whole numbers.
 */
#include "app/Helpers.h"
#include "app/SettingsStore.h"
#include "support/AccessOverride.h"
#include "support/QtPrinters.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstring>
#include <optional>
#include <ostream>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A missing or unreadable file gives empty bytes, so a check for exact contents also fails when
// nothing was written.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class SettingsStoreTest : public ::testing::Test {
protected:
    SandboxDir m_sandbox;
    // The store's file lies in a subfolder the sandbox does not create, so saving must make that
    // folder itself.
    QString m_path = m_sandbox.file(QStringLiteral("Brevmark/Brevmark.conf"));
};

TEST_F(SettingsStoreTest, MissingKeyGivesTheDefaultAndWritesNothing) {
    SettingsStore store(m_path);
    EXPECT_EQ(store.read(QStringLiteral("Extension"), QStringLiteral("png")),
              QStringLiteral("png"));
    EXPECT_EQ(store.read(QStringLiteral("LastFolder"), QString()), QString());
    // Reads alone leave the disk untouched: the file is still absent.
    EXPECT_FALSE(QFile::exists(m_path));
}

TEST_F(SettingsStoreTest, EachSaveIsInTheFileBeforeItReturns) {
    SettingsStore store(m_path);
    store.save(QStringLiteral("Option1"), QStringLiteral("False"));
    // The file is one group header followed by the keys in the order first saved, each as
    // key=value on its own line.
    EXPECT_EQ(fileBytes(m_path), QByteArray("[Ovinta]\nOption1=False\n"));
    store.save(QStringLiteral("Option2"), QStringLiteral("True"));
    EXPECT_EQ(fileBytes(m_path), QByteArray("[Ovinta]\nOption1=False\nOption2=True\n"));
    // Typing into the output-folder field saves once per keystroke.
    for (const char* text : {"/", "/t", "/tm"}) {
        store.save(QStringLiteral("Text1"), QString::fromUtf8(text));
        // Each keystroke's text is in the file before the next save.
        EXPECT_TRUE(fileBytes(m_path).contains(QByteArray("Text1=") + text + '\n')) << text;
    }
}

TEST_F(SettingsStoreTest, ValuesSurviveANewStoreOnTheSameFile) {
    {
        SettingsStore store(m_path);
        store.save(QStringLiteral("Slider2"), QStringLiteral("73"));
        // The second save replaces the first, so only 74 is kept.
        store.save(QStringLiteral("Slider2"), QStringLiteral("74"));
    }
    SettingsStore reopened(m_path);
    EXPECT_EQ(reopened.read(QStringLiteral("Slider2"), QStringLiteral("40")), QStringLiteral("74"));
    // Another program's view of the file agrees: one group, the key's exact name.
    QSettings plain(m_path, QSettings::IniFormat);
    EXPECT_EQ(plain.childGroups(), QStringList{QStringLiteral("Ovinta")});
    EXPECT_EQ(plain.value(QStringLiteral("Ovinta/Slider2")).toString(), QStringLiteral("74"));
}

TEST_F(SettingsStoreTest, KeepsEveryTextExactly) {
    QString allLatin1;
    // Every code from 1 to 255; code 0 is left out.
    for (int code = 1; code <= 255; ++code) allLatin1.append(QChar(code));
    // Texts that INI readers treat specially: a comma could split into a list, @Variant( marks an
    // encoded value in QSettings, blanks could be trimmed, quotes, semicolons and hashes could
    // start quoting or comments, backslashes and line breaks need escaping, and true, 0 and the
    // empty text must stay plain text.
    const QString texts[] = {
        QStringLiteral("/home/zoë/Bilder/写真 😀/"),
        QStringLiteral("a, b, c"),
        QStringLiteral("@Variant(x)"),
        QStringLiteral("  blanks around  "),
        QStringLiteral("\"quoted\"; x=1 # not a comment"),
        QStringLiteral("back\\slash\\\\"),
        QStringLiteral("line\r\nbreak\ttab"),
        QStringLiteral("true"),
        QStringLiteral("0"),
        allLatin1,
        QString(),
    };
    {
        SettingsStore store(m_path);
        for (int i = 0; i < int(std::size(texts)); ++i) {
            store.save(QStringLiteral("Key%1").arg(i), texts[i]);
        }
    }
    SettingsStore reopened(m_path);
    for (int i = 0; i < int(std::size(texts)); ++i) {
        // The "missing" default shows if a key was lost; the empty text must come back empty, not
        // as missing.
        EXPECT_EQ(reopened.read(QStringLiteral("Key%1").arg(i), QStringLiteral("missing")),
                  texts[i])
            << "text " << i;
    }
}

TEST_F(SettingsStoreTest, ScrambledSampleListRoundTripsThroughTheFile) {
    const QString key = QStringLiteral("marzipol");
    // Paths with non-ASCII names, joined with bars like the sample record.
    const QString list = QStringLiteral(
        "/opt/ovinta/Samples/a.png|/opt/ovinta/Samples/Ölfass.png|"
        "/opt/ovinta/Samples/写真.png");
    // "é" with key "=" stores the codes 1 and 230: a control code and a code above 127.
    const QString edge = QStringLiteral("é");
    {
        SettingsStore store(m_path);
        store.save(QStringLiteral("Snapshot"), ScrambleText(list, key));
        store.save(QStringLiteral("Edge"), ScrambleText(edge, QStringLiteral("=")));
    }
    SettingsStore reopened(m_path);
    EXPECT_EQ(UnscrambleText(reopened.read(QStringLiteral("Snapshot"), QString()), key), list);
    const QString storedEdge = reopened.read(QStringLiteral("Edge"), QString());
    // After a reopen the store hands back exactly those two codes, and they unscramble to the
    // original.
    EXPECT_EQ(storedEdge, QString(QChar(1)) + QChar(230));
    EXPECT_EQ(UnscrambleText(storedEdge, QStringLiteral("=")), edge);
}

TEST_F(SettingsStoreTest, DefaultFileIsBrevmarkConfUnderTheUserConfigFolder) {
    // The test run must set XDG_CONFIG_HOME; the expected file path is built from it.
    const QString configHome = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    ASSERT_FALSE(configHome.isEmpty());
    const QString expected = configHome + QStringLiteral("/Brevmark/Brevmark.conf");
    // Finding the path opens nothing there: a named pipe in its place would hold
    // the start-up forever.
    ASSERT_TRUE(QDir().mkpath(configHome + QStringLiteral("/Brevmark")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(expected).constData(), 0600), 0);
    const QString found = SettingsStore::defaultFilePath();
    // The pipe is removed right after the lookup so it does not linger after the test.
    QFile::remove(expected);
    EXPECT_EQ(found, expected);
    // The file of the native store, as Qt names it.
    const QSettings native(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("Brevmark"), QStringLiteral("Brevmark"));
    EXPECT_EQ(found, native.fileName());
}

TEST_F(SettingsStoreTest, FailedSaveIsReportedOnceNamingTheFileAndReason) {
    // A regular file where the store's folder should be: no folder can be made,
    // whoever runs the test.
    m_sandbox.add(QStringLiteral("blocked"), "not a folder");
    // The store's folder would be the regular file "blocked", so creating it must fail.
    const QString path = m_sandbox.file(QStringLiteral("blocked/Brevmark.conf"));
    SettingsStore store(path);
    QStringList messages;
    store.setFailureHandler([&](const QString& message) { messages << message; });
    store.save(QStringLiteral("Option1"), QStringLiteral("True"));
    store.save(QStringLiteral("Option2"), QStringLiteral("False"));
    store.save(QStringLiteral("Slider2"), QStringLiteral("41"));
    // Three failing saves give one message, not three.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("The settings could not be saved to %1: %2 is a file, not a folder.")
                  .arg(path, m_sandbox.file(QStringLiteral("blocked"))));
    // The run goes on with the values it was given.
    EXPECT_EQ(store.read(QStringLiteral("Slider2"), QStringLiteral("40")), QStringLiteral("41"));
}

TEST_F(SettingsStoreTest, SaveAfterTheObstacleIsGoneWritesEverythingPending) {
    // A file takes the place of the store's folder, so the first save fails.
    m_sandbox.add(QStringLiteral("Brevmark"), "not a folder");
    SettingsStore store(m_path);
    int calls = 0;
    store.setFailureHandler([&](const QString&) { ++calls; });
    store.save(QStringLiteral("Option1"), QStringLiteral("False"));
    // Removing it lets the next save make the folder.
    ASSERT_TRUE(QFile::remove(m_sandbox.file(QStringLiteral("Brevmark"))));
    store.save(QStringLiteral("Option2"), QStringLiteral("True"));
    // The handler ran only for the first save; the second save wrote both keys, including the one
    // that failed earlier, in save order.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fileBytes(m_path), QByteArray("[Ovinta]\nOption1=False\nOption2=True\n"));
}

TEST_F(SettingsStoreTest, DamagedFileIsRewrittenWithoutAFailureReport) {
    // The explicit length 32 takes in the whole literal, because the embedded \x00 would otherwise
    // end it after two bytes; garbage and a line holding only = come before the valid group.
    m_sandbox.add(QStringLiteral("Brevmark/Brevmark.conf"),
                  QByteArray("\xff\xfe\x00[[[\n=\n[Ovinta]\nExtension=gif\n", 32));
    SettingsStore store(m_path);
    QStringList messages;
    store.setFailureHandler([&](const QString& message) { messages << message; });
    // The valid group after the garbage is still read.
    EXPECT_EQ(store.read(QStringLiteral("Extension"), QStringLiteral("png")),
              QStringLiteral("gif"));
    store.save(QStringLiteral("Slider2"), QStringLiteral("55"));
    // Rewriting a damaged file is not a failure.
    EXPECT_EQ(messages, QStringList());
    SettingsStore reopened(m_path);
    EXPECT_EQ(reopened.read(QStringLiteral("Slider2"), QStringLiteral("40")), QStringLiteral("55"));
    // The rewrite keeps the value read from the damaged file.
    EXPECT_EQ(reopened.read(QStringLiteral("Extension"), QStringLiteral("png")),
              QStringLiteral("gif"));
}

// What stands where the store file should be, other than a regular file.
enum class Occupant { NamedPipe, LinkToNamedPipe, Folder, LinkToDevice, Socket };

struct OccupiedCase {
    const char* desc;
    Occupant occupant;
    const char* reason;
};

void PrintTo(const OccupiedCase& c, std::ostream* os) { *os << c.desc; }

class StoreFileOccupied : public SettingsStoreTest,
                          public ::testing::WithParamInterface<OccupiedCase> {
protected:
    // Makes the store's folder by adding a hidden placeholder in it, then puts the occupant at the
    // store's file path; the link case points at a pipe outside that folder.
    void place(Occupant occupant) const {
        m_sandbox.add(QStringLiteral("Brevmark/.keep"));
        const QByteArray path = QFile::encodeName(m_path);
        const QByteArray pipe = QFile::encodeName(m_sandbox.file(QStringLiteral("pipe")));
        switch (occupant) {
            case Occupant::NamedPipe:
                ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
                break;
            case Occupant::LinkToNamedPipe:
                ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
                ASSERT_EQ(::symlink(pipe.constData(), path.constData()), 0);
                break;
            case Occupant::Folder:
                ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
                break;
            case Occupant::LinkToDevice:
                ASSERT_EQ(::symlink("/dev/null", path.constData()), 0);
                break;
            case Occupant::Socket: {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                ASSERT_GE(fd, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                // sun_path must hold the path and a terminating NUL, and the zero-filled address
                // supplies that NUL.
                ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
                std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
                const int bound =
                    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
                ::close(fd);
                // The socket is closed before the check, so a failed bind does not leave it open;
                // the bound socket file stays on disk after close.
                ASSERT_EQ(bound, 0);
                break;
            }
        }
    }
    // The names in the store's folder, each with the kind of entry it is.
    QStringList folderEntries() const {
        QStringList entries;
        const QDir folder(m_sandbox.file(QStringLiteral("Brevmark")));
        // Hidden brings in the .keep placeholder, and System brings in pipes, sockets and devices.
        for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                    QDir::Hidden | QDir::System)) {
            struct stat info {};
            ::lstat(QFile::encodeName(folder.filePath(name)).constData(), &info);
            // Name plus the file-type bits in octal, for example 10000 for a named pipe.
            entries << name + QLatin1Char(':') + QString::number(info.st_mode & S_IFMT, 8);
        }
        return entries;
    }
};

// Every occupant gets the same run: a read, two saves, then a read again.
TEST_P(StoreFileOccupied, IsLeftUntouchedAndReportedOnceAsNotReadable) {
    place(GetParam().occupant);
    const QStringList before = folderEntries();
    // A store that opened a named pipe would wait here for a writer forever.
    SettingsStore store(m_path);
    QStringList messages;
    store.setFailureHandler([&](const QString& message) { messages << message; });
    // Nothing could be read, so the default comes back.
    EXPECT_EQ(store.read(QStringLiteral("Slider2"), QStringLiteral("40")), QStringLiteral("40"));
    store.save(QStringLiteral("Slider2"), QStringLiteral("73"));
    store.save(QStringLiteral("Option1"), QStringLiteral("False"));
    // The run goes on with what was saved in it.
    EXPECT_EQ(store.read(QStringLiteral("Slider2"), QStringLiteral("40")), QStringLiteral("73"));
    // One read-failure message for the whole run, naming the file and the kind of occupant; a link
    // to a named pipe is described by what it points at.
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("The settings could not be read from %1: %2. The program "
                                         "starts with its default settings, and changes made now "
                                         "may not be kept.")
                              .arg(m_path, QString::fromUtf8(GetParam().reason))});
    // The occupant and the placeholder are exactly as before.
    EXPECT_EQ(folderEntries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Occupants, StoreFileOccupied,
    ::testing::Values(
        OccupiedCase{"named pipe", Occupant::NamedPipe, "a named pipe is in the file's place"},
        OccupiedCase{"link to a named pipe", Occupant::LinkToNamedPipe,
                     "a named pipe is in the file's place"},
        OccupiedCase{"folder", Occupant::Folder, "a folder of that name is in the way"},
        OccupiedCase{"link to a device", Occupant::LinkToDevice, "a device is in the file's place"},
        OccupiedCase{"socket", Occupant::Socket, "a socket is in the file's place"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A store file (or its folder) whose mode bits keep the user out. Root passes
// over them, so the store runs on a thread that has given that power up.
struct PermissionCase {
    const char* desc;
    const char* closed;  // the sandbox entry whose mode is set
    unsigned mode;
    int closedTo;            // the access the mode bits refuse
    const char* sliderRead;  // what the store gives for the stored Slider2=73
    const char* message;     // %1: the file
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.desc; }

class StoreFilePermissions : public SettingsStoreTest,
                             public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(StoreFilePermissions, NameTheRealReasonOnceAndLeaveTheFileAsItWas) {
    const PermissionCase& c = GetParam();
    const QByteArray stored("[Ovinta]\nSlider2=73\n");
    m_sandbox.add(QStringLiteral("Brevmark/Brevmark.conf"), stored);
    const QString closed = m_sandbox.file(QString::fromLatin1(c.closed));
    // The mode to put back afterwards, chosen before the entry is closed.
    const unsigned openMode = QFileInfo(closed).isDir() ? 0755 : 0644;
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), c.mode), 0);
    QStringList messages;
    QString slider;
    // The store runs where the mode bits cannot be bypassed; ran is false when the system cannot
    // arrange that.
    const bool ran = runWithoutAccessOverride(closed, c.closedTo, [&] {
        SettingsStore store(m_path);
        store.setFailureHandler([&](const QString& message) { messages << message; });
        slider = store.read(QStringLiteral("Slider2"), QStringLiteral("40"));
        store.save(QStringLiteral("Slider2"), QStringLiteral("74"));
        store.save(QStringLiteral("Option1"), QStringLiteral("False"));
    });
    ::chmod(QFile::encodeName(closed).constData(), openMode);
    if (!ran) GTEST_SKIP() << "this system cannot close a file to the test";
    // A readable file gives its 73; otherwise the default 40 comes back.
    EXPECT_EQ(slider, QString::fromLatin1(c.sliderRead));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message).arg(m_path)});
    // Failing saves leave the stored bytes as they were.
    EXPECT_EQ(fileBytes(m_path), stored);
}

// Only the read-only case reads 73 and then fails at saving; the others fail at reading and report
// the read message.
INSTANTIATE_TEST_SUITE_P(
    Modes, StoreFilePermissions,
    ::testing::Values(
        PermissionCase{"unreadable", "Brevmark/Brevmark.conf", 0, O_RDONLY, "40",
                       "The settings could not be read from %1: permission denied. The program "
                       "starts with its default settings, and changes made now may not be kept."},
        PermissionCase{"write-only", "Brevmark/Brevmark.conf", 0200, O_RDONLY, "40",
                       "The settings could not be read from %1: permission denied. The program "
                       "starts with its default settings, and changes made now may not be kept."},
        PermissionCase{"read-only", "Brevmark/Brevmark.conf", 0444, O_RDWR, "73",
                       "The settings could not be saved to %1: permission denied."},
        PermissionCase{"in a folder that may not be searched", "Brevmark", 0,
                       O_RDONLY | O_DIRECTORY, "40",
                       "The settings could not be read from %1: permission denied. The program "
                       "starts with its default settings, and changes made now may not be kept."}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SettingsStoreTest, SavesWithoutHandlerOrFailureStayQuiet) {
    SettingsStore store(m_path);
    int calls = 0;
    store.setFailureHandler([&](const QString&) { ++calls; });
    store.save(QStringLiteral("Extension"), QStringLiteral("jpg"));
    EXPECT_EQ(calls, 0);
    // A path ending in a separator cannot be a file, so this save fails with no handler set.
    SettingsStore unhandled(m_sandbox.file(QStringLiteral("Brevmark.conf/")));
    unhandled.save(QStringLiteral("Extension"), QStringLiteral("jpg"));  // must not crash
}

struct BooleanCase {
    const char* text;
    std::optional<bool> expected;
};

TEST(StoredForms, BooleanTexts) {
    EXPECT_EQ(booleanText(true), QStringLiteral("True"));
    EXPECT_EQ(booleanText(false), QStringLiteral("False"));
    // Words match ignoring case and surrounding blanks. Numbers are false when zero and true
    // otherwise, decimals and exponents included. Hex, comma decimals, inf, nan, the overflowing
    // 1e999 and other words give no value.
    const BooleanCase cases[] = {
        {"True", true},
        {"False", false},
        {"TRUE", true},
        {"false", false},
        {"tRuE", true},
        {" True ", true},
        {"0", false},
        {"1", true},
        {"-1", true},
        {"2", true},
        {"0.0", false},
        {"-0", false},
        {"1.5", true},
        {"0.001", true},
        {"1e3", true},
        {" 0 ", false},
        {"", std::nullopt},
        {"Yes", std::nullopt},
        {"Truee", std::nullopt},
        {"1 0", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x1", std::nullopt},
        {"1,5", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const BooleanCase& c : cases) {
        // Each text is printed in quotes, so leading and trailing blanks show in a failure.
        EXPECT_EQ(parseBoolean(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
    }
}

struct NumberCase {
    const char* text;
    std::optional<int> expected;
};

TEST(StoredForms, WholeNumbers) {
    // Halves round to the even neighbour, so 40.5 gives 40, 41.5 gives 42 and -2.5 gives -2. The
    // largest value accepted is 2147483647, and 2147483648 overflows an int and gives no value.
    const NumberCase cases[] = {
        {"40", 40},
        {" 40 ", 40},
        {"+40", 40},
        {"-3", -3},
        {"040", 40},
        {"40.4", 40},
        {"40.5", 40},
        {"41.5", 42},
        {"40.6", 41},
        {"-2.5", -2},
        {"1e2", 100},
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"forty", std::nullopt},
        {"40px", std::nullopt},
        {"4 0", std::nullopt},
        {"True", std::nullopt},
        {"0x28", std::nullopt},
        {"inf", std::nullopt},
        {"40,5", std::nullopt},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(parseWholeNumber(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace

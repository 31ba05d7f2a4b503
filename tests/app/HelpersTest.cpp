/*
 * Tests the shared helpers: path normalising and checks, the short application title, the desktop
 * folder lookup, exact list search and the byte scrambling of texts. Most tests are tables of
 * cases, each printed by its description when it fails; file checks run in a sandbox folder, and
 * the desktop lookup uses fake user folders except in one test that asks the real XDG service.
 */
#include "app/ApplicationTitle.h"
#include "app/ErrorReport.h"
#include "app/Helpers.h"
#include "platform/XdgUserFolders.h"
#include "support/FakeServices.h"
#include "support/QtPrinters.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <ostream>

namespace {

struct PathCase {
    const char* desc;
    PathStyle style;
    const char* input;
    const char* expected;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.desc; }

class NormalizePathTest : public ::testing::TestWithParam<PathCase> {};

// NormalizePath replaces each adjacent pair of the style's separator with one, left to right
// without overlap: four become two, three become two (a pair plus the one left over). Under the
// Windows style a leading run is set to exactly two, so one becomes two and five become two; Posix
// has no leading rule, so "//home" loses a slash. The other style's separator is left alone.
TEST_P(NormalizePathTest, CollapsesSeparatorPairsInOnePass) {
    const PathCase& c = GetParam();
    EXPECT_EQ(NormalizePath(QString::fromUtf8(c.input), c.style), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NormalizePathTest,
    ::testing::Values(
        PathCase{"windows drive path: doubled once, four times once", PathStyle::Windows,
                 R"(C:\\Pictures\\\\joined\a.png)", R"(C:\Pictures\\joined\a.png)"},
        PathCase{"windows three in a row become two", PathStyle::Windows, R"(C:\a\\\b)",
                 R"(C:\a\\b)"},
        PathCase{"windows clean path unchanged", PathStyle::Windows, R"(C:\a\b.png)",
                 R"(C:\a\b.png)"},
        PathCase{"windows network path with three leading keeps two", PathStyle::Windows,
                 R"(\\\server\share\\x.png)", R"(\\server\share\x.png)"},
        PathCase{"windows network path with two leading keeps two", PathStyle::Windows,
                 R"(\\server\share)", R"(\\server\share)"},
        PathCase{"windows single leading backslash gains a second", PathStyle::Windows,
                 R"(\server\share)", R"(\\server\share)"},
        PathCase{"windows five leading, then pairs collapse after them", PathStyle::Windows,
                 R"(\\\\\srv\\\\a)", R"(\\srv\\a)"},
        PathCase{"windows only backslashes keep two", PathStyle::Windows, R"(\\\\)", R"(\\)"},
        PathCase{"windows empty", PathStyle::Windows, "", ""},
        PathCase{"windows forward slashes untouched", PathStyle::Windows, "C://a", "C://a"},
        PathCase{"posix doubled once, four times once", PathStyle::Posix,
                 "/home//pictures////joined/a.png", "/home/pictures//joined/a.png"},
        PathCase{"posix three in a row become two", PathStyle::Posix, "/a///b", "/a//b"},
        PathCase{"posix doubled root collapses like others", PathStyle::Posix, "//home/a",
                 "/home/a"},
        PathCase{"posix three leading become two (no network rule)", PathStyle::Posix, "///home/a",
                 "//home/a"},
        PathCase{"posix relative path gains no root", PathStyle::Posix, "a//b", "a/b"},
        PathCase{"posix clean path unchanged", PathStyle::Posix, "/home/a b/ü.png",
                 "/home/a b/ü.png"},
        PathCase{"posix backslashes untouched", PathStyle::Posix, R"(/a\\b)", R"(/a\\b)"},
        PathCase{"posix empty", PathStyle::Posix, "", ""}));

struct TitleCase {
    const char* desc;
    const char* product;
    const char* expected;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.desc; }

class ShortAppTitleTest : public ::testing::TestWithParam<TitleCase> {};

// shortAppTitle drops the last blank-separated word once whenever a blank is present (a trailing
// blank leaves an empty last word), then keeps dropping words while the title is longer than 40
// characters and a blank is left.
TEST_P(ShortAppTitleTest, CutsAtWordEndsAtLeastOnce) {
    const TitleCase& c = GetParam();
    EXPECT_EQ(shortAppTitle(QString::fromUtf8(c.product)), QString::fromUtf8(c.expected));
}

// The boundary cases: after one cut the title ending in " X" is 6+1+7+1+6+1+8+1+7+1+1 = 40
// characters and stays, while the same title ending in " XY" is 41 and loses another word.
INSTANTIATE_TEST_SUITE_P(
    Titles, ShortAppTitleTest,
    ::testing::Values(
        TitleCase{"no blank stays whole", "Ovinta", "Ovinta"},
        TitleCase{"three short words keep the first two", "Ovinta Photo Kit", "Ovinta Photo"},
        TitleCase{"two words keep the first", "Ovinta Pro", "Ovinta"},
        TitleCase{"trailing blank is the last word", "Ovinta ", "Ovinta"},
        TitleCase{"long title cut until 40 or fewer",
                  "Ovinta Picture Joiner for the Windows Desktop Edition",
                  "Ovinta Picture Joiner for the Windows"},
        TitleCase{"exactly 40 after one cut stops there",
                  "Ovinta Picture Joiner Brevmark Edition X Pro",
                  "Ovinta Picture Joiner Brevmark Edition X"},
        TitleCase{"41 after one cut is cut again", "Ovinta Picture Joiner Brevmark Edition XY Pro",
                  "Ovinta Picture Joiner Brevmark Edition"},
        TitleCase{"long word without blank stays whole",
                  "OvintaPictureJoinerForTheWindowsDesktopEdition",
                  "OvintaPictureJoinerForTheWindowsDesktopEdition"},
        TitleCase{"long first word kept when no blank is left",
                  "OvintaPictureJoinerForTheWindowsDesktopEdition Pro",
                  "OvintaPictureJoinerForTheWindowsDesktopEdition"}));

// SetShortAppTitle replaces any title set before it.
TEST(ApplicationTitle, IsTheProductTitleAfterSetShortAppTitle) {
    ApplicationTitle title;
    title.set(QStringLiteral("Something else"));
    SetShortAppTitle(title);
    EXPECT_EQ(title.text(), QStringLiteral("Ovinta"));
}

TEST(PathTests, AnswerForFilesFoldersMissingAndEmpty) {
    SandboxDir sandbox({QStringLiteral("pictures/a.png"), QStringLiteral("empty/")});
    // A trailing slash on a folder still counts; a path that continues through a file, an empty
    // path and one of only whitespace all answer false to both questions.
    struct Case {
        QString path;
        bool exists;
        bool directory;
    } const cases[] = {
        {sandbox.file(QStringLiteral("pictures/a.png")), true, false},
        {sandbox.file(QStringLiteral("pictures")), true, true},
        {sandbox.file(QStringLiteral("pictures/")), true, true},
        {sandbox.file(QStringLiteral("empty")), true, true},
        {sandbox.file(QStringLiteral("missing.png")), false, false},
        {sandbox.file(QStringLiteral("missing/a.png")), false, false},
        {sandbox.file(QStringLiteral("pictures/a.png/x")), false, false},
        {QString(), false, false},
        {QStringLiteral("\t\n"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathExists(c.path), c.exists) << c.path.toStdString();
        EXPECT_EQ(IsDirectory(c.path), c.directory) << c.path.toStdString();
    }
}

// Links are followed: a link to a folder exists and is a folder, while a link to a missing target
// answers false to both, as its target does.
TEST(PathTests, FollowLinksAndAnswerFalseForABrokenOne) {
    SandboxDir sandbox({QStringLiteral("folder/")});
    const QString toFolder = sandbox.file(QStringLiteral("toFolder"));
    const QString broken = sandbox.file(QStringLiteral("broken"));
    ASSERT_TRUE(QFile::link(sandbox.file(QStringLiteral("folder")), toFolder));
    ASSERT_TRUE(QFile::link(sandbox.file(QStringLiteral("gone")), broken));
    EXPECT_TRUE(PathExists(toFolder));
    EXPECT_TRUE(IsDirectory(toFolder));
    EXPECT_FALSE(PathExists(broken));
    EXPECT_FALSE(IsDirectory(broken));
}

// Each test gets fresh fake user folders whose desktop answer it sets itself.
class DesktopFolderTest : public ::testing::Test {
protected:
    FakeUserFolders folders;
};

// GetSpecialFolderPath returns a fixed 512-character buffer: the path, one NUL, then blanks. The
// 17-character path puts the NUL at index 17 and 494 blanks after it; GetDesktopFolder keeps what
// comes before the NUL and adds a slash.
TEST_F(DesktopFolderTest, BufferHoldsPathNulAndBlanks) {
    folders.desktop = QStringLiteral("/home/ada/Desktop");
    const QString buffer = GetSpecialFolderPath(folders, 0);
    ASSERT_EQ(buffer.size(), 512);
    EXPECT_TRUE(buffer.startsWith(QStringLiteral("/home/ada/Desktop")));
    EXPECT_EQ(buffer.at(17), QChar(0));
    EXPECT_EQ(buffer.mid(18), QString(512 - 18, QLatin1Char(' ')));
    EXPECT_EQ(GetDesktopFolder(folders), QStringLiteral("/home/ada/Desktop/"));
}

// A path of 603 characters does not fit the buffer, yet the desktop folder keeps it whole rather
// than cutting it at 512.
TEST_F(DesktopFolderTest, PathLongerThanTheBufferIsKeptWhole) {
    const QString longPath = QStringLiteral("/d/") + QString(600, QLatin1Char('x'));
    folders.desktop = longPath;
    EXPECT_EQ(GetDesktopFolder(folders), longPath + QLatin1Char('/'));
}

// An empty answer from the service gives an empty buffer, and GetDesktopFolder throws a
// StepFailure carrying the message for the failed step.
TEST_F(DesktopFolderTest, ServiceWithoutAnswerFailsTheCallingStep) {
    folders.desktop.clear();
    EXPECT_EQ(GetSpecialFolderPath(folders, 0), QString());
    try {
        GetDesktopFolder(folders);
        ADD_FAILURE() << "no failure for a missing desktop folder";
    } catch (const StepFailure& failure) {
        EXPECT_STREQ(failure.what(), "The desktop folder could not be found.");
    }
}

// Uses the real XDG lookup, so it checks only the form of the answer: absolute, one trailing
// slash, and no NUL left from the buffer.
TEST_F(DesktopFolderTest, DesktopServiceNamesTheXdgDesktop) {
    XdgUserFolders xdg;
    const QString desktop = GetDesktopFolder(xdg);
    EXPECT_TRUE(desktop.startsWith(QLatin1Char('/'))) << desktop.toStdString();
    EXPECT_TRUE(desktop.endsWith(QStringLiteral("/"))) << desktop.toStdString();
    EXPECT_FALSE(desktop.endsWith(QStringLiteral("//"))) << desktop.toStdString();
    EXPECT_FALSE(desktop.contains(QChar(0)));
}

// ListContains compares whole entries exactly: case and trailing blanks matter, an empty list
// holds nothing, and duplicates still match.
TEST(ListContains, ComparesEveryEntryExactly) {
    VectorFileList list;
    EXPECT_FALSE(ListContains(list, QString()));
    list.items = {QStringLiteral("/s/A.png")};
    EXPECT_FALSE(ListContains(list, QStringLiteral("/s/a.png")));
    EXPECT_FALSE(ListContains(list, QStringLiteral("/s/A.png ")));
    EXPECT_TRUE(ListContains(list, QStringLiteral("/s/A.png")));
    list.items = {QStringLiteral("/s/b.png"), QStringLiteral("/s/c.png"),
                  QStringLiteral("/s/b.png")};
    EXPECT_TRUE(ListContains(list, QStringLiteral("/s/c.png")));
    EXPECT_TRUE(ListContains(list, QStringLiteral("/s/b.png")));
    EXPECT_FALSE(ListContains(list, QStringLiteral("/s/d.png")));
}

// scrambleBytes adds each text byte to the key byte at the same place, the key repeated
// cyclically; a sum above 255 has 255 taken off, so 256 becomes 1 and the largest, 510, becomes
// 255. For example 'A' plus 1 gives 'B' and 'B' plus 2 gives 'D'.
TEST(Scramble, AddsKeyCodesAndWrapsAbove255) {
    struct Case {
        const char* desc;
        QByteArray text;
        QByteArray key;
        QByteArray scrambled;
    } const cases[] = {
        {"plain sum", "AB", "\x01\x02", "BD"},
        {"key used cyclically", "AAA", "\x01\x02", "BCB"},
        {"sum of 256 stored as 1", "\xC3", "=", "\x01"},
        {"sum of 255 stays 255", "\xC2", "=", "\xFF"},
        {"largest sum 510 stored as 255", "\xFF", "\xFF", "\xFF"},
        {"empty text", "", "marzipol", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scrambleBytes(c.text, c.key), c.scrambled) << c.desc;
        EXPECT_EQ(unscrambleBytes(c.scrambled, c.key), c.text) << c.desc;
    }
}

// With text and key bytes from 1 to 255 every sum is 2 to 510, so no scrambled byte is 0 and
// unscrambling recovers each one; every pair is checked.
TEST(Scramble, EveryByteWithEveryKeyByteRoundTrips) {
    QByteArray all;
    for (int code = 1; code <= 255; ++code) all.append(static_cast<char>(code));
    for (int k = 1; k <= 255; ++k) {
        const QByteArray key(1, static_cast<char>(k));
        const QByteArray scrambled = scrambleBytes(all, key);
        ASSERT_FALSE(scrambled.contains('\0')) << "key " << k;
        ASSERT_EQ(unscrambleBytes(scrambled, key), all) << "key " << k;
    }
}

// ScrambleText scrambles the text's UTF-8 bytes and stores each result byte as one character, so
// every character is at most 255; texts beyond Latin-1 and the empty text round-trip too.
TEST(Scramble, TextsRoundTripThroughTheirUtf8Bytes) {
    const QString key = QStringLiteral("marzipol");
    QString latin;
    for (int code = 1; code <= 255; ++code) latin.append(QChar(code));
    const QString texts[] = {
        QStringLiteral("/opt/ovinta/Samples/a.png|/opt/ovinta/Samples/b.png"),
        QStringLiteral("/home/zoë/Bilder/Ölfass — 写真.png"),
        latin,
        QString(),
    };
    for (const QString& text : texts) {
        const QString scrambled = ScrambleText(text, key);
        for (const QChar ch : scrambled) EXPECT_LE(ch.unicode(), 255);
        // An empty text scrambles to an empty text, so only a non-empty one must change.
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, text);
        }
        EXPECT_EQ(UnscrambleText(scrambled, key), text) << text.toStdString();
    }
    // "é" is the bytes C3 A9: C3 + "=" is 256, stored as code 1.
    EXPECT_EQ(ScrambleText(QStringLiteral("é"), QStringLiteral("=")),
              QString(QChar(1)) + QChar(0xA9 + 0x3D));
}

// An empty key throws only once there is a byte to scramble or unscramble; an empty text needs no
// key.
TEST(Scramble, EmptyKeyFailsOnlyWhenThereIsText) {
    EXPECT_EQ(ScrambleText(QString(), QString()), QString());
    EXPECT_THROW(ScrambleText(QStringLiteral("a"), QString()), StepFailure);
    EXPECT_THROW(UnscrambleText(QStringLiteral("a"), QString()), StepFailure);
}

}  // namespace

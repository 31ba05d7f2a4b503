// How the list file's text becomes the paths to join.
#include "joiner/ListFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace {

// One parameter: a text and the entries listFileEntries() must return for it.
struct ListCase {
    const char* desc;
    std::string text;
    std::vector<std::string> entries;
};

// Makes gtest print the case's description, not its bytes, when a case fails.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.desc; }

class ListFileTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListFileTest, SplitsIntoPaths) {
    EXPECT_EQ(listFileEntries(GetParam().text), GetParam().entries);
}

// Across these cases, a line ends at LF with an optional CR before it and a lone CR stays in the
// path. Trailing spaces and tabs are cut, leading ones are kept, lines left empty are dropped, a
// leading UTF-8 byte-order mark is removed, and duplicates are kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, ListFileTest,
    ::testing::Values(
        ListCase{"LF, no final line end", "/a.png\n/b.png", {"/a.png", "/b.png"}},
        ListCase{"CR LF with a final line end", "/a.png\r\n/b.png\r\n", {"/a.png", "/b.png"}},
        ListCase{"empty and blank lines are left out",
                 "\n/a.png\n\n \t\r\n/b.png\n\n",
                 {"/a.png", "/b.png"}},
        ListCase{"trailing white space goes, leading stays", "  /a b.png \t\r\n", {"  /a b.png"}},
        ListCase{"a CR inside a line does not split it", "/a\r/b.png\n", {"/a\r/b.png"}},
        ListCase{"a byte-order mark is not part of the first path",
                 "\xef\xbb\xbf/a.png\r\n/b.png",
                 {"/a.png", "/b.png"}},
        ListCase{"non-ASCII paths are kept byte for byte",
                 "/Bilder/\xc3\xa9t\xc3\xa9.png\n",
                 {"/Bilder/\xc3\xa9t\xc3\xa9.png"}},
        ListCase{"duplicates stay", "/a.png\n/a.png\n", {"/a.png", "/a.png"}},
        ListCase{"an empty text names nothing", "", {}},
        ListCase{"only line ends name nothing", "\r\n\r\n\n", {}}));

// The message gives the path and the system's reason, and the kind marks it as an input/output
// failure.
TEST(ListFile, ReadFailureNamesTheFileAndReason) {
    std::vector<std::string> entries;
    const Status status = readListFile("/no/such/folder/filelist.txt", entries);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(),
              "cannot read list file '/no/such/folder/filelist.txt': No such file or directory");
    EXPECT_EQ(status.kind(), StatusKind::InputOutput);
}

// Small limits stand for the real ones: 3 lines, 8 bytes a line, 24 bytes in all.
struct LimitCase {
    const char* desc;
    std::string text;
    const char* reason;  // nullptr: read; then the entries are as without limits
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.desc; }

class ListFileLimitTest : public ::testing::TestWithParam<LimitCase> {
protected:
    static ListFileLimits smallLimits() {
        ListFileLimits limits;
        limits.maxLines = 3;
        limits.maxLineBytes = 8;
        limits.maxBytes = 24;
        return limits;
    }
};

// The same outcome whether the text comes whole or a byte at a time, as from a pipe.
TEST_P(ListFileLimitTest, HoldsTheLimitsInAnyPieces) {
    const LimitCase& c = GetParam();
    // Pieces of the whole text plus one byte (one add call), of one byte, and of five bytes, so a
    // CR, a line end or a limit can fall on any border between pieces.
    for (const std::size_t pieceBytes : {c.text.size() + 1, std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(pieceBytes);
        ListFileSplitter splitter(smallLimits());
        Status status = Status::success();
        // The loop stops at the first failed add, so a limit reached partway through skips the
        // rest and also finish().
        for (std::size_t at = 0; status && at < c.text.size(); at += pieceBytes)
            status = splitter.add(c.text.data() + at, std::min(pieceBytes, c.text.size() - at));
        std::vector<std::string> entries;
        // finish() is only reached when every add succeeded; it also delivers a last line that has
        // no line end.
        if (status) status = splitter.finish(entries);
        if (c.reason == nullptr) {
            ASSERT_TRUE(status.ok()) << status.message();
            EXPECT_EQ(entries, listFileEntries(c.text));
        } else {
            EXPECT_EQ(status.message(), c.reason);
            EXPECT_EQ(status.kind(), StatusKind::TooLarge);
            // A refused text gives no entries at all, not even the lines read before the limit.
            EXPECT_TRUE(entries.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ListFileLimitTest,
    ::testing::Values(
        LimitCase{"three lines, each at the longest", "/a34567\n/b34567\n/c34567\n", nullptr},
        LimitCase{"three lines and no final line end", "/a\n/b\n/c", nullptr},
        LimitCase{"a fourth line, even a blank one", "/a\n/b\n/c\n\n", "it has more than 3 lines"},
        LimitCase{"a fourth line without a line end", "/a\n/b\n/c\n/d", "it has more than 3 lines"},
        LimitCase{"blank lines count", "\n\n\n\n", "it has more than 3 lines"},
        LimitCase{"a line one byte too long", "/a\n/b3456789\n", "line 2 is longer than 8 bytes"},
        LimitCase{"a CR counts in its line", "/a345678\r\n", "line 1 is longer than 8 bytes"},
        LimitCase{"zero bytes without a line end", std::string(9, '\0'),
                  "line 1 is longer than 8 bytes"},
        LimitCase{"more bytes than the list may have", "/a34567\n/b34567\n/c34567\n\n",
                  "it is larger than 24 bytes"}));

// A pipe, as `tavlomer horizontal <(ls *.png) out.png` gives, is read to its end.
TEST(ListFile, ReadsAPipe) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string text = "/a.png\r\n/b.png\n";
    ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Closing the write end first lets the reader see end of file after the text instead of
    // waiting.
    close(ends[1]);
    std::vector<std::string> entries;
    // /dev/fd/N opens the pipe's read end by its descriptor number, and the mixed CR LF and LF
    // endings are split as in a file.
    const Status status = readListFile("/dev/fd/" + std::to_string(ends[0]), entries);
    close(ends[0]);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(entries, (std::vector<std::string>{"/a.png", "/b.png"}));
}

// A device that never ends is refused by the line it never ends.
TEST(ListFile, RefusesAListThatNeverEnds) {
    std::vector<std::string> entries;
    const Status status = readListFile("/dev/zero", entries);
    // The real limit for one line is 65536 bytes, and /dev/zero's endless zero bytes never reach a
    // line end.
    EXPECT_EQ(status.message(),
              "cannot read list file '/dev/zero': line 1 is longer than 65536 bytes");
    EXPECT_EQ(status.kind(), StatusKind::TooLarge) << "kept when the reason is wrapped";
}

}  // namespace

// How the list file's text becomes the paths to join.
#include "joiner/ListFile.h"

#include <gtest/gtest.h>

namespace {

struct ListCase {
    const char* desc;
    std::string text;
    std::vector<std::string> entries;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.desc; }

class ListFileTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListFileTest, SplitsIntoPaths) {
    EXPECT_EQ(listFileEntries(GetParam().text), GetParam().entries);
}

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

TEST(ListFile, ReadFailureNamesTheFileAndReason) {
    std::string text;
    const Status status = readListFile("/no/such/folder/filelist.txt", text);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(),
              "cannot read list file '/no/such/folder/filelist.txt': No such file or directory");
}

}  // namespace

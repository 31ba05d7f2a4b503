// What both picture writers promise when something goes wrong: a message that names
// the file and the reason, no temporary file left behind, and an existing picture
// under the target name left exactly as it was.
#include "WriterTestSupport.h"

#include "imaging/BmpRowWriter.h"
#include "imaging/PngRowWriter.h"
#include "support/SandboxDir.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

using namespace writertest;

namespace {

// PngKind and BmpKind give the typed tests one writer type and one open call for each format, so
// every test below runs against both writers.
struct PngKind {
    using Writer = PngRowWriter;
    static Status open(Writer& writer, const std::string& path, std::uint32_t w, std::uint32_t h) {
        return writer.open(path, w, h);
    }
};

struct BmpKind {
    using Writer = BmpRowWriter;
    static Status open(Writer& writer, const std::string& path, std::uint32_t w, std::uint32_t h) {
        return writer.open(path, w, h);
    }
};

// Each test gets its own SandboxDir, so the folder starts empty and the target out.pic is the only
// name the tests expect to find afterwards.
template <typename Kind>
class RowWriterFailureTest : public ::testing::Test {
protected:
    std::string folder() const { return m_dir.path().toStdString(); }
    std::string target() const { return folder() + "/out.pic"; }
    // Known content that expectOldPictureAlone can compare byte for byte after a failed write.
    void putOldPicture() const { writeFile(target(), "the previous picture"); }
    void expectOldPictureAlone() const {
        // Exactly one name in the folder shows that no temporary file was left beside the target.
        EXPECT_EQ(namesIn(folder()), std::set<std::string>{"out.pic"});
        const std::vector<std::uint8_t> content = readFile(target());
        EXPECT_EQ(std::string(content.begin(), content.end()), "the previous picture");
    }
    // Opens a writer on the target for a picture of w x h.
    void open(typename Kind::Writer& writer, std::uint32_t w, std::uint32_t h) const {
        // An ASSERT failing here only returns from this helper; the calling test carries on unless
        // it checks for fatal failures.
        const Status opened = Kind::open(writer, target(), w, h);
        ASSERT_TRUE(opened.ok()) << opened.message();
    }

    SandboxDir m_dir;
};

using Kinds = ::testing::Types<PngKind, BmpKind>;
TYPED_TEST_SUITE(RowWriterFailureTest, Kinds);

TYPED_TEST(RowWriterFailureTest, OpenInAFolderThatCannotHoldItNamesFileAndReason) {
    // A regular file used as a folder in the path below, so that opening beneath it fails with
    // "Not a directory".
    this->m_dir.add(QStringLiteral("plain-file"), "x");
    struct Case {
        std::string relative;
        std::string reason;
    };
    const Case cases[] = {
        {"/no/such/dir/x.png", "No such file or directory"},
        {"/plain-file/x.png", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        const std::string path = this->folder() + c.relative;
        typename TypeParam::Writer writer;
        const Status status = TypeParam::open(writer, path, 4, 4);
        ASSERT_FALSE(status.ok());
        // The expected message form is "cannot write '<path>': " followed by the system's error
        // text for the reason.
        EXPECT_EQ(status.message(), "cannot write '" + path + "': " + c.reason);
        EXPECT_EQ(status.kind(), StatusKind::InputOutput);
    }
    // Only the file made above remains, so neither failed open created anything.
    EXPECT_EQ(namesIn(this->folder()), std::set<std::string>{"plain-file"});
}

TYPED_TEST(RowWriterFailureTest, EmptyPictureIsRefusedBeforeAnyFileExists) {
    // Zero width, zero height and both are each expected to be refused.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{0, 5}, {5, 0}, {0, 0}};
    for (const auto& [w, h] : sizes) {
        typename TypeParam::Writer writer;
        const Status status = TypeParam::open(writer, this->target(), w, h);
        ASSERT_FALSE(status.ok());
        // rfind with start position 0 returning 0 checks that the message begins with the prefix.
        EXPECT_EQ(status.message().rfind("cannot write '" + this->target() + "': ", 0), 0u)
            << status.message();
        // The message must name the size as "w x h", for example "0 x 5".
        EXPECT_NE(status.message().find(std::to_string(w) + " x " + std::to_string(h)),
                  std::string::npos)
            << status.message();
        // An empty picture is reported as Internal, while failures from the file system in the
        // other tests come back as InputOutput.
        EXPECT_EQ(status.kind(), StatusKind::Internal);
    }
    EXPECT_TRUE(namesIn(this->folder()).empty());
}

TYPED_TEST(RowWriterFailureTest, TooFewRowsAtFinishKeepsThePreviousPicture) {
    this->putOldPicture();
    const auto pixels = mixedPicture(9, 6, 1);
    typename TypeParam::Writer writer;
    this->open(writer, 9, 6);
    ASSERT_TRUE(writer.writeRows(pixels.data(), 5).ok());
    const Status finished = writer.finish();
    ASSERT_FALSE(finished.ok());
    // The message gives how many rows were given against how many were declared.
    EXPECT_EQ(finished.message(),
              "cannot write '" + this->target() + "': only 5 of 6 rows were given");
    EXPECT_EQ(finished.kind(), StatusKind::Internal);
    this->expectOldPictureAlone();
}

TYPED_TEST(RowWriterFailureTest, TooManyRowsFailAndLaterCallsFailToo) {
    this->putOldPicture();
    // The buffer holds 7 rows so that writing 4 and then 3 reads within it, while the writer is
    // opened for only 6.
    const auto pixels = mixedPicture(9, 7, 2);
    typename TypeParam::Writer writer;
    this->open(writer, 9, 6);
    ASSERT_TRUE(writer.writeRows(pixels.data(), 4).ok());
    const Status tooMany = writer.writeRows(pixels.data(), 3);
    ASSERT_FALSE(tooMany.ok());
    EXPECT_NE(tooMany.message().find(this->target()), std::string::npos) << tooMany.message();
    EXPECT_EQ(tooMany.kind(), StatusKind::Internal);
    // Even after 4 rows were accepted, the refused call leaves the earlier picture in place.
    this->expectOldPictureAlone();
    // Once a write has failed, the writer refuses every later write and finish.
    EXPECT_FALSE(writer.writeRows(pixels.data(), 1).ok());
    EXPECT_FALSE(writer.finish().ok());
    this->expectOldPictureAlone();
}

TYPED_TEST(RowWriterFailureTest, WriterDroppedBeforeFinishLeavesNothing) {
    const auto pixels = mixedPicture(33, 20, 3);
    // First with an empty folder, then with an earlier picture, since dropping the writer must
    // undo nothing in either case.
    for (const bool oldPictureThere : {false, true}) {
        SCOPED_TRACE(oldPictureThere);
        if (oldPictureThere) this->putOldPicture();
        {
            typename TypeParam::Writer writer;
            this->open(writer, 33, 20);
            // 19 of 20 rows are written; the writer is then destroyed at the closing brace without
            // finish.
            ASSERT_TRUE(writer.writeRows(pixels.data(), 19).ok());
        }
        if (oldPictureThere)
            this->expectOldPictureAlone();
        else
            EXPECT_TRUE(namesIn(this->folder()).empty());
    }
}

TYPED_TEST(RowWriterFailureTest, FinishingReplacesThePreviousPicture) {
    this->putOldPicture();
    const auto pixels = mixedPicture(17, 5, 4);
    typename TypeParam::Writer writer;
    this->open(writer, 17, 5);
    ASSERT_TRUE(writer.writeRows(pixels.data(), 5).ok());
    const Status finished = writer.finish();
    ASSERT_TRUE(finished.ok()) << finished.message();
    EXPECT_EQ(namesIn(this->folder()), std::set<std::string>{"out.pic"});
    // More bytes than the 85 pixels shows real picture content replaced the earlier text.
    EXPECT_GT(readFile(this->target()).size(), 17u * 5u);
    // A second finish on a writer that has already finished is expected to fail.
    EXPECT_FALSE(writer.finish().ok()) << "a finished writer takes nothing more";
}

// A folder, a FIFO or a device under the target's name is no picture to replace: it
// is refused before anything is written, and left as it was.
TYPED_TEST(RowWriterFailureTest, TargetThatIsNoRegularFileIsRefusedAtOpen) {
    this->m_dir.add(QStringLiteral("folder.pic/"));
    // Mode 0600 makes a FIFO only the test's user can use; it stands under the target's name in
    // place of a regular file.
    ASSERT_EQ(mkfifo((this->folder() + "/fifo.pic").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {this->folder() + "/folder.pic", "it is a folder"},
        {this->folder() + "/fifo.pic", "it is a FIFO, not a regular file"},
        {"/dev/null", "it is a device, not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        typename TypeParam::Writer writer;
        const Status status = TypeParam::open(writer, path, 3, 3);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.message(), "cannot write '" + path + "': " + reason);
        EXPECT_EQ(status.kind(), StatusKind::InputOutput);
    }
    // Both refused targets are still there and nothing was added beside them.
    EXPECT_EQ(namesIn(this->folder()), (std::set<std::string>{"fifo.pic", "folder.pic"}));
}

// A symbolic link under the name is replaced by the picture; what it points to is untouched.
TYPED_TEST(RowWriterFailureTest, TargetThatIsALinkIsReplacedAndWhatItPointsToKept) {
    writeFile(this->folder() + "/elsewhere.pic", "not to be overwritten");
    // A relative link, so out.pic points at elsewhere.pic in the same folder.
    ASSERT_EQ(symlink("elsewhere.pic", this->target().c_str()), 0);
    const auto pixels = mixedPicture(3, 3, 5);
    typename TypeParam::Writer writer;
    this->open(writer, 3, 3);
    ASSERT_TRUE(writer.writeRows(pixels.data(), 3).ok());
    const Status finished = writer.finish();
    ASSERT_TRUE(finished.ok()) << finished.message();
    struct stat info {};
    // lstat looks at the name itself, not what a link points to, so S_ISREG shows the link was
    // replaced rather than written through.
    ASSERT_EQ(lstat(this->target().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    const std::vector<std::uint8_t> kept = readFile(this->folder() + "/elsewhere.pic");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "not to be overwritten");
}

// The picture is written under a hidden name beside the target, longer than the target's
// own; a name as long as the folder takes is still written, an earlier picture replaced.
TYPED_TEST(RowWriterFailureTest, TargetWithAsLongANameAsTheFolderTakesIsWritten) {
    // The longest name in bytes that this folder's file system takes; the ASSERT keeps the lengths
    // built below positive.
    const long longest = pathconf(this->folder().c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 20);
    std::string cyrillic;  // two bytes a letter: a shortened hidden name must not split one
    while (cyrillic.size() + 2 + 4 <= static_cast<std::size_t>(longest)) cyrillic += "\xd0\xb6";
    // The first name is exactly as long as the file system allows.
    const std::string names[] = {std::string(static_cast<std::size_t>(longest) - 4, 'n') + ".pic",
                                 cyrillic + ".pic"};
    const auto pixels = mixedPicture(3, 3, 7);
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const std::string path = this->folder() + "/" + name;
        // The first pass creates the picture, the second replaces the one it wrote.
        for (const bool earlier : {false, true}) {
            if (earlier) writeFile(path, "the previous picture");
            typename TypeParam::Writer writer;
            const Status opened = TypeParam::open(writer, path, 3, 3);
            ASSERT_TRUE(opened.ok()) << opened.message();
            ASSERT_TRUE(writer.writeRows(pixels.data(), 3).ok());
            const Status finished = writer.finish();
            ASSERT_TRUE(finished.ok()) << finished.message();
            // Only the target name is left, so the hidden file was renamed into place.
            EXPECT_EQ(namesIn(this->folder()), std::set<std::string>{name});
            EXPECT_GT(readFile(path).size(), 3u * 3u);
        }
        // Removed so that the next name's check finds it alone in the folder.
        std::remove(path.c_str());
    }
}

// One that takes the name while the picture is written is found when it is put in place.
TYPED_TEST(RowWriterFailureTest, TargetThatBecomesAFolderFailsAtFinishAndLeavesNothing) {
    const auto pixels = mixedPicture(3, 3, 5);
    typename TypeParam::Writer writer;
    this->open(writer, 3, 3);
    // The folder appears after open and before finish, under the very name being written.
    this->m_dir.add(QStringLiteral("out.pic/"));
    ASSERT_TRUE(writer.writeRows(pixels.data(), 3).ok());
    const Status finished = writer.finish();
    ASSERT_FALSE(finished.ok());
    EXPECT_EQ(finished.message(), "cannot write '" + this->target() + "': it is a folder");
    EXPECT_EQ(finished.kind(), StatusKind::InputOutput);
    // The folder that took the name is the only name left, so the hidden file was removed as well.
    EXPECT_EQ(namesIn(this->folder()), std::set<std::string>{"out.pic"});
}

// A file-size limit makes the system refuse writes past a few kilobytes, the way a
// full disk does halfway through a large picture.
TYPED_TEST(RowWriterFailureTest, WriteErrorHalfwayKeepsThePreviousPicture) {
    this->putOldPicture();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A cap of 20000 bytes, far below the 360000 bytes of a 300 x 300 RGBA picture.
    small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const std::uint32_t w = 300, h = 300;
    auto pixels = mixedPicture(w, h, 6);
    std::mt19937 random(6);
    // Random bytes replace the mixed picture so compression cannot keep the file under the cap.
    for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random());  // does not compress
    Status status = Status::success();
    {
        typename TypeParam::Writer writer;
        this->open(writer, w, h);
        for (std::uint32_t y = 0; y < h && status.ok(); ++y)
            status = writer.writeRows(pixels.data() + std::size_t{y} * w * 4, 1);
        // Buffered output may only hit the limit when finish writes it out.
        if (status.ok()) status = writer.finish();
    }
    // The limit and handler are put back before any ASSERT can return early and leave them for
    // later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(status.ok());
    // "File too large" is the system's text for a write refused by the file-size limit.
    EXPECT_EQ(status.message(), "cannot write '" + this->target() + "': File too large");
    EXPECT_EQ(status.kind(), StatusKind::InputOutput);
    this->expectOldPictureAlone();
}

}  // namespace

// More pictures open at once than the process may hold descriptors: only a bounded
// number hold one, the others reopen on their next read, each still reading its own
// file; a file replaced while its descriptor was given back is refused.
#include "imaging/InputFile.h"
#include "imaging/OpenFileBudget.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(InputFileTest, ManyOpenFilesReadThroughABoundedNumberOfDescriptors) {
    SandboxDir dir;
    const std::size_t files = openFileBudget() + 40;
    const std::size_t before = openDescriptors();
    std::vector<InputFile> inputs(files);
    for (std::size_t i = 0; i < files; ++i) {
        const std::string path =
            dir.file(QString::number(i) + QStringLiteral(".bin")).toStdString();
        writeFile(path, "file " + std::to_string(i) + " of many");
        ASSERT_TRUE(inputs[i].open(path).ok()) << i;
    }
    EXPECT_LE(openDescriptors(), before + openFileBudget());
    // Twice round, through both ways of reading: each reads its own file again.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < files; ++i) {
            const std::string expected = "file " + std::to_string(i) + " of many";
            std::string got(expected.size(), '\0');
            if (i % 2 == 0) {
                ASSERT_TRUE(inputs[i].readAt(0, got.data(), got.size()).ok()) << i;
            } else {
                std::FILE* stream = inputs[i].stream();
                ASSERT_NE(stream, nullptr);
                ASSERT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
                ASSERT_EQ(std::fread(got.data(), 1, got.size(), stream), got.size()) << i;
            }
            EXPECT_EQ(got, expected);
        }
    EXPECT_LE(openDescriptors(), before + openFileBudget());
    inputs.clear();
    EXPECT_EQ(openDescriptors(), before) << "every descriptor is given back";
}

// Read by offset, or through the stdio stream that libspng and libjpeg read (stdio
// keeps only that a read failed; the file keeps why).
class AFileReplacedWhileItsDescriptorWasGivenBack : public ::testing::TestWithParam<bool> {};

TEST_P(AFileReplacedWhileItsDescriptorWasGivenBack, IsRefused) {
    const bool throughStream = GetParam();
    SandboxDir dir;
    const std::string first = dir.file(QStringLiteral("first.bin")).toStdString();
    writeFile(first, "the first file");
    InputFile input;
    ASSERT_TRUE(input.open(first).ok());
    std::FILE* stream = throughStream ? input.stream() : nullptr;
    ASSERT_TRUE(!throughStream || stream != nullptr);
    // Enough other files read after it that its descriptor goes back.
    std::vector<InputFile> others(openFileBudget() + 1);
    for (std::size_t i = 0; i < others.size(); ++i) {
        const std::string path =
            dir.file(QString::number(i) + QStringLiteral(".bin")).toStdString();
        writeFile(path, "x");
        ASSERT_TRUE(others[i].open(path).ok());
        char byte = 0;
        ASSERT_TRUE(others[i].readAt(0, &byte, 1).ok());
    }
    const std::string replacement = dir.file(QStringLiteral("new.bin")).toStdString();
    writeFile(replacement, "another file!!");
    std::filesystem::rename(replacement, first);
    char bytes[4] = {};
    Status read = Status::success();
    if (throughStream) {
        EXPECT_TRUE(input.streamFailure().ok()) << "nothing has failed yet";
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, stream), 0u);
        EXPECT_NE(std::ferror(stream), 0);
        read = input.streamFailure();
    } else {
        read = input.readAt(0, bytes, sizeof bytes);
    }
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.message(),
              "cannot read picture '" + first + "': the file was replaced while it was being read");
    EXPECT_EQ(read.kind(), StatusKind::InputOutput);
}

INSTANTIATE_TEST_SUITE_P(ByOffsetAndThroughTheStream, AFileReplacedWhileItsDescriptorWasGivenBack,
                         ::testing::Bool(), [](const auto& info) {
                             return info.param ? "ThroughTheStream" : "ByOffset";
                         });

}  // namespace

/*
 * Runs the file operations against a fresh temporary folder for each test, which is removed again
 * afterwards. One test follows a file through write, copy, move and delete; the other makes a
 * write fail halfway and checks that the old content stands.
 */
#include "engine/base/system/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "engine/base/text/log.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

class FilesOnDisk : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = fs::temp_directory_path() / "quillhaven-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(FilesOnDisk, AreWrittenCopiedMovedAndDeletedWhole) {
    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end.
    const std::string bytes("a\0\r\n\xFF", 5);
    ASSERT_TRUE(Files::Write(folder / "new/a", bytes, Files::Access::OwnerOnly));
    EXPECT_EQ(fs::status(folder / "new/a").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(Files::Write(folder / "c", "older and longer"));

    EXPECT_TRUE(Files::Copy(folder / "new/a", folder / "b"));
    EXPECT_TRUE(Files::Move(folder / "b", folder / "c"));
    EXPECT_EQ(Files::Read(folder / "c"), bytes);
    EXPECT_FALSE(Files::Copy(folder / "b", folder / "c"));
    EXPECT_FALSE(Files::Move(folder / "b", folder / "c"));

    EXPECT_TRUE(Files::Delete(folder / "c"));
    // Deleting a file that is already gone counts as success, unlike copying or moving one.
    EXPECT_TRUE(Files::Delete(folder / "c"));
    EXPECT_FALSE(Files::Read(folder / "c"));
    EXPECT_FALSE(Files::Read(folder));
}

TEST_F(FilesOnDisk, KeepTheirOldBytesWhenAWriteRunsOutOfRoom) {
    ASSERT_TRUE(Files::Write(folder / "save", "old"));
    const Log::Capture log;

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit drops to 8 bytes; the hard limit stays, so that the usual one can be
    // restored.
    const rlimit tight{8, usual.rlim_max};
    // By default this signal ends the process when a write passes the limit; ignored, it lets the
    // write return an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tight);
    const bool written = Files::Write(folder / "save", std::string(100, 'x'));
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_FALSE(written);
    EXPECT_EQ(log.Count("Cannot write"), 1);
    EXPECT_EQ(Files::Read(folder / "save"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "a draft was left behind";
}

}  // namespace
}  // namespace qh

/*
 * Checks the replacing writer, the reader and the deleter against real files. Each test works in a
 * folder that the fixture empties before and removes after it, and several end by listing that
 * folder, which shows both the result and that no temporary file stayed.
 */
#include "uFileWrite.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileWriteTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; a leftover from an earlier process with the same id is cleared first.
        dir_ = fs::temp_directory_path() / ("zorvik-write-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }
    /// Every file in the folder, to see that no temporary file is left behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted to compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

}   // namespace

TEST_F(FileWriteTest, WritesNewAndReplacesOldFilesByteForByte)
{
    // The length is given because the text holds a NUL, where a plain literal would end: 9 bytes,
    // not 4.
    std::string bytes("a\r\nb\0c\xff\r\n", 9);
    WriteFileReplacing(Path("m.gps"), bytes);
    EXPECT_EQ(ReadWholeFile(Path("m.gps")), bytes);
    WriteFileReplacing(Path("m.gps"), "");
    EXPECT_EQ(ReadWholeFile(Path("m.gps")), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"m.gps"});
}

TEST_F(FileWriteTest, KeepsTheModeOfTheFileItReplaces)
{
    WriteFileReplacing(Path("m.gps"), "old");
    // This is mode 0640, which differs both from the 0600 of mkstemp and from the 0644 usual for a
    // new file, so neither can pass for a kept mode.
    fs::permissions(Path("m.gps"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteFileReplacing(Path("m.gps"), "new");
    EXPECT_EQ(fs::status(Path("m.gps")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileWriteTest, AFileBehindALinkIsReplacedWhereItLies)
{
    fs::create_directory(Path("store"));
    WriteFileReplacing(Path("store/m.gps"), "old");
    fs::create_symlink(Path("store/m.gps"), Path("m.gps"));
    WriteFileReplacing(Path("m.gps"), "new");
    EXPECT_TRUE(fs::is_symlink(Path("m.gps")));
    EXPECT_EQ(ReadWholeFile(Path("store/m.gps")), "new");
}

// A full disk is met as a write that fails part way; a file-size limit produces exactly that.
TEST_F(FileWriteTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    WriteFileReplacing(Path("m.gps"), "the old model\r\n");
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process; once ignored, the write past the limit returns an error
    // instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Of the 4096 bytes the first write can place 64 and the next one fails, so the failure comes
    // with a partly filled temporary file.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        WriteFileReplacing(Path("m.gps"), std::string(4096, 'x'));
    } catch (const EInOutError& e) {
        threw = true;
        EXPECT_NE(std::string(e.what()).find("m.gps"), std::string::npos) << e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler are process-wide, so both are restored before the checks, which
    // may end the test or write output.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadWholeFile(Path("m.gps")), "the old model\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"m.gps"});
}

TEST_F(FileWriteTest, FailuresToCreateReadOrDeleteAreInOutErrors)
{
    EXPECT_THROW(WriteFileReplacing(Path("no-such-folder/m.gps"), "x"), EInOutError);
    EXPECT_THROW(ReadWholeFile(Path("missing.gps")), EInOutError);
    fs::create_directory(Path("folder.gps"));
    EXPECT_THROW(ReadWholeFile(Path("folder.gps")), EInOutError);
    // The temporary file is created and filled here, and only the rename onto a folder fails; the
    // listing at the end shows it was removed.
    EXPECT_THROW(WriteFileReplacing(Path("folder.gps"), "x"), EInOutError);
    EXPECT_THROW(DeleteFileIfExists(Path("folder.gps")), EInOutError);
    EXPECT_NO_THROW(DeleteFileIfExists(Path("missing.gps")));
    EXPECT_EQ(Names(), std::vector<std::string>{"folder.gps"});
}

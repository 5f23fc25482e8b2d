// Tests of the atomic writer: whole replacements, kept modes and links, failures that leave the old file.
#include "uFileWrite.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileWriteTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("zorvik-write-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
        fs::remove_all(dir_);
    }

    /// Mounts a small tmpfs on the folder, in a mount namespace of this test process only.
    bool MountTmpfs(const char* options)
    {
        static const bool privateMounts = ::unshare(CLONE_NEWNS) == 0 &&
                                          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted_ = privateMounts && ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options) == 0;
        return mounted_;
    }

    std::string Path(const char* name) const { return (dir_ / name).string(); }
    /// Every file in the folder, to see that no temporary file is left behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    bool mounted_ = false;
};

}   // namespace

TEST_F(FileWriteTest, WritesNewAndReplacesOldFilesByteForByte)
{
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
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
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
    EXPECT_THROW(WriteFileReplacing(Path("folder.gps"), "x"), EInOutError);
    EXPECT_THROW(DeleteFileIfExists(Path("folder.gps")), EInOutError);
    EXPECT_NO_THROW(DeleteFileIfExists(Path("missing.gps")));
    EXPECT_EQ(Names(), std::vector<std::string>{"folder.gps"});
}

TEST_F(FileWriteTest, AReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0) {
        // Permission bits do not stop root; a read-only file system does.
        if (!MountTmpfs("size=64k"))
            GTEST_SKIP() << "running as root without the right to mount a tmpfs: no read-only folder to test";
        WriteFileReplacing(Path("m.rez"), "the old report");
        ASSERT_EQ(::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    } else {
        WriteFileReplacing(Path("m.rez"), "the old report");
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_EQ(TryWriteFileReplacing(Path("m.rez"), "new"), std::strerror(::geteuid() == 0 ? EROFS : EACCES));
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    EXPECT_EQ(ReadWholeFile(Path("m.rez")), "the old report");
    EXPECT_EQ(Names(), std::vector<std::string>{"m.rez"});
}

TEST_F(FileWriteTest, AFullFileSystemKeepsTheOldFileAndGivesTheSpaceBack)
{
    if (!MountTmpfs("size=64k"))
        GTEST_SKIP() << "no right to mount a small tmpfs (needs root or CAP_SYS_ADMIN): no full disk to test";
    WriteFileReplacing(Path("m.gps"), "the old model\r\n");
    EXPECT_EQ(TryWriteFileReplacing(Path("m.gps"), std::string(1 << 20, 'x')), std::strerror(ENOSPC));
    EXPECT_EQ(ReadWholeFile(Path("m.gps")), "the old model\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"m.gps"});
    // The failed attempt freed its blocks, so a save that fits goes through.
    EXPECT_EQ(TryWriteFileReplacing(Path("m.gps"), std::string(32 << 10, 'y')), "");
    EXPECT_EQ(ReadWholeFile(Path("m.gps")).size(), 32u << 10);
}

// Tests of the atomic writer: whole replacements, kept modes and links, failures that leave the old file.
#include "uFileWrite.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

/// The failures of a write, met through the unnamed temporary file and through the named one that a
/// file system without unnamed files gets.
class FileWriteRoutes : public FileWriteTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        FileWriteTest::SetUp();
        UseUnnamedTemporaries(GetParam());
    }
    void TearDown() override
    {
        UseUnnamedTemporaries(true);
        FileWriteTest::TearDown();
    }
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
TEST_P(FileWriteRoutes, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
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

TEST_P(FileWriteRoutes, AReadOnlyFolderKeepsTheOldFile)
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

TEST_P(FileWriteRoutes, AFullFileSystemKeepsTheOldFileAndGivesTheSpaceBack)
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

INSTANTIATE_TEST_SUITE_P(Temporaries, FileWriteRoutes, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Unnamed" : "Named"; });

namespace {
constexpr uid_t kOtherUser = 4242;

/// Where a derived file's write went: whether the name became a plain file of its own, and what the
/// file the link led to holds afterwards.
struct TLinkCase {
    const char* What;
    bool LinkReplaced;      ///< the name is a plain file now; otherwise the link stays and leads to the new text
    const char* Target;     ///< the file behind the link; nullptr: none may come into being
    const char* TargetAfter;
};
}   // namespace

// Run as root, as here, the rule is what keeps another user's planted link from turning a run into a
// write to any file.
TEST_F(FileWriteTest, ADerivedFileFollowsOnlyTheUsersOwnLinkToTheUsersOwnFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another owner need root to make";
    const TLinkCase cases[] = {
        {"a link to a file of another owner", true, "theirs", "their text"},
        {"another owner's link in a sticky folder", true, "sticky/mine", "my text"},
        {"a link through another owner's link", true, "mine", "my text"},
        {"a link that leads nowhere", true, nullptr, nullptr},
        {"the user's own link to the user's own file", false, "store/mine", "the listing"},
    };
    for (const TLinkCase& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "store");
        fs::create_directory(dir_ / "sticky");
        fs::permissions(dir_ / "sticky", fs::perms::all | fs::perms::sticky_bit);
        WriteFileReplacing(Path("theirs"), "their text");
        ASSERT_EQ(::chown(Path("theirs").c_str(), kOtherUser, kOtherUser), 0);
        WriteFileReplacing(Path("mine"), "my text");
        WriteFileReplacing(Path("sticky/mine"), "my text");
        WriteFileReplacing(Path("store/mine"), "my text");
        std::string name = Path("m.lst");
        const std::string what = c.What;
        if (what.find("sticky") != std::string::npos) {
            name = Path("sticky/m.lst");
            fs::create_symlink(Path("sticky/mine"), name);
            ASSERT_EQ(::lchown(name.c_str(), kOtherUser, kOtherUser), 0);
        } else if (what.find("through") != std::string::npos) {
            fs::create_symlink(Path("mine"), Path("hop"));
            ASSERT_EQ(::lchown(Path("hop").c_str(), kOtherUser, kOtherUser), 0);
            fs::create_symlink("hop", name);   // relative, as users make them
        } else if (c.Target) {
            fs::create_symlink(Path(c.Target), name);
        } else {
            fs::create_symlink(Path("gone"), name);
        }
        EXPECT_EQ(TryWriteFileReplacing(name, "the listing"), "");
        EXPECT_EQ(ReadWholeFile(name), "the listing");
        EXPECT_EQ(fs::is_symlink(name), !c.LinkReplaced);
        if (c.Target)
            EXPECT_EQ(ReadWholeFile(Path(c.Target)), c.TargetAfter);
        else
            EXPECT_FALSE(fs::exists(Path("gone")));
        // no temporary file is left beside the name or beside the file behind it
        for (const char* folder : {"", "store", "sticky"})
            for (const auto& e : fs::directory_iterator(dir_ / folder))
                EXPECT_EQ(e.path().filename().string().find(".lst."), std::string::npos) << e.path();
    }
}

TEST_F(FileWriteTest, AModelSavedByItsOwnNameGoesWhereItsLinkLeads)
{
    // the user named the file; the link to another owner's model stays, as it always has
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another owner need root to make";
    WriteFileReplacing(Path("shared.gps"), "old");
    ASSERT_EQ(::chown(Path("shared.gps").c_str(), kOtherUser, kOtherUser), 0);
    fs::create_symlink(Path("shared.gps"), Path("m.gps"));
    WriteFileReplacing(Path("m.gps"), "new", TLinkRule::Chosen);
    EXPECT_TRUE(fs::is_symlink(Path("m.gps")));
    EXPECT_EQ(ReadWholeFile(Path("shared.gps")), "new");
}

// A run killed while it writes (here by the file-size signal, in the middle of the data) leaves the
// old file and nothing else: the data goes into a file that has no name until it is complete.
TEST_F(FileWriteTest, AWriteKilledMidwayLeavesNoTemporaryFile)
{
    WriteFileReplacing(Path("m.lst"), "the old listing");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        TryWriteFileReplacing(Path("m.lst"), std::string(1 << 20, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadWholeFile(Path("m.lst")), "the old listing");
    EXPECT_EQ(Names(), std::vector<std::string>{"m.lst"});
}

TEST_F(FileWriteTest, OnlyPlainFilesUpToTheBoundAreRead)
{
    ASSERT_EQ(::mkfifo(Path("pipe.gps").c_str(), 0600), 0);
    fs::create_directory(Path("folder.gps"));
    {
        std::FILE* big = std::fopen(Path("big.gps").c_str(), "w");
        ASSERT_NE(big, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(big), kMaxReadBytes + 1), 0);
        std::fclose(big);
    }
    const struct {
        std::string Path;
        TReadRefusal Refusal;
        std::string Text;
    } cases[] = {
        {Path("pipe.gps"), TReadRefusal::NotPlain, "nije obican fajl"},   // nobody writes: it would wait for ever
        {"/dev/zero", TReadRefusal::NotPlain, "nije obican fajl"},        // it would never end
        {Path("folder.gps"), TReadRefusal::NotPlain, "nije obican fajl"},
        {Path("big.gps"), TReadRefusal::TooLarge, "veci je od 64 MiB"},
        {Path("missing.gps"), TReadRefusal::System, std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        TReadableFile file = OpenReadableFile(c.Path);
        EXPECT_EQ(file.Fd, -1);
        EXPECT_EQ(file.Refusal, c.Refusal);
        try {
            ReadWholeFile(c.Path);
            ADD_FAILURE() << "read";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), "Datoteka ne moze da se procita: \"" + c.Path + "\": " + c.Text);
        }
    }
    // the bound itself is still read
    ASSERT_EQ(::truncate(Path("big.gps").c_str(), kMaxReadBytes), 0);
    EXPECT_EQ(static_cast<std::int64_t>(ReadWholeFile(Path("big.gps")).size()), kMaxReadBytes);
}

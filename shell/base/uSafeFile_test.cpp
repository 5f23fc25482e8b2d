/*
 * Checks SaveFileSafely by its returned text, the bytes left on disk and the names left in the
 * folder. Failures are real ones: a path below a regular file, a read-only folder, a full file
 * system and a file-size limit. Each test owns a scratch folder whose destructor undoes mounts and
 * permissions, so a skipped or failed test cleans up too.
 */
#include "uSafeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    // Binary mode on both helpers keeps CR LF and NUL bytes as they are, so comparisons are byte
    // for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void PutFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted because directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder under the system's temporary folder, removed with everything in it (mounts included).
class TScratchFolder {
public:
    TScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "zorvik-safe-XXXXXX").string();
        // mkdtemp fills in the X's inside pattern itself, so the string must be writable, and
        // creates the folder with mode 0700.
        Path = mkdtemp(pattern.data());
    }
    ~TScratchFolder()
    {
        // Unmounting comes first, since a read-only mount could not be emptied and a mount point
        // cannot be removed. The detaching form works even while something still uses the mount.
        if (mounted_)
            umount2(Path.c_str(), MNT_DETACH);
        // One test takes away the write permission, without which the entries could not be
        // deleted.
        chmod(Path.c_str(), 0700);
        std::error_code ec;
        // The error code form is used because an exception must not leave a destructor.
        fs::remove_all(Path, ec);
    }

    /// Mounts a tmpfs on the folder in a mount namespace of this process only; false where not allowed.
    bool MountTmpfs(const char* options)
    {
        // Being static, this runs once per process, and later folders reuse the namespace. Marking
        // every mount private keeps the test mounts from spreading back to the system's own
        // namespace.
        static const bool privateMounts = unshare(CLONE_NEWNS) == 0
                                          && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        // The mount hides whatever the folder held, so files must be put there after this call.
        // The result is remembered for the destructor.
        mounted_ = privateMounts && mount("tmpfs", Path.c_str(), "tmpfs", 0, options) == 0;
        return mounted_;
    }
    // Needs an earlier successful MountTmpfs. Files written before it stay readable, which lets a
    // test compare the old content.
    bool RemountReadOnly()
    {
        return mount(nullptr, Path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    fs::path Path;

private:
    bool mounted_ = false;
};

// At 40 bytes it fits within both the small file system and the size limit used below.
const std::string OldModel = "GENERATE 10\r\nTERMINATE 1\r\nSTART 1\r\nEND\r\n";

}  // namespace

TEST(SaveFileSafely, WritesTheExactBytesAndLeavesNoTemporary)
{
    TScratchFolder dir;
    // Thirteen bytes with a NUL, high bytes and a last line without a line end; the explicit
    // length carries the text past the NUL.
    const std::string bytes("A\0B\r\n\xE8\x9A\r\nlast", 13);
    fs::path target = dir.Path / "model.gps";
    EXPECT_EQ(SaveFileSafely(target.string(), bytes), "");
    EXPECT_EQ(ReadFile(target), bytes);
    EXPECT_EQ(SaveFileSafely(target.string(), ""), "");
    EXPECT_EQ(ReadFile(target), "");
    EXPECT_EQ(Names(dir.Path), std::vector<std::string>{"model.gps"});
}

TEST(SaveFileSafely, ReplacesTheOldFileAndKeepsItsPermissions)
{
    TScratchFolder dir;
    fs::path target = dir.Path / "model.lst";
    PutFile(target, OldModel);
    // 0640 is unlike the 0644 that a new file gets under the common mask 022, so the check tells a
    // kept mode from a default one.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    EXPECT_EQ(SaveFileSafely(target.string(), "new\r\n"), "");
    EXPECT_EQ(ReadFile(target), "new\r\n");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir.Path), std::vector<std::string>{"model.lst"});
}

TEST(SaveFileSafely, SavingThroughALinkReplacesTheLinkedFile)
{
    TScratchFolder dir;
    fs::path real = dir.Path / "real.gps";
    fs::path link = dir.Path / "link.gps";
    PutFile(real, OldModel);
    fs::create_symlink(real, link);
    EXPECT_EQ(SaveFileSafely(link.string(), "new"), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new");
}

TEST(SaveFileSafely, TargetBelowARegularFileFailsWithTheFileAndTheReason)
{
    TScratchFolder dir;
    fs::path notFolder = dir.Path / "ZORVIK.ini";
    PutFile(notFolder, OldModel);
    fs::path target = notFolder / "model.gps";
    std::string error = SaveFileSafely(target.string(), "new");
    // The temporary file would lie below ZORVIK.ini, which is no folder, so its creation fails
    // with ENOTDIR; the message still names the requested path.
    EXPECT_EQ(error, "Cannot save \"" + target.string() + "\": " + std::strerror(ENOTDIR));
    EXPECT_EQ(ReadFile(notFolder), OldModel);
    EXPECT_NE(SaveFileSafely("", "x"), "");
}

TEST(SaveFileSafely, ReadOnlyFolderKeepsTheOldFile)
{
    TScratchFolder dir;
    fs::path target = dir.Path / "model.rez";
    if (geteuid() == 0) {
        // Permission bits do not stop root; a read-only file system does.
        if (!dir.MountTmpfs("size=64k"))
            GTEST_SKIP() << "running as root without the right to mount a tmpfs: no read-only folder to test";
        // The old file must be in place after the mount, which would hide it, and before the
        // remount, which would refuse it.
        PutFile(target, OldModel);
        ASSERT_TRUE(dir.RemountReadOnly()) << std::strerror(errno);
    } else {
        PutFile(target, OldModel);
        ASSERT_EQ(chmod(dir.Path.c_str(), 0555), 0);
    }
    std::string error = SaveFileSafely(target.string(), "new report");
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    // The reason depends on the way taken above: EROFS from the read-only mount, EACCES from the
    // folder's missing write bit.
    EXPECT_NE(error.find(std::strerror(geteuid() == 0 ? EROFS : EACCES)), std::string::npos) << error;
    EXPECT_EQ(ReadFile(target), OldModel);
    EXPECT_EQ(Names(dir.Path), std::vector<std::string>{"model.rez"});
}

TEST(SaveFileSafely, FullFileSystemKeepsTheOldFileAndFreesTheSpace)
{
    TScratchFolder dir;
    if (!dir.MountTmpfs("size=64k"))
        GTEST_SKIP() << "no right to mount a small tmpfs (needs root or CAP_SYS_ADMIN): no full disk to test";
    fs::path target = dir.Path / "model.gps";
    PutFile(target, OldModel);
    // 1 MiB cannot fit into 64 KiB, so writing runs out of space after the temporary file has been
    // created.
    std::string error = SaveFileSafely(target.string(), std::string(1 << 20, 'x'));
    EXPECT_EQ(error, "Cannot save \"" + target.string() + "\": " + std::strerror(ENOSPC));
    EXPECT_EQ(ReadFile(target), OldModel);
    EXPECT_EQ(Names(dir.Path), std::vector<std::string>{"model.gps"});
    // The failed attempt gave its space back, so a save that fits succeeds.
    EXPECT_EQ(SaveFileSafely(target.string(), std::string(32 << 10, 'y')), "");
    // 32 KiB fits into 64 KiB only because the failed temporary file is gone.
    EXPECT_EQ(ReadFile(target).size(), 32u << 10);
}

TEST(SaveFileSafely, WriteCutShortByTheFileSizeLimitKeepsTheOldFile)
{
    TScratchFolder dir;
    fs::path target = dir.Path / "ZORVIK.ini";
    PutFile(target, OldModel);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ would end the test process; ignored, it lets write report
    // EFBIG.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // At most 4096 of the 100000 bytes can be written, so the failure comes part way.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error = SaveFileSafely(target.string(), std::string(100000, 'z'));
    // Restored before the checks, so that the limit cannot cut off files the test run itself
    // writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, "Cannot save \"" + target.string() + "\": " + std::strerror(EFBIG));
    EXPECT_EQ(ReadFile(target), OldModel);
    EXPECT_EQ(Names(dir.Path), std::vector<std::string>{"ZORVIK.ini"});
}

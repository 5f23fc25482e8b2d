// Tests of which folders a file dialog may start in.
#include "uFolders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Checks the pseudo-folder test against real paths of the running system, and the choice of a
// start folder against lists whose earlier entries must be refused. The second test changes HOME
// for the whole process and restores it at the end.
TEST(StartFolders, PseudoFileSystemsAreKnownByTypeAndPlaceAndOrdinaryOnesAreNot)
{
    const fs::path link = fs::temp_directory_path() / ("zorvik-proc-" + std::to_string(::getpid()));
    // A link left under the same process number would make the creation below throw.
    fs::remove(link);
    fs::create_directory_symlink("/proc/self", link);
    const struct {
        std::string Path;
        bool Pseudo;
    } cases[] = {
        {"/proc", true}, {"/proc/self/fd", true}, {"/sys", true}, {"/sys/kernel", true}, {"/dev", true},
        {"/dev/shm", true}, {link.string(), true},   // a link into /proc is /proc
        {"/proc/../tmp", false}, {fs::temp_directory_path().string(), false}, {"/", false}, {"/procx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPseudoFolder(c.Path), c.Pseudo) << c.Path;
    fs::remove(link);
}

TEST(StartFolders, TheFirstOrdinaryFolderElseTheHomeFolder)
{
    const std::string tmp = fs::temp_directory_path().string();
    // Each entry before tmp fails for its own reason: pseudo, empty, missing, not a folder.
    EXPECT_EQ(SafeStartFolder({"/proc", "", "/no/such/folder", "/etc/hostname", tmp}), tmp);
    const char* old = std::getenv("HOME");
    // Copied now, as setenv may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    ::setenv("HOME", tmp.c_str(), 1);
    EXPECT_EQ(SafeStartFolder({"/proc/self", "/sys"}), tmp);
    ::setenv("HOME", "/proc", 1);
    EXPECT_EQ(SafeStartFolder({"/dev"}), "/");
    if (old)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

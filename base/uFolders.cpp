// uFolders: pseudo file systems told apart, and the first safe folder for a dialog to start in.
#include "uFolders.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace {

// Tells folders of pseudo file systems from ordinary ones and picks a dialog's starting folder. A
// path is resolved first, then judged by its place in the tree and, on Linux, by the type that
// statfs reports. The picker puts each candidate and then HOME through the same checks, and falls
// back to "/".
bool UnderFolder(const std::string& path, const char* folder)
{
    const std::string f = folder;
    // The character after the prefix must be "/": "/proc/self" lies under "/proc", "/procx" does
    // not.
    return path == f || (path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/');
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}   // namespace

bool IsPseudoFolder(const std::string& path)
{
    std::error_code ec;
    // Links and ".." are resolved before the place is judged, so a link into /proc counts as
    // /proc.
    std::string real = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec).string();
    if (ec || real.empty())
        real = path;
    // /dev is a tmpfs like any other by its type; it is known by its place
    for (const char* folder : {"/proc", "/sys", "/dev"})
        if (UnderFolder(real, folder))
            return true;
#if defined(__linux__)
    struct statfs fs {};
    // A path that statfs cannot examine counts as ordinary; SafeStartFolder has already dropped
    // what is no folder.
    if (::statfs(real.c_str(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
        return true;
    default:
        return false;
    }
#else
    return false;
#endif
}

std::string SafeStartFolder(const std::vector<std::string>& candidates)
{
    for (const std::string& folder : candidates)
        if (!folder.empty() && IsFolder(folder) && !IsPseudoFolder(folder))
            return folder;
    const char* home = std::getenv("HOME");
    if (home && *home && IsFolder(home) && !IsPseudoFolder(home))
        return home;
    return "/";
}

#include "uSafeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Failure(const std::string& path, int err)
{
    return "Cannot save \"" + path + "\": " + std::strerror(err);
}

// A link is followed, so that saving through it replaces the file it names and the link stays.
std::string ResolveTarget(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            return real.string();
    }
    return path;
}

std::string FolderOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name beside the target, never an existing file: a temporary left by a crash blocks nothing.
int CreateTemporary(const std::string& target, std::string& tempPath)
{
    std::string::size_type slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced costs no data already in place.
void SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

std::string SaveFileSafely(const std::string& path, std::string_view bytes)
{
    if (path.empty())
        return Failure(path, ENOENT);
    const std::string target = ResolveTarget(path);
    std::string tempPath;
    int fd = CreateTemporary(target, tempPath);
    if (fd < 0)
        return Failure(path, errno);

    // The replacement keeps the old file's permissions where the file system has them.
    struct stat old {};
    if (stat(target.c_str(), &old) == 0)
        (void)fchmod(fd, old.st_mode & 07777);
    bool ok = true;
    int err = 0;
    if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tempPath.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tempPath.c_str());
        return Failure(path, err);
    }
    SyncFolder(FolderOf(target));
    return {};
}

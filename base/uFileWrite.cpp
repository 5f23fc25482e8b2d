// uFileWrite: the one atomic file writer, the whole-file reader and their input/output errors.
#include "uFileWrite.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int err)
{
    throw EInOutError(std::string(what) + " \"" + path + "\": " + std::strerror(err));
}

/// The mode the new file gets: the old file's, or what a plain create would give.
mode_t ModeFor(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}   // namespace

namespace {

/// Writes through a temporary file beside the target; returns 0 or the errno of the first failure.
int ReplaceFileContents(const std::string& name, std::string_view bytes, std::string& path)
{
    // A model kept behind a symbolic link is replaced where it lies; the link stays.
    path = name;
    std::error_code ec;
    if (std::filesystem::is_symlink(name, ec)) {
        auto target = std::filesystem::weakly_canonical(name, ec);
        if (!ec)
            path = target.string();
    }
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return errno;
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return err;
    };
    if (::fchmod(fd, ModeFor(path)) != 0)
        return abandon(errno);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must be on disk before the rename makes it the file.
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return err;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return err;
    }
    return 0;
}

}   // namespace

void WriteFileReplacing(const std::string& name, std::string_view bytes)
{
    std::string path;
    if (int err = ReplaceFileContents(name, bytes, path))
        Fail("Datoteka ne moze da se upise:", path, err);
}

std::string TryWriteFileReplacing(const std::string& name, std::string_view bytes)
{
    std::string path;
    int err = ReplaceFileContents(name, bytes, path);
    return err ? std::strerror(err) : std::string();
}

std::string ReadWholeFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        Fail("Datoteka ne moze da se procita:", path, errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            Fail("Datoteka ne moze da se procita:", path, err);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void DeleteFileIfExists(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        Fail("Datoteka ne moze da se obrise:", path, errno);
}

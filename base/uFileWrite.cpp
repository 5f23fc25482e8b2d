// uFileWrite: the one atomic file writer, the whole-file reader and their input/output errors.
#include "uFileWrite.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> gUnnamedTemporaries{true};

[[noreturn]] void Fail(const char* what, const std::string& path, const std::string& why)
{
    throw EInOutError(std::string(what) + " \"" + path + "\": " + why);
}

/// The mode the new file gets: the old file's, or what a plain create would give. A name that is a
/// link is not looked through: the file behind a link that is replaced is not this file's model.
mode_t ModeFor(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// The name written: for a chosen name the file its link leads to, for a derived one see DerivedWriteTarget.
std::string TargetFor(const std::string& name, TLinkRule rule)
{
    if (rule == TLinkRule::Derived)
        return DerivedWriteTarget(name);
    std::error_code ec;
    if (std::filesystem::is_symlink(name, ec)) {
        auto target = std::filesystem::weakly_canonical(name, ec);
        if (!ec)
            return target.string();
    }
    return name;
}

int WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

/// The contents, the mode, and everything on the disk before a name makes it the file.
int FillAndSync(int fd, std::string_view bytes, mode_t mode)
{
    if (::fchmod(fd, mode) != 0)
        return errno;
    if (int err = WriteAll(fd, bytes))
        return err;
    return ::fsync(fd) != 0 ? errno : 0;
}

/// A rename is on the disk only once its folder is.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);   // a file system that cannot sync a folder has nothing else to offer
    ::close(fd);
}

/// A name beside path that no file has, of the form path.XXXXXX.
std::string TemporaryName(const std::string& path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const unsigned long mix = static_cast<unsigned long>(::getpid()) * 2654435761u ^
                                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&random));
        for (size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(mix >> (i * 5));
    }
    std::string name = path + ".";
    for (unsigned char r : random)
        name += letters[r % (sizeof letters - 1)];
    return name;
}

/// Gives the unnamed file fd a temporary name beside path; 0, or the errno of the last attempt.
int LinkUnnamed(int fd, const std::string& temp)
{
    if (::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    // without the right to link by descriptor the link goes through the descriptor's name in /proc
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

/// Writes through an unnamed file in path's folder, which a killed program leaves nowhere; -1 when
/// the folder's file system offers none (or it cannot be named), so that a named temporary is used.
int WriteThroughUnnamed(const std::string& path, std::string_view bytes, mode_t mode)
{
    int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (int err = FillAndSync(fd, bytes, mode)) {
        ::close(fd);
        return err;   // the file goes with its descriptor
    }
    // Named only for the moment of the rename, as linkat cannot replace a file.
    std::string temp;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt)
        err = LinkUnnamed(fd, temp = TemporaryName(path));
    ::close(fd);
    if (err != 0)
        return -1;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return err;
    }
    return 0;
}

int WriteThroughNamed(const std::string& path, std::string_view bytes, mode_t mode)
{
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return errno;
    int err = FillAndSync(fd, bytes, mode);
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0)
        ::unlink(temp.c_str());
    return err;
}

/// Writes through a temporary file beside the target; returns 0 or the errno of the first failure.
int ReplaceFileContents(const std::string& name, std::string_view bytes, TLinkRule rule, std::string& path)
{
    path = TargetFor(name, rule);
    const mode_t mode = ModeFor(path);
    int err = gUnnamedTemporaries ? WriteThroughUnnamed(path, bytes, mode) : -1;
    if (err < 0)
        err = WriteThroughNamed(path, bytes, mode);
    if (err == 0)
        SyncFolder(FolderOf(path));
    return err;
}

}   // namespace

std::string DerivedWriteTarget(const std::string& path)
{
    const uid_t user = ::geteuid();
    std::string at = path;
    // as many links as the system itself follows
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0)
            return path;   // nothing there yet, or a link that leads nowhere
        if (st.st_uid != user)
            return path;
        if (!S_ISLNK(st.st_mode))
            return at == path || S_ISREG(st.st_mode) ? at : path;
        char target[PATH_MAX];
        ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n < 0)
            return path;
        std::string next(target, static_cast<size_t>(n));
        at = next.front() == '/' ? next : FolderOf(at) + "/" + next;
    }
    return path;
}

void SyncFolderOf(const std::string& path) { SyncFolder(FolderOf(path)); }

void UseUnnamedTemporaries(bool use) { gUnnamedTemporaries = use; }

void WriteFileReplacing(const std::string& name, std::string_view bytes, TLinkRule rule)
{
    std::string path;
    if (int err = ReplaceFileContents(name, bytes, rule, path))
        Fail("Datoteka ne moze da se upise:", path, std::strerror(err));
}

std::string TryWriteFileReplacing(const std::string& name, std::string_view bytes, TLinkRule rule)
{
    std::string path;
    int err = ReplaceFileContents(name, bytes, rule, path);
    return err ? std::strerror(err) : std::string();
}

TReadableFile OpenReadableFile(const std::string& path)
{
    TReadableFile file;
    // without O_NONBLOCK the open of a pipe waits for a writer, which may never come
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.Refusal = TReadRefusal::System;
        file.Error = errno;
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.Refusal = TReadRefusal::System;
        file.Error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        file.Refusal = TReadRefusal::NotPlain;
    } else if (st.st_size > kMaxReadBytes) {
        file.Refusal = TReadRefusal::TooLarge;
    } else {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file.Fd = fd;
        return file;
    }
    ::close(fd);
    return file;
}

std::string RefusalText(const TReadableFile& file)
{
    switch (file.Refusal) {
    case TReadRefusal::None: return {};
    case TReadRefusal::System: return std::strerror(file.Error);
    case TReadRefusal::NotPlain: return "nije obican fajl";
    case TReadRefusal::TooLarge: return "veci je od " + std::to_string(kMaxReadBytes >> 20) + " MiB";
    }
    return {};
}

void ReadToEnd(TReadableFile& file, std::string& bytes)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.Fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            file.Refusal = TReadRefusal::System;
            file.Error = errno;
            return;
        }
        if (n == 0)
            return;
        bytes.append(buffer, static_cast<size_t>(n));
        // a file that grows while it is read, or a stream, is held to the same bound
        if (static_cast<std::int64_t>(bytes.size()) > kMaxReadBytes) {
            file.Refusal = TReadRefusal::TooLarge;
            return;
        }
    }
}

std::string ReadWholeFile(const std::string& path)
{
    TReadableFile file = OpenReadableFile(path);
    if (file.Fd < 0)
        Fail("Datoteka ne moze da se procita:", path, RefusalText(file));
    std::string bytes;
    ReadToEnd(file, bytes);
    ::close(file.Fd);
    if (file.Refusal != TReadRefusal::None)
        Fail("Datoteka ne moze da se procita:", path, RefusalText(file));
    return bytes;
}

void DeleteFileIfExists(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        Fail("Datoteka ne moze da se obrise:", path, std::strerror(errno));
}

// RunInput: reading the model whole, from a file or standard input, with the system's reason on failure.
#include "RunInput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<std::string> ReadAll(int fd, std::string& why)
{
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return text;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = std::strerror(errno);
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

}   // namespace

std::optional<std::string> ReadModelText(const std::string& path, std::string& why)
{
    if (path == "-")
        return ReadAll(STDIN_FILENO, why);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        why = "not a plain file";
    else
        text = ReadAll(fd, why);
    ::close(fd);
    return text;
}

#include "UFormDijagramModel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool FollowsTransfer(const std::vector<TSimbolRecord>& symbols, size_t i)
{
    return i > 0 && symbols[i - 1].Kind == TSimbolKind::Transfer;
}

[[noreturn]] void Fail(const char* what, const std::filesystem::path& file, int error)
{
    throw TFileError("Fajl \"" + file.string() + "\" " + what + ": " + std::strerror(error));
}

// Gives up a half-written temporary file; the target is untouched.
[[noreturn]] void Abandon(int fd, const std::filesystem::path& temp, const std::filesystem::path& file,
                          int error)
{
    if (fd >= 0)
        ::close(fd);
    ::unlink(temp.c_str());
    Fail("nije moguce upisati", file, error);
}

}  // namespace

std::vector<TPlacement> ArrangeSymbols(std::vector<TSimbolRecord>& symbols, int windowWidth)
{
    const int mainLeft = (windowWidth - kBranchOffset) / 2;
    std::vector<TPlacement> placements;
    placements.reserve(symbols.size());
    int branches = 0;
    for (size_t i = 0; i < symbols.size(); ++i) {
        const int row = static_cast<int>(i) - branches;
        if (FollowsTransfer(symbols, i)) {
            placements.push_back({mainLeft + kBranchOffset, (row - 1) * kRowHeight, true});
            symbols[i].Label = symbols[i - 1].Target;
            ++branches;
        } else {
            placements.push_back({mainLeft, row * kRowHeight, false});
        }
    }
    return placements;
}

std::vector<std::string> TranslateToGpss(const std::vector<TSimbolRecord>& symbols)
{
    std::vector<std::string> lines{"SIMULATE"};
    std::vector<const TSimbolRecord*> pending;
    for (size_t i = 0; i < symbols.size(); ++i) {
        if (FollowsTransfer(symbols, i)) {
            pending.push_back(&symbols[i]);
            continue;
        }
        if (symbols[i].Kind == TSimbolKind::Start) {
            for (const TSimbolRecord* branch : pending)
                lines.push_back(GpssLine(*branch));
            pending.clear();
        }
        lines.push_back(GpssLine(symbols[i]));
    }
    lines.push_back("END");
    return lines;
}

std::string DiagramText(const std::vector<TSimbolRecord>& symbols)
{
    std::string text;
    for (const TSimbolRecord& symbol : symbols) {
        text += SaveLine(symbol);
        text += "\r\n";
    }
    return text;
}

std::string ReadFileBytes(const std::filesystem::path& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        Fail("nije moguce otvoriti", file, errno);
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, got);
    const bool failed = std::ferror(f);
    const int error = errno;
    std::fclose(f);
    if (failed)
        Fail("nije moguce procitati", file, error);
    return bytes;
}

void WriteFileReplacing(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::path dir = file.parent_path();
    std::string pattern = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        Fail("nije moguce napraviti", file, errno);
    const std::filesystem::path temp = pattern;
    // mkstemp makes the file private: keep the permissions of the file replaced, or give the usual ones.
    struct stat old;
    mode_t mode;
    if (::stat(file.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        Abandon(fd, temp, file, errno);
    for (size_t done = 0; done < bytes.size();) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Abandon(fd, temp, file, errno);
        }
        done += static_cast<size_t>(put);
    }
    if (::fsync(fd) != 0)
        Abandon(fd, temp, file, errno);
    if (::close(fd) != 0)
        Abandon(-1, temp, file, errno);
    if (std::rename(temp.c_str(), file.c_str()) != 0)
        Abandon(-1, temp, file, errno);
}

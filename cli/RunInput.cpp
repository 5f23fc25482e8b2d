// RunInput: reading the model whole, from a file or standard input, with the system's reason on failure.
#include "RunInput.h"

#include "uFileWrite.h"

#include <cstring>
#include <unistd.h>

namespace {

/// The reason of a refusal in the runner's words.
std::string Why(const TReadableFile& file)
{
    switch (file.Refusal) {
    case TReadRefusal::None: return {};
    case TReadRefusal::System: return std::strerror(file.Error);
    case TReadRefusal::NotPlain: return "not a plain file";
    case TReadRefusal::TooLarge: return "larger than " + std::to_string(kMaxReadBytes >> 20) + " MiB";
    }
    return {};
}

}   // namespace

std::optional<std::string> ReadModelText(const std::string& path, std::string& why)
{
    TReadableFile file;
    if (path == "-")
        file.Fd = STDIN_FILENO;
    else
        file = OpenReadableFile(path);
    std::string text;
    if (file.Fd >= 0) {
        ReadToEnd(file, text);
        if (file.Fd != STDIN_FILENO)
            ::close(file.Fd);
    }
    if (file.Refusal != TReadRefusal::None) {
        why = Why(file);
        return std::nullopt;
    }
    return text;
}

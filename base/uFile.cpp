// uFile: the line list, the splitting of text into lines and the program directory.
#include "uFile.h"

#include <filesystem>

void TMSLst::Write(std::string_view text)
{
    if (lines_.empty())
        lines_.emplace_back(text);
    else
        lines_.back().append(text);
}

void TMSLst::WriteLn(std::string_view text)
{
    Write(text);
    // Write has left at least one line, so on an empty list this makes two: the finished one and
    // the open one.
    lines_.emplace_back();
}

std::string TMSLst::Text() const
{
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            // A moved-from string has no guaranteed contents, so it is emptied before the next
            // line.
            current.clear();
            open = false;
            // CR LF is one end: without the skip, "a\r\nb" would give an empty line between a and
            // b.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current.push_back(c);
            open = true;
        }
    }
    if (open)
        lines.push_back(std::move(current));
    return lines;
}

std::string ExecutableDir()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current folder stands in; ec takes the system errors of both
    // calls instead of an exception.
    std::string dir = ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

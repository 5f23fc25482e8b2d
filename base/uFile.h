// uFile: the line list that the assembler and the simulator hand to their callers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// A list of text lines whose last line is always open for more text.
class TMSLst {
public:
    /// Appends text to the last line; on an empty list the text becomes the first line.
    void Write(std::string_view text);
    /// Write, then open a new, empty last line.
    void WriteLn(std::string_view text = {});

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int i) const { return lines_[static_cast<size_t>(i)]; }
    const std::vector<std::string>& Lines() const { return lines_; }

    /// Every line followed by CR LF: the bytes of the list as a text file.
    std::string Text() const;

private:
    std::vector<std::string> lines_;
};

/// Splits 8-bit text into lines; CR LF, LF and a lone CR each end one line.
/// A final line without an end is kept; the text after the last line end is not a line when empty.
std::vector<std::string> SplitLines(std::string_view text);

/// The program directory: the folder of the running executable, where its data files are, ending in "/".
std::string ExecutableDir();

// The assembler's source reader: line reading, character scanning and the first-error report.
#include "UAsmScanner.h"

#include <algorithm>

namespace {
constexpr size_t kMaxReadLength = 255;    // longer source lines are cut here
constexpr size_t kMaxLineLength = 252;    // a longer line (after tab expansion) is refused
constexpr std::string_view kPadding = "   ";
}  // namespace

std::string Field4(int n)
{
    std::string digits = std::to_string(n);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), ' ');
    return digits;
}

TScanner::TScanner(std::string_view source, TMSLst& listing) : source_(source), listing_(listing) {}

void TScanner::ReadSourceLine()
{
    if (Stop)
        return;
    Pos = 0;
    line_.clear();
    ++lineCounter_;
    listing_.Write(Field4(lineCounter_) + "|");
    if (offset_ >= source_.size()) {
        Fail(1);
        return;
    }
    // A line ends at CR LF, LF or a lone CR; what lies beyond the first 255 characters is skipped.
    size_t end = source_.find_first_of("\r\n", offset_);
    if (end == std::string_view::npos)
        end = source_.size();
    std::string_view raw = source_.substr(offset_, std::min(end - offset_, kMaxReadLength));
    offset_ = end;
    if (offset_ < source_.size()) {
        if (source_[offset_] == '\r' && offset_ + 1 < source_.size() && source_[offset_ + 1] == '\n')
            ++offset_;
        ++offset_;
    }
    for (char c : raw) {
        if (c == '\t')
            line_.append(5, ' ');
        else
            line_.push_back(c);
    }
    if (line_.size() > kMaxReadLength)
        line_.resize(kMaxReadLength);
    if (line_.size() > kMaxLineLength) {
        Fail(2);
        return;
    }
    line_.append(kPadding);
}

void TScanner::NextChar()
{
    if (Stop)
        return;
    ++Pos;
    if (Pos >= PaddedLength()) {
        Fail(8);
        Ch = '*';
        return;
    }
    char c = line_[static_cast<size_t>(Pos - 1)];
    Ch = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool TScanner::Fail(int n)
{
    if (ErrorReported)
        return false;
    Result = true;
    ErrorNumber = n;
    ErrorReported = true;
    Stop = true;
    size_t shown = std::min(static_cast<size_t>(std::max(Pos, 0)), line_.size());
    listing_.WriteLn("***  " + line_.substr(0, shown));
    listing_.WriteLn(std::string(static_cast<size_t>(Pos + 8), ' ') + "^ Error " + Field4(n));
    return false;
}

void TScanner::EchoLine(std::string_view lead)
{
    listing_.Write(lead);
    listing_.WriteLn(line_);
}

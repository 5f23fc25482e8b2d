// MainWorkspaceText: the model text's encoding, the listing's caret and the places it points at.
#include "MainWorkspaceText.h"

#include <algorithm>
#include <cctype>

namespace {

// Ties the assembler's listing and the model's bytes to positions in the editor. CaretAt and
// LineNumberOf recognise two kinds of listing line, and ListingErrorLine pairs them to find the
// reported error, from which ListingErrorPlace and ListingAsShown both start. UnitsOf turns byte
// counts into editor positions under the encoding that EncodingOf picks with the help of IsUtf8.
// BlockSourceLines reads block numbers from the numbered lines, and ResultTableText separately
// writes a result table as text. No state is kept between calls.
constexpr int kTabWidth = 5;                       // the assembler reads a tab as five blanks
constexpr std::string_view kCaret = "^ Error ";

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

/// A caret line: blanks, then "^ Error " and the error's number. The caret's index, or none.
std::optional<size_t> CaretAt(const std::string& line)
{
    const size_t caret = line.find_first_not_of(' ');
    if (caret == std::string::npos || line.compare(caret, kCaret.size(), kCaret) != 0)
        return std::nullopt;
    const std::string_view number = std::string_view(line).substr(caret + kCaret.size());
    const size_t digit = number.find_first_not_of(' ');
    // From its first digit the number must run to the end of the line in at most four digits; a
    // trailing blank or other text means this is no caret line.
    if (digit == std::string_view::npos || number.size() - digit > 4 ||
        !std::all_of(number.begin() + static_cast<std::ptrdiff_t>(digit), number.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return caret;
}

/// The number before the "|" of a listing line; none for other lines.
std::optional<int> LineNumberOf(const std::string& line, size_t& bar)
{
    bar = line.find('|');
    if (bar == std::string::npos || bar == 0 || bar > 12)
        return std::nullopt;
    int number = 0;
    bool digits = false;
    for (size_t i = 0; i < bar; ++i) {
        const char c = line[i];
        // Blanks may lead the number but not split it: "  12|" gives 12, "1 2|" gives none.
        if (c == ' ' && !digits)
            continue;
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        digits = true;
        number = number * 10 + (c - '0');
    }
    if (!digits)
        return std::nullopt;
    return number;
}

}   // namespace

bool IsUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int more;
        std::uint32_t code;
        // The lead byte ranges leave out C0 and C1, which could only begin overlong forms, and F5
        // upwards, which would pass U+10FFFF. A continuation byte in lead position falls to the
        // last branch.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1, code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2, code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3, code = b & 0x07;
        } else {
            return false;
        }
        // The bytes left include the lead byte, so a two-byte sequence needs 2 of them. This keeps
        // p[i] below inside the text.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if (!IsContinuation(p[i]))
                return false;
            code = code << 6 | (p[i] & 0x3F);
        }
        // Some bad sequences have well-formed bytes and show only in the decoded value: E0 80 80
        // gives 0 in three bytes, ED A0 80 gives the surrogate D800.
        if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

TTextEncoding EncodingOf(const TLines& lines)
{
    bool beyondAscii = false;
    for (const std::string& line : lines) {
        if (std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            continue;
        // A single line that is not valid UTF-8 decides for the whole model, whatever the lines
        // before it held.
        if (!IsUtf8(line))
            return TTextEncoding::Windows1250;
        beyondAscii = true;
    }
    return beyondAscii ? TTextEncoding::Utf8 : TTextEncoding::Windows1250;
}

int UnitsOf(std::string_view line, size_t bytes, TTextEncoding encoding)
{
    bytes = std::min(bytes, line.size());
    if (encoding == TTextEncoding::Windows1250)
        return static_cast<int>(bytes);
    int units = 0;
    // Counting the bytes that begin a character skips the rest of each sequence: C4 8D is two
    // bytes but one unit.
    for (size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (!IsContinuation(b))
            units += b >= 0xF0 ? 2 : 1;   // beyond the basic plane: a surrogate pair
    }
    return units;
}

std::optional<int> ListingErrorLine(const TLines& listing)
{
    // The search starts at 1 because the line that names the error stands directly above its
    // caret.
    for (size_t i = 1; i < listing.size(); ++i) {
        size_t bar = 0;
        if (CaretAt(listing[i]) && LineNumberOf(listing[i - 1], bar) &&
            listing[i - 1].compare(bar + 1, 3, "***") == 0)
            return static_cast<int>(i - 1);
    }
    return std::nullopt;
}

std::optional<TSourcePlace> ListingErrorPlace(const TLines& listing, const TLines& source, TTextEncoding encoding)
{
    const std::optional<int> at = ListingErrorLine(listing);
    if (!at)
        return std::nullopt;
    size_t bar = 0;
    // ListingErrorLine has matched both of these lines already, so neither optional can be empty
    // here.
    const int line = *LineNumberOf(listing[static_cast<size_t>(*at)], bar);
    // The caret stands at the scan position plus 8; the scan stood on character p of the line with
    // its tabs expanded, just after the character under the caret.
    const int scan = static_cast<int>(*CaretAt(listing[static_cast<size_t>(*at) + 1])) - 8;
    // A caret at index 19 gives scan 11 and 10 expanded columns. In a line of one tab and then
    // letters, the tab takes 5 and five letters the rest, so the loop below stops at byte 6.
    const int expanded = std::max(scan - 1, 0);
    TSourcePlace place{line, 0};
    // A line number outside the source still yields a place, with column 0.
    if (line < 1 || static_cast<size_t>(line) > source.size())
        return place;
    const std::string& text = source[static_cast<size_t>(line) - 1];
    size_t i = 0;
    for (int column = 0; i < text.size(); ++i) {
        const int width = text[i] == '\t' ? kTabWidth : 1;
        // A tab that would reach past the target ends the walk before it, as a place cannot lie
        // inside a tab.
        if (column + width > expanded)
            break;
        column += width;
    }
    place.Column = UnitsOf(text, i, encoding);
    return place;
}

TLines ListingAsShown(const TLines& listing, TTextEncoding encoding)
{
    TLines shown = listing;
    const std::optional<int> at = ListingErrorLine(listing);
    if (!at || encoding != TTextEncoding::Utf8)
        return shown;
    const std::string& above = listing[static_cast<size_t>(*at)];
    std::string& caretLine = shown[static_cast<size_t>(*at) + 1];
    const size_t caret = *CaretAt(caretLine);
    const auto units = static_cast<size_t>(UnitsOf(above, caret, encoding));
    // Two two-byte letters left of a caret at 20 move it to 18. UnitsOf stops at the end of the
    // line above, so without the size check a caret beyond that end would be pulled back too.
    if (units != caret && above.size() >= caret)
        caretLine = std::string(units, ' ') + caretLine.substr(caret);
    return shown;
}

std::map<int, int> BlockSourceLines(const TLines& listing)
{
    std::map<int, int> lines;
    for (const std::string& text : listing) {
        size_t bar = 0;
        const std::optional<int> line = LineNumberOf(text, bar);
        if (!line || text.size() < bar + 5)
            continue;
        // a block's echo: its number right-aligned in the four columns after the bar
        const std::string field = text.substr(bar + 1, 4);
        const size_t digit = field.find_first_not_of(' ');
        // A blank field or the "***" of an error line is no block number and is passed over.
        if (digit == std::string::npos ||
            !std::all_of(field.begin() + static_cast<std::ptrdiff_t>(digit), field.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        // If a block number turns up twice, the later line replaces the earlier.
        lines[std::stoi(field.substr(digit))] = *line;
    }
    return lines;
}

std::string ResultTableText(const TResultTable& table, char separator)
{
    std::string text;
    for (int row = 0; row < table.Rows && row < static_cast<int>(table.Cells.size()); ++row) {
        const std::vector<std::string>& cells = table.Cells[static_cast<size_t>(row)];
        for (int col = 0; col < table.Cols; ++col) {
            if (col > 0)
                text += separator;
            // A row shorter than Cols is filled up with empty cells, so that the rows keep the
            // same number of columns.
            const std::string cell = col < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(col)] : "";
            // With a tab as separator cells go out as they are. Otherwise a quote inside a quoted
            // cell is doubled: 5" becomes "5""".
            if (separator != '\t' && cell.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string::npos) {
                text += '"';
                for (char c : cell)
                    text += c == '"' ? std::string("\"\"") : std::string(1, c);
                text += '"';
            } else {
                text += cell;
            }
        }
        text += "\r\n";
    }
    return text;
}

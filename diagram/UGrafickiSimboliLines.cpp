// UGrafickiSimboli, window-free part: a symbol's GPSS line and its diagram-file line.
#include "UGrafickiSimboliLines.h"

#include <array>

namespace {

// The code turns a symbol's record into its GPSS line or its diagram-file line, and a diagram-file
// line back into a record. One table of names serves both directions, so a kind is written and
// recognised by the same text. Reading takes fields off the front of the line in the order in
// which SaveLine writes them.
struct TKindInfo {
    std::string_view Name;
    std::string_view Operation;   // with its trailing space
};

// Indexed by TSimbolKind.
constexpr std::array<TKindInfo, 5> kKinds = {{
    {"generate", "GENERATE "},
    {"advance", "ADVANCE "},
    {"transfer", "TRANSFER "},
    {"terminate", "TERMINATE "},
    {"start", "START "},
}};

// Unchecked index: the table must keep the order and length of TSimbolKind.
const TKindInfo& Info(TSimbolKind kind) { return kKinds[static_cast<size_t>(kind)]; }

}  // namespace

std::string_view KindName(TSimbolKind kind) { return Info(kind).Name; }

std::optional<TSimbolKind> KindFromName(std::string_view name)
{
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].Name == name)
            return static_cast<TSimbolKind>(i);
    return std::nullopt;
}

std::string FilledLabel(std::string_view label)
{
    std::string filled(label);
    // "KRAJ" gets three spaces. Without the test, resize would cut a longer label to 7.
    if (filled.size() < 7)
        filled.resize(7, ' ');
    return filled;
}

std::string GpssLine(const TSimbolRecord& symbol)
{
    std::string line = FilledLabel(symbol.Label);
    line += Info(symbol.Kind).Operation;
    line += symbol.Operand;
    if (symbol.Kind == TSimbolKind::Transfer) {
        // The comma is written even when both operands are empty, giving "TRANSFER ,".
        line += ',';
        line += symbol.Target;
    }
    return line;
}

std::string SaveLine(const TSimbolRecord& symbol)
{
    std::string line;
    // Empty fields get their "~" too, so later fields keep their position.
    auto field = [&line](std::string_view text) {
        line += text;
        line += '~';
    };
    field(KindName(symbol.Kind));
    field(symbol.Label);
    field(symbol.Operand);
    if (symbol.Kind == TSimbolKind::Transfer)
        field(symbol.Target);
    return line;
}

std::string NextField(std::string& line)
{
    size_t end = line.find('~');
    if (end == std::string::npos)
        return {};
    std::string field = line.substr(0, end);
    line.erase(0, end + 1);
    return field;
}

// Works on its own copy, since NextField eats the line. Missing fields come out empty, and text
// left after the last expected field is ignored.
std::optional<TSimbolRecord> RecordFromLine(std::string line)
{
    std::optional<TSimbolKind> kind = KindFromName(NextField(line));
    if (!kind)
        return std::nullopt;
    TSimbolRecord symbol;
    symbol.Kind = *kind;
    symbol.Label = NextField(line);
    symbol.Operand = NextField(line);
    if (symbol.Kind == TSimbolKind::Transfer)
        symbol.Target = NextField(line);
    return symbol;
}

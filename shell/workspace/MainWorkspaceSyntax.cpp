// MainWorkspaceSyntax: a GPSS source line split into the parts the editor colours.
#include "MainWorkspaceSyntax.h"

#include "UAsm.h"

#include <cctype>
#include <string>

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

/// Where the field that begins at `from` ends, and where the next one begins.
int FieldEnd(std::string_view line, int from)
{
    while (from < static_cast<int>(line.size()) && line[static_cast<size_t>(from)] != ' ' &&
           line[static_cast<size_t>(from)] != '\t')
        ++from;
    return from;
}
int NextField(std::string_view line, int from)
{
    while (from < static_cast<int>(line.size()) &&
           (line[static_cast<size_t>(from)] == ' ' || line[static_cast<size_t>(from)] == '\t'))
        ++from;
    return from;
}

/// The operand field [from, to): SNAs as the assembler reads them, numbers; names stay plain.
void OperandSpans(std::string_view line, int from, int to, std::vector<TGpssSpan>& spans)
{
    int i = from;
    auto at = [&](int k) { return k < to ? line[static_cast<size_t>(k)] : ' '; };
    while (i < to) {
        const char c = at(i);
        if (IsDigit(c) || (c == '.' && IsDigit(at(i + 1)))) {
            int j = i;
            while (j < to && (IsDigit(at(j)) || at(j) == '.'))
                ++j;
            spans.push_back({i, j - i, TGpssClass::Number});
            i = j;
        } else if (IsLetter(c)) {
            int letters = 0;
            while (IsLetter(at(i + letters)))
                ++letters;
            const char after = at(i + letters);
            const bool argument = after == '$' || after == '*' || (after >= '1' && after <= '9');
            int length = letters;
            // a "1" after C or M is part of the name: C1, M1
            if (letters == 1 && after == '1' && (std::toupper(static_cast<unsigned char>(c)) == 'C' ||
                                                 std::toupper(static_cast<unsigned char>(c)) == 'M'))
                length = 2;
            if (letters <= 2 && argument && SnaCodeOf(line.substr(static_cast<size_t>(i), static_cast<size_t>(length))) != 0) {
                spans.push_back({i, length, TGpssClass::Sna});
                i += length;
                continue;
            }
            // a plain name runs on over letters and digits
            int j = i;
            while (j < to && (IsLetter(at(j)) || IsDigit(at(j)) || static_cast<unsigned char>(at(j)) >= 0x80))
                ++j;
            i = j;
        } else {
            ++i;
        }
    }
}

}   // namespace

int StatementTypeOf(std::string_view word)
{
    const std::string upper = Upper(word);
    for (int type = 1; type <= kStatementTypeCount; ++type)
        if (upper == kStatementInfo[static_cast<size_t>(type)].Name)
            return type;
    return 0;
}

int SnaCodeOf(std::string_view name)
{
    if (name.empty() || name.size() > 2)
        return 0;
    std::string padded = Upper(name);
    padded.resize(2, ' ');
    for (int code = 1; code <= kSnaCount; ++code)
        if (padded == kSnaInfo[static_cast<size_t>(code)].Name)
            return code;
    return 0;
}

std::vector<TGpssSpan> GpssSpans(std::string_view line)
{
    std::vector<TGpssSpan> spans;
    const int size = static_cast<int>(line.size());
    if (size == 0)
        return spans;
    if (line[0] == '*') {
        spans.push_back({0, size, TGpssClass::Comment});
        return spans;
    }
    int start = NextField(line, 0);
    if (start >= size)
        return spans;
    int end = FieldEnd(line, start);
    int type = StatementTypeOf(line.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    if (type == 0) {
        const int next = NextField(line, end);
        // one field alone is a FUNCTION's points, not a label
        if (next >= size) {
            OperandSpans(line, start, end, spans);
            return spans;
        }
        spans.push_back({start, end - start, TGpssClass::Label});
        start = next;
        end = FieldEnd(line, start);
        type = StatementTypeOf(line.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    }
    if (type != 0)
        spans.push_back({start, end - start, TGpssClass::Operation});
    start = NextField(line, end);
    // GATE, LOGIC and TEST have a condition word before their operands
    if ((type == stGate || type == stLogic || type == stTest) && start < size)
        start = NextField(line, FieldEnd(line, start));
    // END, RESET and SIMULATE take no operands: what follows them is a remark
    if (type != stEnd && type != stReset && type != stSimulate && start < size) {
        end = FieldEnd(line, start);
        OperandSpans(line, start, end, spans);
        start = NextField(line, end);
    }
    if (start < size)
        spans.push_back({start, size - start, TGpssClass::Comment});
    return spans;
}

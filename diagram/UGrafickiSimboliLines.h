// UGrafickiSimboli, window-free part: what a diagram symbol holds as text, its line of GPSS text and
// its line of the diagram file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The five block kinds a diagram is stacked from.
enum class TSimbolKind { Generate, Advance, Transfer, Terminate, Start };

/// The texts of one symbol: its label, the operand box and, for TRANSFER only, the target box.
struct TSimbolRecord {
    TSimbolKind Kind = TSimbolKind::Generate;
    std::string Label;
    std::string Operand;
    std::string Target;

    bool operator==(const TSimbolRecord&) const = default;
};

/// "generate", "advance", "transfer", "terminate" or "start": the first field of a diagram line.
std::string_view KindName(TSimbolKind kind);
/// The kind whose name is exactly name (lower case); none for any other text.
std::optional<TSimbolKind> KindFromName(std::string_view name);

/// A label of at most 6 characters filled with spaces to 7; a longer one unchanged.
std::string FilledLabel(std::string_view label);
/// Label, operation name and operand(s): the symbol's line of GPSS text.
std::string GpssLine(const TSimbolRecord& symbol);
/// The symbol's line of the diagram file: kind, label, operand (and target), each followed by "~".
std::string SaveLine(const TSimbolRecord& symbol);

/// Removes the text before the first "~" and that "~" from line and returns the text;
/// without a "~" in line, returns an empty field and leaves line unchanged.
std::string NextField(std::string& line);
/// The symbol a diagram line describes; none when its first field names no kind (an empty line too).
std::optional<TSimbolRecord> RecordFromLine(std::string line);

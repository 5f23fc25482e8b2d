// MainWorkspaceText: the model's text as the window shows it: the encoding its bytes are read in, the
// listing's caret under the fault, and the places in the source that the listing and a run point at.
#pragma once

#include "USimulator.h"
#include "uFile.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using TLines = std::vector<std::string>;

/// How a model's bytes stand for characters in the window.
enum class TTextEncoding {
    Windows1250,   ///< one byte a character: the 8-bit code page of Serbian Latin text
    Utf8,
};

/// Valid UTF-8: no stray or overlong sequence, no surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view bytes);
/// The encoding a model's bytes are shown and saved in: UTF-8 when they are valid UTF-8 and hold
/// more than ASCII, else Windows-1250.
TTextEncoding EncodingOf(const TLines& lines);

/// The editor counts positions in UTF-16 units: the units that the first `bytes` bytes of `line` make.
int UnitsOf(std::string_view line, size_t bytes, TTextEncoding encoding);

/// A place in the source: a 1-based line and a 0-based column in the editor's units.
struct TSourcePlace {
    int Line = 0;
    int Column = 0;
    bool operator==(const TSourcePlace&) const = default;
};

/// The listing line (0-based) that reports the assembler's error, the caret line after it; none
/// when the listing reports none.
std::optional<int> ListingErrorLine(const TLines& listing);
/// Where the listing's error points in the source: the line it names, and the column just after
/// the character under the caret, where the scan stood (tabs counted as the assembler expands them).
std::optional<TSourcePlace> ListingErrorPlace(const TLines& listing, const TLines& source, TTextEncoding encoding);
/// The listing as the window shows it: a caret below a line with multi-byte letters is moved to
/// stand under the same character. The bytes of the listing itself stay as the assembler wrote them.
TLines ListingAsShown(const TLines& listing, TTextEncoding encoding);

/// The source line of every block, as the listing's statement echo shows them.
std::map<int, int> BlockSourceLines(const TLines& listing);

/// A result table as text a spreadsheet reads: one line a row, CR LF ended, the cells separated by
/// `separator`; with a comma, a cell holding a comma, a quote or a line end is quoted.
std::string ResultTableText(const TResultTable& table, char separator);

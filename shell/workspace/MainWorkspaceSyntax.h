// MainWorkspaceSyntax: the parts of a GPSS source line, for the editor's colours. The words come from
// the assembler's own tables of statements and SNAs, so that the editor and the assembler agree.
#pragma once

#include <string_view>
#include <vector>

enum class TGpssClass { Label, Operation, Sna, Number, Comment };

/// A run of characters of one class; characters in no run are names, operators and blanks.
struct TGpssSpan {
    int Start = 0;
    int Length = 0;
    TGpssClass Class = TGpssClass::Comment;
    bool operator==(const TGpssSpan&) const = default;
};

/// The classes of one source line. Every character counts one position; a character beyond ASCII
/// stands for a letter of a name or a comment.
std::vector<TGpssSpan> GpssSpans(std::string_view line);

/// The statement type of an operation word in any letter case; 0 when it is none.
int StatementTypeOf(std::string_view word);
/// The SNA code of a one- or two-letter SNA name in any letter case; 0 when it is none.
int SnaCodeOf(std::string_view name);

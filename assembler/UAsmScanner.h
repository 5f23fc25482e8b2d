// UAsmScanner: the source reader of the assembler: lines, the scan position, the listing lines that
// belong to them, and the first error with its caret.
#pragma once

#include "uFile.h"

#include <string>
#include <string_view>

/// Hands out a GPSS source one line and one upper-case character at a time, lists every line it reads
/// and records the first error of an assembly.
class TScanner {
public:
    TScanner(std::string_view source, TMSLst& listing);

    /// Reads the next line (cut, tabs expanded, padded with three blanks) and opens its listing line.
    void ReadSourceLine();
    /// Moves the scan one character on; running onto the last padding blank is error 8.
    void NextChar();
    /// Records error n once, lists the line up to the scan and the caret, and stops the assembly.
    /// Returns false, so that a failing routine can end with `return Fail(n);`.
    bool Fail(int n);
    /// Ends the assembly after END: nothing more is read.
    void Finish() { Stop = true; }

    /// Completes the open listing line with `lead` and the padded line, and ends it.
    void EchoLine(std::string_view lead);
    /// Ends the open listing line with nothing more on it.
    void EndListingLine() { listing_.WriteLn(); }

    const std::string& Line() const { return line_; }
    int PaddedLength() const { return static_cast<int>(line_.size()); }
    int LineNumber() const { return lineCounter_; }   ///< 1-based, of the line last read

    char Ch = ' ';             ///< the character at Pos, upper case
    int Pos = 0;               ///< 1-based scan position; 0 before the first character
    int ErrorNumber = 0;       ///< the first error; 0 when none was reported
    bool ErrorReported = false;
    bool Stop = false;         ///< set by the first error and by END
    bool Result = false;       ///< true when the model has errors

private:
    std::string_view source_;
    size_t offset_ = 0;        ///< where the next source line begins
    std::string line_;
    int lineCounter_ = 0;
    TMSLst& listing_;
};

/// A number right-aligned in a field of 4 characters; a longer number is written in full.
std::string Field4(int n);

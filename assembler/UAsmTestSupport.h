// Helpers for the assembler's tests: assemble text in memory and pick the listing apart.
#pragma once

#include "UAsm.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

/// The outcome of one in-memory assembly.
struct TAssembly {
    bool Errors = false;
    std::vector<std::string> Lines;   ///< the listing lines, the empty last line included
    std::string Text;                 ///< the listing as file bytes (CR LF)
    int Error = 0;                    ///< the number on the caret line; 0 when there is none
    int CaretPos = -1;                ///< the scan position that the caret stands for
};

/// Message n of the fake message file used by the tests.
inline std::optional<std::string> TestMessage(int n) { return "message " + std::to_string(n); }

inline TAssembly Assemble(std::string_view source)
{
    std::unique_ptr<TMSLst> listing;
    TAssembly a;
    a.Errors = AssembleSource(source, TestMessage, listing);
    a.Lines = listing->Lines();
    a.Text = listing->Text();
    for (const std::string& line : a.Lines) {
        size_t caret = line.find("^ Error ");
        if (caret != std::string::npos && line.find_first_not_of(' ') == caret) {
            a.Error = std::stoi(line.substr(caret + 8));
            a.CaretPos = static_cast<int>(caret) - 8;
        }
    }
    return a;
}

/// Source lines joined with CR LF, each ended.
inline std::string Source(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

/// Listing lines joined as the listing file holds them.
inline std::string Listing(std::initializer_list<std::string_view> lines) { return Source(lines); }

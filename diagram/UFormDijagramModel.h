// UFormDijagram, window-free part: where the symbols of a diagram stand, the diagram's GPSS text
// and the bytes of its file.
#pragma once

#include "UGrafickiSimboliLines.h"

#include <string>
#include <vector>

/// Row height of the diagram and the distance of the branch column from the main column, in pixels.
inline constexpr int kRowHeight = 90;
inline constexpr int kBranchOffset = 140;

/// The most symbols a diagram holds: a file that would take it further is not opened, since every
/// symbol is a small window of its own and tens of thousands would stall the program.
inline constexpr int kMaxSymbols = 5000;

/// Where one symbol of the diagram stands on the drawing area.
struct TPlacement {
    int Left = 0;
    int Top = 0;
    bool Branch = false;   ///< beside the TRANSFER before it, showing its branch picture

    bool operator==(const TPlacement&) const = default;
};

/// Places every symbol for a window windowWidth pixels wide: the main column in the middle, one row
/// per symbol, a symbol after a TRANSFER on that TRANSFER's row to the right. A branch symbol takes
/// the TRANSFER's target as its label.
std::vector<TPlacement> ArrangeSymbols(std::vector<TSimbolRecord>& symbols, int windowWidth);

/// The diagram as GPSS text: SIMULATE, the main column's blocks with the branch symbols written just
/// before the next START, END. Branch symbols that no START follows are left out.
std::vector<std::string> TranslateToGpss(const std::vector<TSimbolRecord>& symbols);

/// The diagram file's bytes: one SaveLine per symbol, each ended by CR LF.
std::string DiagramText(const std::vector<TSimbolRecord>& symbols);

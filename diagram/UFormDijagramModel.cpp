// UFormDijagram, window-free part: the arrangement, the translation and the diagram file.
#include "UFormDijagramModel.h"

namespace {

// Arrangement and translation share one rule: a symbol is a branch when the one directly before it
// is a TRANSFER, whether or not that TRANSFER is a branch itself. ArrangeSymbols writes the branch
// labels that TranslateToGpss prints, so it runs first. DiagramText writes every record in list
// order, branch or not.
bool FollowsTransfer(const std::vector<TSimbolRecord>& symbols, size_t i)
{
    return i > 0 && symbols[i - 1].Kind == TSimbolKind::Transfer;
}

}  // namespace

std::vector<TPlacement> ArrangeSymbols(std::vector<TSimbolRecord>& symbols, int windowWidth)
{
    const int mainLeft = (windowWidth - kBranchOffset) / 2;
    std::vector<TPlacement> placements;
    placements.reserve(symbols.size());
    int branches = 0;
    for (size_t i = 0; i < symbols.size(); ++i) {
        // Branches use up no row: with a TRANSFER at index 1, index 2 has row 2 and top (2 - 1) *
        // 90 = 90, and index 3 has row 3 - 1 = 2 and top 180.
        const int row = static_cast<int>(i) - branches;
        if (FollowsTransfer(symbols, i)) {
            placements.push_back({mainLeft + kBranchOffset, (row - 1) * kRowHeight, true});
            symbols[i].Label = symbols[i - 1].Target;
            ++branches;
        } else {
            placements.push_back({mainLeft, row * kRowHeight, false});
        }
    }
    return placements;
}

std::vector<std::string> TranslateToGpss(const std::vector<TSimbolRecord>& symbols)
{
    std::vector<std::string> lines{"SIMULATE"};
    std::vector<const TSimbolRecord*> pending;
    for (size_t i = 0; i < symbols.size(); ++i) {
        // Tested before the START check, so a START right after a TRANSFER is held back and
        // flushes nothing.
        if (FollowsTransfer(symbols, i)) {
            pending.push_back(&symbols[i]);
            continue;
        }
        if (symbols[i].Kind == TSimbolKind::Start) {
            for (const TSimbolRecord* branch : pending)
                lines.push_back(GpssLine(*branch));
            pending.clear();
        }
        lines.push_back(GpssLine(symbols[i]));
    }
    lines.push_back("END");
    return lines;
}

std::string DiagramText(const std::vector<TSimbolRecord>& symbols)
{
    std::string text;
    for (const TSimbolRecord& symbol : symbols) {
        text += SaveLine(symbol);
        text += "\r\n";
    }
    return text;
}

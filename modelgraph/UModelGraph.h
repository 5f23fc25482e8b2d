// UModelGraph: the assembled model as a graph of its blocks and exits, what a run left in them, the
// warnings that the graph shows, and the drawing of it that the command line writes as SVG and the
// window shows. No window code: the drawing is a list of outlines and texts that either draws.
#pragma once

#include "UAsm.h"

#include <string>
#include <vector>

struct TRunState;

/// How a transaction can leave a block.
enum class TExitKind {
    Next,        ///< on to the block below
    TransferA,   ///< TRANSFER's A exit: unconditional, the rest of a fraction, or BOTH's first choice
    TransferB,   ///< TRANSFER's B exit: the fraction, or BOTH's second choice
    Alternate,   ///< GATE's or TEST's exit when the condition does not hold
    Unlinked,    ///< UNLINK's B: where the transactions taken off the chain go
    UnlinkOn,    ///< UNLINK's D, where written: where the unlinking transaction goes on to
};
const char* ExitKindName(TExitKind kind);   ///< "next", "transfer-a", … as tests and the SVG name them

/// What a block does with an entity.
enum class TUseRole { Take, Give, Read, Change };

/// An entity that a block names: facility, storage, queue, user chain, logic switch, table, savevalue.
struct TEntityUse {
    int Class = 0;          ///< a TSymbolClass
    int Number = 0;         ///< 0: not known before the run (a parameter or an SNA gives it)
    std::string Name;       ///< as the model writes it: a name, a number, "*3"
    TUseRole Role = TUseRole::Read;
    int Condition = 0;      ///< GATE only: its condition code 1..8
};

struct TGraphNode {
    int Block = 0;
    int Type = 0;           ///< statement type code
    int Line = 0;           ///< source line
    std::string Label;
    std::string Operands;   ///< as written
    std::vector<TEntityUse> Uses;
};

struct TGraphEdge {
    int From = 0;
    int To = 0;
    TExitKind Kind = TExitKind::Next;
    std::string Text;       ///< written on the edge: a fraction, BOTH, the chain
};

/// A START of the model, for the warnings.
struct TGraphStart {
    int Line = 0;
    int Count = 0;
};

struct TModelGraph {
    std::vector<TGraphNode> Nodes;   ///< node k - 1 is block k
    std::vector<TGraphEdge> Edges;   ///< in block order, each block's exits in operand order
    std::vector<TGraphStart> Starts;
    bool HasClear = false;
    bool UnknownExit = false;        ///< some exit names its block by a parameter or an SNA
    const TGraphNode* Node(int block) const
    {
        return block >= 1 && block <= static_cast<int>(Nodes.size()) ? &Nodes[static_cast<size_t>(block - 1)] : nullptr;
    }
};

/// The graph of a model that assembled without errors. A block that a later batch redefines is drawn
/// as the last batch has it.
TModelGraph BuildModelGraph(const TAssembledModel& model);

/// A symbol class's one-letter mark: F facility, S storage, Q queue, C chain, L logic switch, T table,
/// X savevalue.
char ClassMark(int symbolClass);

// ---- what a run left in the blocks

struct TBlockFigures {
    long long Current = 0;   ///< transactions in the block at the end
    long long Total = 0;     ///< entries
    long long Waiting = 0;   ///< transactions that this block refused and that wait to enter it
};

/// The block counts of the last batch's report, and who waits where.
std::vector<TBlockFigures> CollectBlockFigures(const TRunState& run, int blockCount);

// ---- warnings

struct TModelWarning {
    int Block = 0;          ///< 0: the warning is about a control statement (Line says which)
    int Line = 0;
    std::string Text;       ///< names the block and says why, in the window's language
};

/// The warnings that the graph shows, in block order (control statements last).
std::vector<TModelWarning> ModelWarnings(const TModelGraph& graph, const TAssembledModel& model);

// ---- the drawing

struct TDrawPoint {
    double X = 0;
    double Y = 0;
};

/// One step of an outline: M move, L line, C cubic curve through P[0], P[1] to P[2], Z close.
struct TPathStep {
    char Op = 'M';
    TDrawPoint P[3];
};

/// An outline or a text, in points, y downwards.
struct TDrawShape {
    std::vector<TPathStep> Path;   ///< empty for a text
    std::string Stroke = "none";   ///< colour "#rrggbb" or "none"
    std::string Fill = "none";
    double StrokeWidth = 1;
    bool Dashed = false;
    std::string Text;
    TDrawPoint At;                 ///< a text's base point
    double Size = 10;
    int Anchor = 0;                ///< -1 starts at At, 0 centred, 1 ends there
    bool Bold = false;
};

/// Shapes that belong together: a block with its texts and marks, an edge with its arrow and text.
struct TDrawGroup {
    std::string Class;             ///< "block", "edge", "legend"
    int Block = 0;                 ///< block: its number; edge: its source
    int Line = 0;                  ///< block: its source line
    int To = 0;                    ///< edge: its target
    std::string Kind;              ///< block: the operation word; edge: the exit kind's name
    std::vector<TDrawShape> Shapes;
};

/// Where a block's symbol lies, for a click on it.
struct TDrawnBlock {
    int Block = 0;
    int Line = 0;
    double X = 0, Y = 0, W = 0, H = 0;
};

struct TDrawing {
    double Width = 0;
    double Height = 0;
    std::vector<TDrawGroup> Groups;
    std::vector<TDrawnBlock> Blocks;
    std::string Error;             ///< the layout failed: why (the drawing is empty)

    /// The block whose symbol holds the point, 0 for none.
    int BlockAt(double x, double y) const;
};

/// Lays the graph out (top to bottom, branches beside) and draws it; with figures (one per block) the
/// counts and the waiting transactions, with warnings their marks.
TDrawing DrawModelGraph(const TModelGraph& graph, const std::vector<TBlockFigures>* figures = nullptr,
                        const std::vector<TModelWarning>* warnings = nullptr);

/// The drawing as a standalone SVG document.
std::string DrawingSvg(const TDrawing& drawing);

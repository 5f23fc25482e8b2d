// Tests of the model's graph: its nodes, exits, and the transactions a run left waiting in its blocks.
#include "UModelGraph.h"
#include "UModelGraphTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>

namespace {

// Every block type, and every kind of exit: TRANSFER's A and B (fraction, BOTH, unconditional), GATE's
// and TEST's alternate, UNLINK's B and D.
const char* const kEveryBlock =
    "CAP      STORAGE 2\n"
    "TAB      TABLE M1,10,10,5\n"
    "         INITIAL X$SUM,0\n"
    "         SIMULATE\n"
    "         GENERATE 10,3\n"                 // 1   line 5
    "         MARK\n"                          // 2
    "         ASSIGN 1,5\n"                    // 3
    "         QUEUE WAIT\n"                    // 4
    "         SEIZE MACH\n"                    // 5
    "         DEPART WAIT\n"                   // 6   line 10
    "         ADVANCE 5\n"                     // 7
    "         RELEASE MACH\n"                  // 8
    "         TRANSFER .300,,SIDE\n"           // 9
    "* the other half\n"
    "         GATE LS SWI,AWAY\n"               // 10  line 15
    "         ENTER CAP\n"                     // 11
    "         LEAVE CAP\n"                     // 12
    "         TEST G P1,3,AWAY\n"              // 13
    "         TRANSFER BOTH,UPP,AWAY\n"         // 14
    "UPP      LINK CHN,FIFO\n"                  // 15  line 20
    "SIDE     LOGIC S SWI\n"                    // 16
    "         SAVEVALUE SUM+,1\n"              // 17
    "         TABULATE TAB\n"                  // 18
    "         UNLINK CHN,AWAY,ALL,FIN\n"        // 19
    "         TRANSFER ,AWAY\n"                // 20  line 25
    "FIN      TERMINATE\n"                     // 21
    "AWAY     TERMINATE 1\n"                   // 22
    "         START 10\n"
    "         END\n";

// Puts an edge on one line, such as "9>10 transfer-a .700", so that whole edge lists can be
// compared as strings; an edge without text gets no trailing space.
std::string EdgeRow(const TGraphEdge& e)
{
    return std::to_string(e.From) + ">" + std::to_string(e.To) + " " + ExitKindName(e.Kind) +
           (e.Text.empty() ? "" : " " + e.Text);
}

// Checks each node against a row of the table, which is in block order: row i describes block i +
// 1. Line counts source lines instead, so the comment line in the model makes it jump from 13 at
// block 9 to 15 at block 10.
TEST(ModelGraph, NodesCarryTypeLineLabelOperandsAndEntitiesOfEveryBlockType)
{
    ASSERT_TRUE(AssembleText(kEveryBlock));
    const TModelGraph g = BuildModelGraph(AssembledModel());
    struct TRow {
        int Type;
        int Line;
        const char* Label;
        const char* Operands;
        const char* Uses;   // the marks, "F MACH+": + take, - give, ? read, = change
    };
    const TRow expected[] = {
        {stGenerate, 5, "", "10,3", ""},          {stMark, 6, "", "", ""},
        {stAssign, 7, "", "1,5", ""},             {stQueue, 8, "", "WAIT", "Q WAIT+"},
        {stSeize, 9, "", "MACH", "F MACH+"},      {stDepart, 10, "", "WAIT", "Q WAIT-"},
        {stAdvance, 11, "", "5", ""},             {stRelease, 12, "", "MACH", "F MACH-"},
        {stTransfer, 13, "", ".300,,SIDE", ""},   {stGate, 15, "", "LS SWI,AWAY", "L SWI?"},
        {stEnter, 16, "", "CAP", "S CAP+"},       {stLeave, 17, "", "CAP", "S CAP-"},
        {stTest, 18, "", "G P1,3,AWAY", ""},      {stTransfer, 19, "", "BOTH,UPP,AWAY", ""},
        {stLink, 20, "UPP", "CHN,FIFO", "C CHN+"},   {stLogic, 21, "SIDE", "S SWI", "L SWI="},
        {stSavevalue, 22, "", "SUM+,1", "X SUM="}, {stTabulate, 23, "", "TAB", "T TAB="},
        {stUnlink, 24, "", "CHN,AWAY,ALL,FIN", "C CHN-"}, {stTransfer, 25, "", ",AWAY", ""},
        {stTerminate, 26, "FIN", "", ""},         {stTerminate, 27, "AWAY", "1", ""},
    };
    // This must stop the test on a mismatch, since the loop below indexes g.Nodes by the table's
    // size.
    ASSERT_EQ(g.Nodes.size(), std::size(expected));
    std::set<int> types;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TGraphNode& n = g.Nodes[i];
        SCOPED_TRACE("block " + std::to_string(i + 1));
        EXPECT_EQ(n.Block, static_cast<int>(i + 1));
        EXPECT_EQ(n.Type, expected[i].Type);
        EXPECT_EQ(n.Line, expected[i].Line);
        EXPECT_EQ(n.Label, expected[i].Label);
        EXPECT_EQ(n.Operands, expected[i].Operands);
        // Each use becomes class mark, space, name and role sign, with nothing between two uses.
        // The role's numeric value picks the sign out of "+-?=", so the order of the role
        // enumerators and of these four characters must agree.
        std::string uses;
        for (const TEntityUse& u : n.Uses)
            uses += std::string(1, ClassMark(u.Class)) + " " + u.Name + "+-?="[static_cast<int>(u.Role)];
        EXPECT_EQ(uses, expected[i].Uses);
        types.insert(n.Type);
    }
    // The 22 blocks hold three TRANSFERs and two TERMINATEs, which leaves 19 distinct types.
    EXPECT_EQ(types.size(), 19u);   // every block type
}

// Compares the complete edge list, so a missing, extra or reordered edge fails. Edges are expected
// in order of their source block, and within a block with the fall-through or A exit first, except
// that UNLINK lists its B exit before D.
TEST(ModelGraph, EdgesAreEveryExitWithItsKindAndText)
{
    ASSERT_TRUE(AssembleText(kEveryBlock));
    const TModelGraph g = BuildModelGraph(AssembledModel());
    std::vector<std::string> rows;
    for (const TGraphEdge& e : g.Edges)
        rows.push_back(EdgeRow(e));
    // The text of a fractional TRANSFER is the share taking that exit: .300 goes to SIDE, block
    // 16, and the remaining .700 falls through to block 10. The unconditional TRANSFER at block 20
    // has a single transfer-a edge without text.
    const std::vector<std::string> expected = {
        "1>2 next", "2>3 next", "3>4 next", "4>5 next", "5>6 next", "6>7 next", "7>8 next", "8>9 next",
        "9>10 transfer-a .700", "9>16 transfer-b .300",
        "10>11 next", "10>22 alternate inace",
        "11>12 next", "12>13 next",
        "13>14 next", "13>22 alternate inace",
        "14>15 transfer-a BOTH", "14>22 transfer-b BOTH",
        // LINK: none; its transactions leave by the UNLINK
        "16>17 next", "17>18 next", "18>19 next",
        "19>22 unlinked iz lanca CHN", "19>21 unlink-on",
        "20>22 transfer-a",
        // TERMINATE: none
    };
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(g.UnknownExit);
    ASSERT_EQ(g.Starts.size(), 1u);
    EXPECT_EQ(g.Starts[0].Count, 10);
    // START is not a block, so it appears only in Starts, with its own source line.
    EXPECT_EQ(g.Starts[0].Line, 28);
}

// ASSIGN puts 3 into parameter 1, yet no edge 3>3 is expected: the graph comes from the model's
// text and does not evaluate parameters. The model still has to assemble with its target 90,
// although it has only five blocks.
TEST(ModelGraph, ExitsByParameterAndToMissingBlocksDrawNoEdge)
{
    ASSERT_TRUE(AssembleText(" SIMULATE\n GENERATE 5\n ASSIGN 1,3\n TRANSFER ,*1\n TERMINATE 1\n"
                             " TRANSFER .5,,90\n START 1\n END\n"));
    const TModelGraph g = BuildModelGraph(AssembledModel());
    std::vector<std::string> rows;
    for (const TGraphEdge& e : g.Edges)
        rows.push_back(EdgeRow(e));
    // 3 by parameter: only the run knows; 5 to block 6 (none) and to block 90 (none)
    EXPECT_EQ(rows, (std::vector<std::string>{"1>2 next", "2>3 next"}));
    EXPECT_TRUE(g.UnknownExit);
}

// Figures are indexed from zero, so f[1] is block 2, the SEIZE. A transaction refused by SEIZE
// stays in GENERATE and counts there as Current, while Waiting is charged to the block it cannot
// enter.
TEST(ModelGraph, WaitingTransactionsAreCountedAtTheBlockThatRefusesThem)
{
    // one server, an arrival every time unit and ten units of service: the line grows at SEIZE
    ASSERT_TRUE(AssembleText(" SIMULATE\n GENERATE 1\n SEIZE FAC\n ADVANCE 10\n RELEASE FAC\n TERMINATE 1\n"
                             " START 5\n END\n"));
    // The run has to come between assembling and collecting, because the figures are read from the
    // state it leaves behind.
    RunAssembled();
    const std::vector<TBlockFigures> f = CollectBlockFigures(RunState(), 5);
    ASSERT_EQ(f.size(), 5u);
    // Five transactions have terminated and a sixth is in service, hence 5 at TERMINATE and 6 at
    // SEIZE. Five services of ten units take about 50 time units with one arrival in each, so some
    // 45 are left in line, well above the limit of 30.
    EXPECT_EQ(f[4].Total, 5);                 // the report's counts
    EXPECT_EQ(f[1].Total, 6);
    EXPECT_GT(f[0].Current, 30);              // the waiting ones are still in GENERATE
    EXPECT_EQ(f[1].Waiting, f[0].Current);    // and wait to enter SEIZE
    EXPECT_EQ(f[0].Waiting, 0);
    EXPECT_EQ(f[2].Current, 1);               // one in service, waiting for nothing
    EXPECT_EQ(f[2].Waiting, 0);
}

// Unlike those refused by SEIZE, linked transactions have already entered the block they wait in,
// so Waiting and Current agree there.
TEST(ModelGraph, LinkedTransactionsWaitInTheirLinkBlock)
{
    ASSERT_TRUE(AssembleText(" SIMULATE\n GENERATE 2\n LINK CHN,FIFO\n GENERATE 100\n UNLINK CHN,GOO,1\n"
                             " TERMINATE 1\nGOO TERMINATE\n START 1\n END\n"));
    RunAssembled();
    const std::vector<TBlockFigures> f = CollectBlockFigures(RunState(), 6);
    EXPECT_EQ(f[1].Waiting, f[1].Current);
    // The run ends with the first transaction of GENERATE 100. By then about 50 have arrived at
    // intervals of 2 and the UNLINK has asked for just one, so more than 40 remain on the chain.
    EXPECT_GT(f[1].Waiting, 40);
}

/// The drawing's structure: every group with its attributes, every outline by its steps, every text.
std::string Structure(const std::string& svg)
{
    // Works line by line and relies on DrawingSvg writing each group tag, path and text on a line
    // of its own. Coordinates, colours and sizes are dropped, so a shifted layout leaves the
    // result unchanged, while a different block number, source line or order of shapes alters it.
    std::string out;
    std::regex group("<g ([^>]*)>"), path("<path d=\"([^\"]*)\""), text("<text[^>]*>([^<]*)</text>");
    std::istringstream lines(svg);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, group)) {
            out += "group " + m[1].str() + "\n";
        } else if (std::regex_search(line, m, path)) {
            std::string steps;
            // Only the capital operator letters are kept, so "M1.0,2.0 C3.0,4.0 5.0,6.0 7.0,8.0 Z"
            // is reduced to "MCZ".
            for (char c : m[1].str())
                if (c >= 'A' && c <= 'Z')
                    steps += c;
            out += "  path " + steps + "\n";
        } else if (std::regex_search(line, m, text)) {
            out += "  text " + m[1].str() + "\n";
        }
    }
    return out;
}

// Takes a model through assembly, run, graph, figures, warnings and drawing, then compares the
// outcome with a stored file. A deliberate change to groups, attributes, symbols or labels
// therefore needs a new golden file as well.
TEST(ModelDrawing, TvRepairAfterItsRunMatchesTheGoldenStructure)
{
    const std::string source = ReadText(SourceRoot() / "examples" / "tvrepair.gps");
    ASSERT_TRUE(AssembleText(source));
    RunAssembled();
    const TModelGraph g = BuildModelGraph(AssembledModel());
    const std::vector<TBlockFigures> figures = CollectBlockFigures(RunState(), static_cast<int>(g.Nodes.size()));
    const std::vector<TModelWarning> warnings = ModelWarnings(g, AssembledModel());
    const TDrawing drawing = DrawModelGraph(g, &figures, &warnings);
    ASSERT_TRUE(drawing.Error.empty()) << drawing.Error;
    const std::string structure = Structure(DrawingSvg(drawing));
    const std::filesystem::path golden = SourceRoot() / "tests" / "golden" / "tvrepair.diagram";
    // ReadText opens in binary mode, so the comparison is byte for byte and the golden file must
    // have plain LF line ends. A file that cannot be opened reads as empty text and fails here.
    EXPECT_EQ(structure, ReadText(golden));
}

// Draws without figures or warnings, so no run is needed. Symbols, arrows, hit testing, page
// bounds and the downward flow are all checked on the same drawing.
TEST(ModelDrawing, EveryBlockIsDrawnWhereAClickFindsItAndEveryExitHasItsArrow)
{
    ASSERT_TRUE(AssembleText(kEveryBlock));
    const TModelGraph g = BuildModelGraph(AssembledModel());
    const TDrawing d = DrawModelGraph(g);
    ASSERT_TRUE(d.Error.empty()) << d.Error;
    ASSERT_EQ(d.Blocks.size(), g.Nodes.size());
    // every type has a symbol of its own: the outlines, taken relative to the symbol's box, all differ
    std::map<std::string, std::string> outlineOf;   // the first of each type's blocks
    for (const TDrawGroup& group : d.Groups) {
        if (group.Class == "block") {
            const TDrawnBlock* box = nullptr;
            for (const TDrawnBlock& b : d.Blocks)
                if (b.Block == group.Block)
                    box = &b;
            ASSERT_TRUE(box);
            std::string outline;
            // The first shape of a block group has to be its outline. Each point is expressed in
            // twentieths of the box, so one halfway across gives 10 whatever the block's size or
            // position; rounding hides differences much smaller than a twentieth.
            for (const TPathStep& step : group.Shapes.at(0).Path) {
                outline += step.Op;
                for (const TDrawPoint& p : step.P)
                    outline += std::to_string(std::lround((p.X - box->X) / box->W * 20)) + "," +
                               std::to_string(std::lround((p.Y - box->Y) / box->H * 20)) + " ";
            }
            outlineOf.emplace(group.Kind, outline);
        }
        // The order of shapes matters: the unfilled curve comes first and the closed arrowhead
        // second, while further shapes are allowed.
        if (group.Class == "edge") {
            // a curve and a filled arrowhead
            ASSERT_GE(group.Shapes.size(), 2u);
            EXPECT_EQ(group.Shapes[0].Fill, "none");
            EXPECT_EQ(group.Shapes[1].Path.back().Op, 'Z');
        }
    }
    std::set<std::string> outlines;
    for (const auto& [kind, outline] : outlineOf)
        outlines.insert(outline);
    EXPECT_EQ(outlineOf.size(), 19u);
    // The set merges equal outlines, so it reaches 19 only if no two types share one.
    EXPECT_EQ(outlines.size(), 19u);
    for (const TDrawnBlock& b : d.Blocks) {
        // The centre of each box must lead back to its own block, which also fails if another
        // block covers that point.
        EXPECT_EQ(d.BlockAt(b.X + b.W / 2, b.Y + b.H / 2), b.Block);
        EXPECT_EQ(b.Line, g.Node(b.Block)->Line);
        EXPECT_GE(b.X, 0);
        EXPECT_LE(b.X + b.W, d.Width);
        EXPECT_LE(b.Y + b.H, d.Height);
    }
    // Zero means that no block was hit; it cannot be mistaken for a block, since numbering starts
    // at 1.
    EXPECT_EQ(d.BlockAt(-5, -5), 0);
    // the main flow runs downwards: each block with a next edge lies above its successor
    for (const TGraphEdge& e : g.Edges)
        if (e.Kind == TExitKind::Next && e.From < e.To) {
            const TDrawnBlock* a = nullptr;
            const TDrawnBlock* b = nullptr;
            for (const TDrawnBlock& x : d.Blocks) {
                if (x.Block == e.From) a = &x;
                if (x.Block == e.To) b = &x;
            }
            ASSERT_TRUE(a && b);
            // Y grows downwards, so the smaller value is the higher block. TRANSFER exits have
            // other kinds, so 9>10 is not covered here.
            EXPECT_LT(a->Y, b->Y) << e.From << " > " << e.To;
        }
}

// The node is built by hand, so the special characters and the byte 0xE8 reach the drawing without
// passing through the assembler. They must come out as entities and as the two bytes 0xC3 0xA8.
TEST(ModelDrawing, SvgEscapesTextAndKeepsItUtf8)
{
    TModelGraph g;
    g.Nodes.push_back({1, stAdvance, 3, "LAB", "<&>\"\xE8", {}});
    const std::string svg = DrawingSvg(DrawModelGraph(g));
    EXPECT_NE(svg.find("&lt;&amp;&gt;&quot;\xC3\xA8"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("<&>"), std::string::npos);
}

TEST(ModelDrawing, AModelWithoutBlocksIsAnEmptyPageThatSaysSo)
{
    ASSERT_TRUE(AssembleText(" END\n"));
    const TModelGraph g = BuildModelGraph(AssembledModel());
    EXPECT_TRUE(g.Nodes.empty());
    const TDrawing d = DrawModelGraph(g);
    EXPECT_TRUE(d.Blocks.empty());
    // The message appears only when the drawing has neither an error nor groups, so this also
    // shows that an empty graph is not treated as an error.
    EXPECT_NE(DrawingSvg(d).find("Model nema blokova"), std::string::npos);
}

}  // namespace

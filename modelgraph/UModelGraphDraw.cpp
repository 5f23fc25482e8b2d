// The model's drawing: Graphviz's "dot" layout places the blocks and routes the exits; the symbols,
// texts and marks are drawn here, in points with y downwards.
#include "UModelGraph.h"

#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

// This symbol comes from Graphviz's dot plugin library. Naming it in the program makes the linker
// need that library, and TGraphvizContext hands it to Graphviz as a built-in plugin.
extern "C" gvplugin_library_t gvplugin_dot_layout_LTX_library;

#if defined(__SANITIZE_ADDRESS__)
// Graphviz's dot layout (Debian 12's 2.42) keeps a few hundred bytes of every graph with a cycle of more
// than two blocks; they are its own, beyond the reach of gvFreeLayout and agclose.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer calls this hook by its fixed name. Each "leak:" line suppresses the leaks
    // whose call stack passes through a module matching the pattern.
    return "leak:libgvc.so\nleak:libcgraph.so\nleak:libgvplugin_dot_layout.so\n";
}
#endif

namespace {

// The layout reserves room by these sizes and the drawing places texts by them, so both must use
// the same values.
constexpr double kTextSize = 10;
constexpr double kCharWidth = 0.6 * kTextSize;   // a monospace font's advance
constexpr double kSymbolHeight = 46;
constexpr double kMargin = 12;

const char* const kInk = "#102050";
const char* const kFill = "#e8f0ff";
const char* const kWarn = "#e07000";
const char* const kWait = "#c00000";
// One colour per entity, so that the blocks sharing a facility or a queue show it.
const char* const kEntityColours[] = {"#1f77b4", "#2ca02c", "#9467bd", "#8c564b", "#e377c2",
                                      "#17becf", "#bcbd22", "#7f7f7f", "#d62728", "#ff7f0e"};

// An estimate from the number of bytes, without asking any font: 5 characters at size 10 take 30
// points. A character of several UTF-8 bytes counts more than once, which makes the estimate
// wider.
double TextWidth(const std::string& text, double size = kTextSize) { return 0.6 * size * static_cast<double>(text.size()); }

/// The shape of a block symbol in the box (x0, y0)-(x1, y1): GPSS's block pictures.
struct TOutline {
    // The steps in drawing order. M and L use the first point of a step only; C uses all three,
    // with the curve's end last.
    std::vector<TPathStep> Steps;
    void M(double x, double y) { Steps.push_back({'M', {{x, y}}}); }
    void L(double x, double y) { Steps.push_back({'L', {{x, y}}}); }
    void C(double ax, double ay, double bx, double by, double x, double y)
    {
        Steps.push_back({'C', {{ax, ay}, {bx, by}, {x, y}}});
    }
    void Z() { Steps.push_back({'Z', {}}); }
    // Moves to the first corner, draws lines to the others and closes the path, so callers do not
    // repeat the first corner.
    void Polygon(std::initializer_list<TDrawPoint> corners)
    {
        bool first = true;
        for (const TDrawPoint& p : corners) {
            if (first)
                M(p.X, p.Y);
            else
                L(p.X, p.Y);
            first = false;
        }
        Z();
    }
};

constexpr double kBezierQuarter = 0.5523;   // control distance of a quarter ellipse, per radius

// Returns the closed outline, which the caller fills, and puts the open inner lines into extras,
// which the caller draws afterwards without a fill. Were those lines part of the outline, they
// would be filled with it. The slants and notches are d = 12 points deep.
TOutline SymbolOutline(int type, double x0, double y0, double x1, double y1, std::vector<TOutline>& extras)
{
    TOutline o;
    const double w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, d = 12;
    const double k = kBezierQuarter;
    switch (type) {
    case stGenerate: {   // flat top, round bottom
        // The round part takes 35 % of the height: with h = 46 it is 16.1 points, so the straight
        // sides end at ym, 16.1 above the bottom.
        const double ry = h * 0.35, rx = w / 2, ym = y1 - ry;
        o.M(x0, y0);
        o.L(x1, y0);
        o.L(x1, ym);
        // Two quarter ellipses meet at the bottom centre. Each control point lies k radii along
        // the tangent from its end point, which keeps the join smooth.
        o.C(x1, ym + k * ry, cx + k * rx, y1, cx, y1);
        o.C(cx - k * rx, y1, x0, ym + k * ry, x0, ym);
        o.Z();
        break;
    }
    case stTerminate: {   // round top, flat bottom
        const double ry = h * 0.35, rx = w / 2, ym = y0 + ry;
        o.M(x0, y1);
        o.L(x0, ym);
        o.C(x0, ym - k * ry, cx - k * rx, y0, cx, y0);
        o.C(cx + k * rx, y0, x1, ym - k * ry, x1, ym);
        o.L(x1, y1);
        o.Z();
        break;
    }
    case stSeize:
    case stRelease: {   // a half disc on the side: SEIZE's on the right, RELEASE's on the left
        // The radius is half the height, 23 points for a 46-point symbol. The straight edges stop
        // r short of the side, so the half disc stays inside the box.
        const double r = h / 2;
        if (type == stSeize) {
            o.M(x0, y0);
            o.L(x1 - r, y0);
            o.C(x1 - r + k * r, y0, x1, cy - k * r, x1, cy);
            o.C(x1, cy + k * r, x1 - r + k * r, y1, x1 - r, y1);
            o.L(x0, y1);
        } else {
            o.M(x1, y0);
            o.L(x0 + r, y0);
            o.C(x0 + r - k * r, y0, x0, cy - k * r, x0, cy);
            o.C(x0, cy + k * r, x0 + r - k * r, y1, x0 + r, y1);
            o.L(x1, y1);
        }
        o.Z();
        break;
    }
    case stQueue: o.Polygon({{x0, y0}, {x1, y0}, {x1 - d, y1}, {x0 + d, y1}}); break;
    case stDepart: o.Polygon({{x0 + d, y0}, {x1 - d, y0}, {x1, y1}, {x0, y1}}); break;
    case stEnter: o.Polygon({{x0, y0}, {x1 - d, y0}, {x1, cy}, {x1 - d, y1}, {x0, y1}}); break;
    case stLeave: o.Polygon({{x0 + d, y0}, {x1, y0}, {x1, y1}, {x0 + d, y1}, {x0, cy}}); break;
    case stTransfer: o.Polygon({{x0 + d, y0}, {x1 - d, y0}, {x1, cy}, {x1 - d, y1}, {x0 + d, y1}, {x0, cy}}); break;
    // The tips reach 4 points above and below the box, so the diamond is 54 points high while its
    // layout cell and click box stay at 46.
    case stTest: o.Polygon({{cx, y0 - 4}, {x1, cy}, {cx, y1 + 4}, {x0, cy}}); break;
    case stLogic: o.Polygon({{x0 + d, y0}, {x1, y0}, {x1 - d, y1}, {x0, y1}}); break;
    case stAssign: o.Polygon({{x0, y0}, {x1 - d, y0}, {x1, y1}, {x0 + d, y1}}); break;
    case stSavevalue:
        o.Polygon({{x0 + d, y0}, {x1 - d, y0}, {x1, y0 + d}, {x1, y1 - d}, {x1 - d, y1}, {x0 + d, y1},
                   {x0, y1 - d}, {x0, y0 + d}});
        break;
    case stLink: o.Polygon({{x0, y0}, {x1 - d, y0}, {x1, cy}, {x1 - d, y1}, {x0, y1}, {x0 + d, cy}}); break;
    case stUnlink: o.Polygon({{x0 + d, y0}, {x1, y0}, {x1 - d, cy}, {x1, y1}, {x0 + d, y1}, {x0, cy}}); break;
    case stMark: {   // a card with a folded corner
        o.Polygon({{x0, y0}, {x1 - d, y0}, {x1, y0 + d}, {x1, y1}, {x0, y1}});
        TOutline fold;
        fold.M(x1 - d, y0);
        fold.L(x1 - d, y0 + d);
        fold.L(x1, y0 + d);
        extras.push_back(fold);
        break;
    }
    case stGate: {   // a box between two gate posts
        o.Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        for (double x : {x0 + 5, x1 - 5}) {
            TOutline post;
            post.M(x, y0);
            post.L(x, y1);
            extras.push_back(post);
        }
        break;
    }
    case stTabulate: {   // a box with a double bottom line
        o.Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        TOutline rule;
        rule.M(x0, y1 - 5);
        rule.L(x1, y1 - 5);
        extras.push_back(rule);
        break;
    }
    // Any type without a case of its own is drawn as this plain box too.
    default: o.Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); break;   // ADVANCE
    }
    return o;
}

TDrawShape Outline(const TOutline& outline, const std::string& stroke, const std::string& fill, double width)
{
    TDrawShape s;
    s.Path = outline.Steps;
    s.Stroke = stroke;
    s.Fill = fill;
    s.StrokeWidth = width;
    return s;
}

// A text shape has an empty Path, and its colour goes into Fill while Stroke stays "none".
TDrawShape Text(const std::string& text, double x, double y, int anchor, bool bold = false,
                const std::string& colour = kInk, double size = kTextSize)
{
    TDrawShape s;
    s.Text = text;
    s.At = {x, y};
    s.Anchor = anchor;
    s.Bold = bold;
    s.Fill = colour;
    s.Size = size;
    return s;
}

// Runs clockwise from the top edge, one quarter curve per corner. The radius must not exceed half
// of either side, or the straight pieces would run backwards.
TOutline RoundedBox(double x0, double y0, double x1, double y1, double r)
{
    const double k = kBezierQuarter * r;
    TOutline o;
    o.M(x0 + r, y0);
    o.L(x1 - r, y0);
    o.C(x1 - r + k, y0, x1, y0 + r - k, x1, y0 + r);
    o.L(x1, y1 - r);
    o.C(x1, y1 - r + k, x1 - r + k, y1, x1 - r, y1);
    o.L(x0 + r, y1);
    o.C(x0 + r - k, y1, x0, y1 - r + k, x0, y1 - r);
    o.L(x0, y0 + r);
    o.C(x0, y0 + r - k, x0 + r - k, y0, x0 + r, y0);
    o.Z();
    return o;
}

std::string MarkText(const TEntityUse& use) { return std::string(1, ClassMark(use.Class)) + " " + use.Name; }

// N is the number of entries and W the transactions still in the block at the end of the run.
std::string CountText(const TBlockFigures& f)
{
    return "N " + std::to_string(f.Total) + "  W " + std::to_string(f.Current);
}

struct TNodeSize {
    double Symbol = 0;   // the symbol's width
    double Side = 0;     // the width of each side cell: the label at the left, marks and counts at the right
};

// Decides the room that the layout keeps for a block. DrawModelGraph passes the widths to Graphviz
// and later draws the symbol at the same width, so whatever is drawn beside a symbol has to be
// counted here.
TNodeSize NodeSize(const TGraphNode& node, const TBlockFigures* figures)
{
    const std::string word = kStatementInfo[node.Type].Name;
    TNodeSize size;
    // An operand text of 15 characters needs 90 + 34 = 124 points and widens the symbol beyond the
    // minimum of 110.
    size.Symbol = std::max({110.0, TextWidth(word) + 34, TextWidth(node.Operands) + 34});
    // The diamond narrows away from its middle, so its texts need more room: the same 15
    // characters give 1.6 * 90 + 24 = 168 points. This replaces the width computed above.
    if (node.Type == stTest)   // the texts lie across the middle of a diamond
        size.Symbol = std::max(140.0, 1.6 * TextWidth(node.Operands) + 24);
    double side = TextWidth(node.Label) + 8;
    double marks = 0;
    // The 12 points are the mark's box padding of 8 and the gap of 4 to the next one, as the
    // drawing loop uses them.
    for (const TEntityUse& use : node.Uses)
        marks += TextWidth(MarkText(use)) + 12;
    side = std::max(side, marks);
    if (figures)
        side = std::max(side, TextWidth(CountText(*figures)) + 8);
    // One width serves both sides, so the symbol's centre is also the node's centre, which is the
    // point that the layout returns.
    size.Side = std::max(24.0, std::ceil(side));
    return size;
}

/// Graphviz is not safe to use from two threads at once.
std::mutex gLayoutLock;

// Owns the Graphviz context for one drawing. Context stays null if Graphviz cannot create it, and
// the caller checks that before any other use.
struct TGraphvizContext {
    GVC_t* Context = nullptr;
    TGraphvizContext()
    {
        // The dot layout is linked in, so that no plugin configuration of the machine is needed.
        static const lt_symlist_t builtins[] = {{"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
                                                {nullptr, nullptr}};
        // The null entry ends the list of built-ins. The 0 turns off loading plugins on demand, so
        // only the linked layout is used.
        Context = gvContextPlugins(builtins, 0);
    }
    ~TGraphvizContext()
    {
        if (Context)
            gvFreeContext(Context);
    }
};

// agsafeset declares the attribute with an empty default if the graph does not know it yet, so
// callers need no declaration first. The casts are there because Graphviz's functions take plain
// char pointers.
void Set(void* object, const char* name, const std::string& value)
{
    agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.c_str()), const_cast<char*>(""));
}

// Rounds to a whole number, 167.6 becoming "168". Without decimals the text has no decimal
// separator that could change with the locale.
std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

}  // namespace

// Borders count as inside, and the first match wins. Labels, marks and counts beside a symbol do
// not belong to its box, so a click there gives 0.
int TDrawing::BlockAt(double x, double y) const
{
    for (const TDrawnBlock& b : Blocks)
        if (x >= b.X && x <= b.X + b.W && y >= b.Y && y <= b.Y + b.H)
            return b.Block;
    return 0;
}

// Builds a Graphviz graph whose nodes are empty tables of the right size, runs the layout, then
// reads back the node centres and edge curves and draws everything itself. Edges come first in
// Groups and blocks after them, so symbols lie over line ends. On failure it returns early with
// Error set and no groups.
TDrawing DrawModelGraph(const TModelGraph& graph, const std::vector<TBlockFigures>* figures,
                        const std::vector<TModelWarning>* warnings)
{
    TDrawing drawing;
    const int count = static_cast<int>(graph.Nodes.size());
    // With fewer figures than blocks the counts are left out altogether; this keeps the index k -
    // 1 in figuresOf within the vector.
    if (figures && static_cast<int>(figures->size()) < count)
        figures = nullptr;
    auto figuresOf = [&](int k) { return figures ? &(*figures)[static_cast<size_t>(k - 1)] : nullptr; };
    // Warnings by block. Those with Block 0 concern a control statement, which has no symbol to
    // mark, and are left out.
    std::map<int, std::vector<const TModelWarning*>> warned;
    if (warnings)
        for (const TModelWarning& w : *warnings)
            if (w.Block >= 1)
                warned[w.Block].push_back(&w);

    // The lock is declared before the context and the graph. Locals are destroyed in reverse
    // order, so the graph is closed and the context freed while the lock is still held.
    std::lock_guard<std::mutex> lock(gLayoutLock);
    TGraphvizContext gvc;
    if (!gvc.Context) {
        drawing.Error = "Graphviz se ne moze pokrenuti";
        return drawing;
    }
    // Declared after gvc, so agclose runs before the context is freed, as Graphviz needs.
    std::unique_ptr<Agraph_t, int (*)(Agraph_t*)> g(agopen(const_cast<char*>("model"), Agdirected, nullptr), agclose);
    // Ranks run from top to bottom. The separations below are in inches: a nodesep of 0.35 is
    // about 25 points between neighbours.
    Set(g.get(), "rankdir", "TB");
    Set(g.get(), "nodesep", "0.35");
    Set(g.get(), "ranksep", "0.3");
    Set(g.get(), "fontname", "Courier");

    // agset below can only set an attribute that is already declared, so the label gets its empty
    // default for all nodes here.
    agattr(g.get(), AGNODE, const_cast<char*>("label"), const_cast<char*>(""));
    // Both vectors are indexed by block number, with slot 0 unused. A null node means that the
    // block is not drawn.
    std::vector<Agnode_t*> nodes(static_cast<size_t>(count) + 1, nullptr);
    std::vector<TNodeSize> sizes(static_cast<size_t>(count) + 1);
    for (const TGraphNode& node : graph.Nodes) {
        // Type 0 marks a number that no statement defines. Its slot stays null, and the loops over
        // edges and blocks skip it by that.
        if (node.Type == 0)
            continue;
        const TNodeSize size = NodeSize(node, figuresOf(node.Block));
        sizes[static_cast<size_t>(node.Block)] = size;
        std::string name = "b" + std::to_string(node.Block);
        Agnode_t* n = agnode(g.get(), const_cast<char*>(name.c_str()), 1);
        nodes[static_cast<size_t>(node.Block)] = n;
        // No shape and no margin, so the node takes up just its table; the visible symbol is drawn
        // later.
        Set(n, "shape", "none");
        Set(n, "margin", "0");
        const std::string h = Num(kSymbolHeight);
        // A template for one empty cell of fixed size; td fills in the width and the port name.
        std::string cell = "<TD WIDTH=\"%W\" HEIGHT=\"" + h + "\" FIXEDSIZE=\"TRUE\" PORT=\"%P\"></TD>";
        auto td = [&](double width, const char* port) {
            std::string c = cell;
            c.replace(c.find("%W"), 2, Num(width));
            c.replace(c.find("%P"), 2, port);
            return c;
        };
        // Three cells side by side: "l" keeps room for the label, "s" for the symbol, "r" for
        // marks and counts. Edges attach to port "s", so they end at the symbol and not at the
        // border of the side room.
        std::string html = "<TABLE BORDER=\"0\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\"><TR>" +
                           td(size.Side, "l") + td(size.Symbol, "s") + td(size.Side, "r") + "</TR></TABLE>";
        // The string has to be created as HTML, or Graphviz would take the table's tags for plain
        // label text. The attribute holds its own reference after agset, so the one made here is
        // released.
        char* label = agstrdup_html(g.get(), const_cast<char*>(html.c_str()));
        agset(n, const_cast<char*>("label"), label);   // the attribute is declared with the graph
        agstrfree(g.get(), label);
    }
    struct TPlaced {
        const TGraphEdge* Edge;
        Agedge_t* E;
    };
    std::vector<TPlaced> placed;
    int serial = 0;
    for (const TGraphEdge& edge : graph.Edges) {
        Agnode_t* a = nodes[static_cast<size_t>(edge.From)];
        Agnode_t* b = nodes[static_cast<size_t>(edge.To)];
        // An edge to or from a block that is not drawn is dropped.
        if (!a || !b)
            continue;
        // The serial number makes every name unique. agedge returns an existing edge when ends and
        // name agree, so two exits to the same block, as a TRANSFER may have, would otherwise
        // merge into one.
        std::string name = "e" + std::to_string(++serial);
        Agedge_t* e = agedge(g.get(), a, b, const_cast<char*>(name.c_str()), 1);
        // In "s:s" the first s is the symbol's cell and the second is south; "s:n" is its top. The
        // higher weight makes the layout keep these edges short and straight, so the blocks in
        // sequence form a column, while other exits may leave and enter at any side.
        if (edge.Kind == TExitKind::Next) {
            Set(e, "tailport", "s:s");
            Set(e, "headport", "s:n");
            Set(e, "weight", "8");
        } else {
            Set(e, "tailport", "s");
            Set(e, "headport", "s");
            Set(e, "weight", "1");
        }
        if (!edge.Text.empty()) {
            Set(e, "label", edge.Text);
            Set(e, "fontsize", "10");
            Set(e, "fontname", "Courier");
        }
        // Keeps the graph's edge beside the Graphviz one, so that its kind and text are at hand
        // when the route is drawn. The pointer stays valid because graph.Edges does not change
        // here.
        placed.push_back({&edge, e});
    }
    if (gvLayout(gvc.Context, g.get(), "dot") != 0) {
        drawing.Error = "Raspored dijagrama nije uspeo";
        return drawing;
    }
    const boxf bb = GD_bb(g.get());
    drawing.Width = bb.UR.x - bb.LL.x + 2 * kMargin;
    drawing.Height = bb.UR.y - bb.LL.y + 2 * kMargin;
    // Graphviz counts y upwards from the bottom, the drawing downwards from the top. With a box
    // from (0, 0) to (200, 100), the point (50, 100) becomes (62, 12) and (50, 0) becomes (62,
    // 112).
    auto at = [&](pointf p) { return TDrawPoint{p.x - bb.LL.x + kMargin, bb.UR.y - p.y + kMargin}; };

    // one colour per entity, in the order the blocks first name them
    std::map<std::pair<int, std::string>, std::string> colours;
    for (const TGraphNode& node : graph.Nodes)
        for (const TEntityUse& use : node.Uses) {
            // Class and name together form the key, so a facility and a queue of the same name get
            // different colours. The size is read before the new entry is inserted, so the first
            // entity takes colour 0; the eleventh starts again at colour 0.
            auto key = std::make_pair(use.Class, use.Name);
            if (!colours.count(key))
                colours[key] = kEntityColours[colours.size() % std::size(kEntityColours)];
        }

    for (const TPlaced& p : placed) {
        TDrawGroup group;
        group.Class = "edge";
        group.Block = p.Edge->From;
        group.To = p.Edge->To;
        group.Kind = ExitKindName(p.Edge->Kind);
        const splines* spl = ED_spl(p.E);
        const bool dashed = p.Edge->Kind == TExitKind::Unlinked;
        // An edge without a route gets no line, but its group is still added.
        if (spl) {
            for (int i = 0; i < spl->size; ++i) {
                const bezier& bz = spl->list[i];
                if (bz.size < 1)
                    continue;
                TDrawShape line;
                line.Stroke = kInk;
                line.StrokeWidth = 1.2;
                line.Dashed = dashed;
                TDrawPoint start = at(bz.list[0]);
                // With a start point of its own, the route begins there and a straight piece leads
                // to the first point of the curve.
                if (bz.sflag)
                    start = at(bz.sp);
                line.Path.push_back({'M', {start}});
                if (bz.sflag)
                    line.Path.push_back({'L', {at(bz.list[0])}});
                // The list holds one start point and then three points per curve. With 7 points j
                // takes the values 1 and 4, which gives two curves.
                for (int j = 1; j + 2 < bz.size; j += 3)
                    line.Path.push_back({'C', {at(bz.list[j]), at(bz.list[j + 1]), at(bz.list[j + 2])}});
                group.Shapes.push_back(line);
                if (bz.eflag) {
                    // the arrowhead from the curve's end to its tip
                    const TDrawPoint base = at(bz.list[bz.size - 1]), tip = at(bz.ep);
                    double dx = tip.X - base.X, dy = tip.Y - base.Y;
                    // The lower bound avoids a division by zero when base and tip coincide.
                    const double len = std::max(1e-6, std::hypot(dx, dy));
                    dx /= len;
                    dy /= len;
                    TOutline head;
                    // (-dy, dx) is at right angles to the edge's direction, so the base is 7
                    // points wide. For an edge straight down, dx = 0 and dy = 1, and its corners
                    // lie 3.5 points left and right of the curve's end.
                    head.Polygon({tip, {base.X - dy * 3.5, base.Y + dx * 3.5}, {base.X + dy * 3.5, base.Y - dx * 3.5}});
                    group.Shapes.push_back(Outline(head, kInk, kInk, 1));
                }
            }
        }
        // The label is present only when the edge had a text. Its pos is the middle of the label,
        // so the baseline goes 3.5 points lower to centre the letters.
        if (const textlabel_t* label = ED_label(p.E)) {
            const TDrawPoint c = at(label->pos);
            group.Shapes.push_back(Text(p.Edge->Text, c.X, c.Y + kTextSize * 0.35, 0));
        }
        drawing.Groups.push_back(std::move(group));
    }

    for (const TGraphNode& node : graph.Nodes) {
        Agnode_t* n = nodes[static_cast<size_t>(node.Block)];
        if (!n)
            continue;
        const TNodeSize size = sizes[static_cast<size_t>(node.Block)];
        // Since both side cells are equally wide, the node's centre is the symbol's centre, and
        // the symbol's box can be measured from it.
        const TDrawPoint c = at(ND_coord(n));
        const double x0 = c.X - size.Symbol / 2, x1 = c.X + size.Symbol / 2;
        const double y0 = c.Y - kSymbolHeight / 2, y1 = c.Y + kSymbolHeight / 2;
        TDrawGroup group;
        group.Class = "block";
        group.Block = node.Block;
        group.Line = node.Line;
        group.Kind = kStatementInfo[node.Type].Name;
        const bool isWarned = warned.count(node.Block) > 0;
        std::vector<TOutline> extras;
        TOutline outline = SymbolOutline(node.Type, x0, y0, x1, y1, extras);
        group.Shapes.push_back(Outline(outline, isWarned ? kWarn : kInk, kFill, isWarned ? 2.5 : 1.5));
        for (const TOutline& extra : extras)
            group.Shapes.push_back(Outline(extra, kInk, "none", 1));
        // With operands the word's baseline moves to 3 points above the centre and the operands go
        // 10 below it; a word alone sits on the middle line.
        const bool twoLines = !node.Operands.empty();
        group.Shapes.push_back(Text(group.Kind, c.X, twoLines ? c.Y - 3 : c.Y + 3.5, 0, true));
        if (twoLines)
            group.Shapes.push_back(Text(node.Operands, c.X, c.Y + 10, 0));
        // Anchor 1 ends the label 4 points before the symbol, so a longer one grows to the left
        // into its side cell.
        if (!node.Label.empty())
            group.Shapes.push_back(Text(node.Label, x0 - 4, c.Y + 3.5, 1, true));
        // the entities beside the symbol, each in its colour
        double mx = x1 + 6;
        for (const TEntityUse& use : node.Uses) {
            const std::string text = MarkText(use);
            // The key is already in the map, because the colour loop above went through the uses
            // of all nodes.
            const std::string& colour = colours[{use.Class, use.Name}];
            // A mark "F JOE" has 5 characters, so its box is 30 + 8 = 38 points wide and the next
            // one starts 42 further on, the same amount that NodeSize counts.
            const double w = TextWidth(text) + 8;
            group.Shapes.push_back(Outline(RoundedBox(mx, y0 + 1, mx + w, y0 + 15, 4), colour, "#ffffff", 1.2));
            group.Shapes.push_back(Text(text, mx + 4, y0 + 11.5, -1, false, colour));
            mx += w + 4;
        }
        if (const TBlockFigures* f = figuresOf(node.Block)) {
            group.Shapes.push_back(Text(CountText(*f), x1 + 6, y1 - 4, -1));
            if (f->Waiting > 0) {
                const std::string text = std::to_string(f->Waiting);
                // The minimum equals the badge's height of 14, so with a radius of 7 one digit
                // gives a circle (6 + 8 = 14) and two digits give a 20-point pill. A narrower box
                // would break the radius rule of RoundedBox.
                const double w = std::max(14.0, TextWidth(text) + 8);
                const double bx = x1 - 8 - w / 2;   // on the symbol's top edge, clear of the marks
                group.Shapes.push_back(Outline(RoundedBox(bx - w / 2, y0 - 7, bx + w / 2, y0 + 7, 7), kWait, kWait, 1));
                group.Shapes.push_back(Text(text, bx, y0 + 3.5, 0, true, "#ffffff"));
            }
        }
        if (isWarned) {
            TOutline sign;
            // The warning sign sits on the top left corner, the waiting badge near the top right
            // one, so a block can show both.
            sign.Polygon({{x0 - 2, y0 + 6}, {x0 + 6, y0 - 8}, {x0 + 14, y0 + 6}});
            group.Shapes.push_back(Outline(sign, kWarn, "#fff0c0", 1.5));
            group.Shapes.push_back(Text("!", x0 + 6, y0 + 4.5, 0, true, kWarn));
        }
        // Records the symbol's box alone, in the same coordinates as the shapes, for BlockAt to
        // search.
        drawing.Blocks.push_back({node.Block, node.Line, x0, y0, x1 - x0, y1 - y0});
        drawing.Groups.push_back(std::move(group));
    }
    // The layout data hangs on the graph, so it must be freed while both graph and context still
    // exist, that is before the destructors run.
    gvFreeLayout(gvc.Context, g.get());
    return drawing;
}

// The model's graph: one node per block, one edge per exit, the entities each block names.
#include "UModelGraph.h"

#include "USimulator.h"

#include <algorithm>
#include <cstdio>
#include <map>

// The switch has no default, so a compiler that checks enum switches can point at a kind added
// without a name; the "?" is left for a value outside the enum. DrawModelGraph stores the result
// as the Kind of an edge's group.
const char* ExitKindName(TExitKind kind)
{
    switch (kind) {
    case TExitKind::Next: return "next";
    case TExitKind::TransferA: return "transfer-a";
    case TExitKind::TransferB: return "transfer-b";
    case TExitKind::Alternate: return "alternate";
    case TExitKind::Unlinked: return "unlinked";
    case TExitKind::UnlinkOn: return "unlink-on";
    }
    return "?";
}

// Any class without a case here gives '?', which MarkText then puts before the entity's name like
// any other mark.
char ClassMark(int symbolClass)
{
    switch (symbolClass) {
    case scChains: return 'C';
    case scFacility: return 'F';
    case scLogic: return 'L';
    case scSavevalue: return 'X';
    case scStorage: return 'S';
    case scQueue: return 'Q';
    case scTable: return 'T';
    default: return '?';
    }
}

namespace {

// An indirect reference is written by its parameter, so ParamNo 3 gives "*3". Otherwise the name
// wins, and the number stands in when the name is blank.
std::string RefText(const TEntityRef& ref)
{
    if (ref.Indirect)
        return "*" + std::to_string(ref.ParamNo);
    return IsBlankName(ref.Name) ? std::to_string(ref.Number) : NameText(ref.Name);
}

/// The entity an operand names; an SNA or a parameter gives it only at run time (number 0).
TEntityUse Use(int symbolClass, const TOperand& op, TUseRole role, int condition = 0)
{
    TEntityUse use;
    use.Class = symbolClass;
    use.Role = role;
    use.Condition = condition;
    // An operand of none of these three kinds falls through, leaving Name empty and Number 0.
    if (op.Kind == okEntity) {
        use.Name = RefText(op.Ref);
        use.Number = op.Ref.Indirect ? 0 : op.Ref.Number;
    } else if (op.Kind == okConstant) {
        use.Name = std::to_string(op.Value);
        use.Number = op.Value;
    } else if (op.Kind == okSna) {
        // Number keeps its default 0 here, because the SNA's value exists only during a run; the
        // text is the SNA's name, a "$" and its argument.
        use.Name = NameText(MakeName(kSnaInfo[op.SnaCode].Name)) + "$" + RefText(op.Arg);
    }
    return use;
}

/// A TEST operand that reads an entity (Q$LINE, X$SUM) names it.
void AddSnaRead(std::vector<TEntityUse>& uses, const TOperand& op)
{
    // The range check has to come before the table lookup below, since SnaCode is the index into
    // kSnaInfo.
    if (op.Kind != okSna || op.SnaCode < 1 || op.SnaCode > kSnaCount)
        return;
    int cls = kSnaInfo[op.SnaCode].Class;
    // SNAs of other classes name no entity that this graph marks, so they add no use.
    if (cls != scChains && cls != scFacility && cls != scStorage && cls != scQueue && cls != scSavevalue)
        return;
    TEntityUse use;
    use.Class = cls;
    use.Role = TUseRole::Read;
    use.Name = RefText(op.Arg);
    use.Number = op.Arg.Indirect ? 0 : op.Arg.Number;
    uses.push_back(use);
}

std::string Thousandths(int m)
{
    // Without this case 1000 would print as ".1000". Below it the zero padding matters: 250 gives
    // ".250" and 5 gives ".005", while a negative value is raised to ".000".
    if (m >= 1000)
        return "1";
    char text[16];
    std::snprintf(text, sizeof text, ".%03d", std::max(m, 0));
    return text;
}

/// The block an exit names, 0 when only the run knows it (a parameter or an SNA) or none is named.
int ExitBlock(const TOperand& op)
{
    // An indirect reference holds a parameter number, not a block number, so it must not be
    // returned as a target; it falls through to 0.
    if (op.Kind == okEntity && !op.Ref.Indirect)
        return op.Ref.Number;
    if (op.Kind == okConstant)
        return op.Value;
    return 0;
}

void AddUses(TGraphNode& node, const TStatement& st)
{
    // Operands are indexed from 1 here: o[1] is the A operand, o[2] is B and so on.
    const auto& o = st.Operands;
    switch (st.StatementType) {
    case stSeize: node.Uses.push_back(Use(scFacility, o[1], TUseRole::Take)); break;
    case stRelease: node.Uses.push_back(Use(scFacility, o[1], TUseRole::Give)); break;
    case stEnter: node.Uses.push_back(Use(scStorage, o[1], TUseRole::Take)); break;
    case stLeave: node.Uses.push_back(Use(scStorage, o[1], TUseRole::Give)); break;
    case stQueue: node.Uses.push_back(Use(scQueue, o[1], TUseRole::Take)); break;
    case stDepart: node.Uses.push_back(Use(scQueue, o[1], TUseRole::Give)); break;
    case stLink: node.Uses.push_back(Use(scChains, o[1], TUseRole::Take)); break;
    case stUnlink: node.Uses.push_back(Use(scChains, o[1], TUseRole::Give)); break;
    // LOGIC, like GATE below, has its entity in the second operand; the first says what is done or
    // asked.
    case stLogic: node.Uses.push_back(Use(scLogic, o[2], TUseRole::Change)); break;
    case stTabulate: node.Uses.push_back(Use(scTable, o[1], TUseRole::Change)); break;
    case stSavevalue: node.Uses.push_back(Use(scSavevalue, o[1], TUseRole::Change)); break;
    case stGate: {
        int condition = o[1].Value;
        // The condition code alone tells the entity's class: up to 2 a logic switch, 3 to 6 a
        // storage, above that a facility. Code 5, for example, gives scStorage.
        int cls = condition <= 2 ? scLogic : condition <= 6 ? scStorage : scFacility;
        node.Uses.push_back(Use(cls, o[2], TUseRole::Read, condition));
        break;
    }
    case stTest:
        AddSnaRead(node.Uses, o[2]);
        AddSnaRead(node.Uses, o[3]);
        break;
    default: break;
    }
}

void AddExits(TModelGraph& graph, const TStatement& st)
{
    const int k = st.Number;
    const auto& o = st.Operands;
    // Every exit goes through this helper. A target below 1, as ExitBlock returns for a parameter
    // or an SNA, adds no edge but sets UnknownExit, so a reader of the graph can tell that its
    // edges are not the whole story.
    auto add = [&](int to, TExitKind kind, std::string text = {}) {
        if (to >= 1)
            graph.Edges.push_back({k, to, kind, std::move(text)});
        else
            graph.UnknownExit = true;
    };
    switch (st.StatementType) {
    case stTerminate:
    case stLink:   // a linked transaction leaves only when an UNLINK sends it on
        return;
    case stTransfer: {
        // The mode selects among three forms: 0 is unconditional, 1000 and above is BOTH, and what
        // lies between is the chance of the B exit in thousandths.
        int mode = o[1].Value;
        if (mode == 0) {
            add(ExitBlock(o[2]), TExitKind::TransferA);
        } else if (mode >= 1000) {
            add(ExitBlock(o[2]), TExitKind::TransferA, "BOTH");
            add(ExitBlock(o[3]), TExitKind::TransferB, "BOTH");
        } else {
            // The two fractions add up to 1000: mode 250 writes ".750" on the A exit and ".250" on
            // the B exit.
            add(ExitBlock(o[2]), TExitKind::TransferA, Thousandths(1000 - mode));
            add(ExitBlock(o[3]), TExitKind::TransferB, Thousandths(mode));
        }
        return;
    }
    case stUnlink: {
        add(ExitBlock(o[2]), TExitKind::Unlinked, "iz lanca " + RefText(o[1].Ref));
        int on = ExitBlock(o[4]);
        // When D names the very next block, the edge counts as Next, so the drawing routes it
        // straight down like any other fall-through.
        add(on, on == k + 1 ? TExitKind::Next : TExitKind::UnlinkOn);
        return;
    }
    case stGate:
        add(k + 1, TExitKind::Next);
        // The test for an empty operand keeps a GATE without an alternate exit from reaching add
        // with 0, which would set UnknownExit. TEST does the same with its fourth operand.
        if (!o[3].Ref.IsEmpty())
            add(ExitBlock(o[3]), TExitKind::Alternate, "inace");
        return;
    case stTest:
        add(k + 1, TExitKind::Next);
        if (!o[4].Ref.IsEmpty())
            add(ExitBlock(o[4]), TExitKind::Alternate, "inace");
        return;
    default:
        // The last block also gets an edge to k + 1, a block that does not exist; BuildModelGraph
        // erases it afterwards, when the block count is known.
        add(k + 1, TExitKind::Next);
        return;
    }
}

}  // namespace

// Works in passes: collect the block statements by number, fill one node per number, then add the
// exits. The map holds pointers into model.Statements, which stay valid because the model is not
// changed here.
TModelGraph BuildModelGraph(const TAssembledModel& model)
{
    TModelGraph graph;
    std::map<int, const TStatement*> blocks;   // the last definition of every block
    for (const TStatement& st : model.Statements) {
        // Assigning by number lets a later definition replace an earlier one. The map's order also
        // yields the edges in block order and the highest number at its end.
        if (st.Kind == skBlock && st.Number >= 1)
            blocks[st.Number] = &st;
        else if (st.StatementType == stStart)
            graph.Starts.push_back({st.SourceLine, st.Operands[1].Value});
        else if (st.StatementType == stClear)
            graph.HasClear = true;
    }
    // This is the highest block number, not the number of blocks found. With blocks 1, 2 and 5 it
    // is 5, and nodes 3 and 4 keep Type 0, which DrawModelGraph takes as a sign to leave them out.
    // Node k - 1 therefore stays block k.
    const int count = blocks.empty() ? 0 : blocks.rbegin()->first;
    graph.Nodes.resize(static_cast<size_t>(count));
    for (int k = 1; k <= count; ++k)
        graph.Nodes[static_cast<size_t>(k - 1)].Block = k;
    for (const auto& [k, st] : blocks) {
        TGraphNode& node = graph.Nodes[static_cast<size_t>(k - 1)];
        node.Type = st->StatementType;
        node.Line = st->SourceLine;
        node.Label = NameText(st->Label);
        node.Operands = st->OperandText;
        AddUses(node, *st);
    }
    for (const auto& [k, st] : blocks)
        AddExits(graph, *st);
    // an exit to a block that the model does not have leads nowhere that can be drawn
    std::erase_if(graph.Edges, [count](const TGraphEdge& e) { return e.To > count; });
    return graph;
}

// Current and Total are copied from the run's blocks; Waiting is counted by walking three places
// where a transaction can stand: the current events chain, the wait groups and the user chains.
std::vector<TBlockFigures> CollectBlockFigures(const TRunState& run, int blockCount)
{
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    std::vector<TBlockFigures> figures(static_cast<size_t>(std::max(blockCount, 0)));
    for (int k = 1; k <= blockCount; ++k) {
        if (const TBlock* b = run.Store.Block(k)) {
            figures[static_cast<size_t>(k - 1)].Current = b->CurrentCount;
            figures[static_cast<size_t>(k - 1)].Total = b->TotalCount;
        }
    }
    // Block numbers outside 1..blockCount are ignored, so a transaction without a valid target
    // cannot index beyond the vector.
    auto waitsFor = [&](int block) {
        if (block >= 1 && block <= blockCount)
            ++figures[static_cast<size_t>(block - 1)].Waiting;
    };
    // Left on the current events chain at the end: refused by the block they try to enter next.
    for (const TTransaction* x = run.CurrentChain.First; x; x = x->Next)
        if (x->NextBlock != x->CurrentBlock)
            waitsFor(x->NextBlock);
    // Group pointers may be null. Each member counts once towards the block its group stands for,
    // whatever its own NextBlock says.
    for (const TWaitGroup* group : run.WaitGroups)
        if (group)
            for (const TTransaction* x = group->Members.First; x; x = x->Next)
                waitsFor(group->Block);
    // On a user chain: waiting in the LINK block for an UNLINK.
    const auto& chains = run.Store.UserChains;
    // Index Capacity itself is included, and the second test stops the loop where Slots ends. A
    // slot without a chain is skipped.
    for (std::int32_t c = 0; c <= chains.Capacity && static_cast<size_t>(c) < chains.Slots.size(); ++c)
        if (const TUserChain* chain = chains[c].get())
            for (const TTransaction* x = chain->Head; x; x = x->Next)
                waitsFor(x->CurrentBlock);
    return figures;
}

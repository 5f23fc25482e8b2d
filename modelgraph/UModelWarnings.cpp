// The warnings that the model's graph shows: what the run would not stop on but a student should see.
#include "UModelGraph.h"
#include "USimulator.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using TEntityKey = std::pair<int, int>;   // class, number; number 0: any of the class
using TEntitySet = std::set<TEntityKey>;

// An entry with number 0 stands for an entity known only at run time, so it satisfies a question
// about any number of that class. With {facility, 0} in the set, asking for facility 3 gives true.
// The reverse does not work: asking for number 0 finds nothing but a 0 entry, which is why callers
// skip uses whose own number is 0.
bool Holds(const TEntitySet& set, int cls, int number)
{
    return set.count({cls, number}) || set.count({cls, 0});
}

std::string Heading(const TGraphNode& node)
{
    std::string text = "Blok " + std::to_string(node.Block) + " (" + kStatementInfo[node.Type].Name;
    if (!node.Operands.empty())
        text += " " + node.Operands;
    return text + ", red " + std::to_string(node.Line) + "): ";
}

const char* EntityWord(int cls)
{
    switch (cls) {
    case scFacility: return "uredjaj";
    case scStorage: return "skladiste";
    case scQueue: return "red";
    case scChains: return "lanac";
    case scLogic: return "logicki prekidac";
    case scSavevalue: return "promenljiva";
    default: return "entitet";
    }
}

/// Where a transaction can go from each block: a LINK hands it to the B exits of the UNLINKs of its
/// chain; an UNLINK itself goes on by D.
std::vector<std::vector<int>> PathSuccessors(const TModelGraph& g)
{
    const size_t n = g.Nodes.size();
    // Indexed by block number, which starts at 1, so slot 0 stays unused. The edges' block numbers
    // index this table directly and must lie in 0..n.
    std::vector<std::vector<int>> next(n + 1);
    std::multimap<int, int> unlinkTargets;   // chain number (0: any) -> B
    for (const TGraphEdge& e : g.Edges) {
        if (e.Kind == TExitKind::Unlinked) {
            const TGraphNode* u = g.Node(e.From);
            // An UNLINK without a recorded use is stored under 0, as if it could empty any chain.
            // That errs towards more paths and so towards fewer warnings.
            unlinkTargets.insert({u && !u->Uses.empty() ? u->Uses[0].Number : 0, e.To});
        } else {
            next[static_cast<size_t>(e.From)].push_back(e.To);
        }
    }
    // This needs a second pass, because an UNLINK may stand before or after the LINK it serves and
    // all targets must be collected first. The LINK keeps its ordinary exits and gains the
    // targets. With UNLINKs of chain 3 to block 7 and of chain 5 to block 9, a LINK to chain 3
    // gains 7 only, while a LINK to chain 0 gains both.
    for (const TGraphNode& node : g.Nodes) {
        if (node.Type != stLink || node.Uses.empty())
            continue;
        const int chain = node.Uses[0].Number;
        for (const auto& [c, to] : unlinkTargets)
            if (c == chain || c == 0 || chain == 0)
                next[static_cast<size_t>(node.Block)].push_back(to);
    }
    return next;
}

// Any role other than Read counts as a change, and a use with number 0 counts against every number
// of its class, since it might hit this one at run time.
bool Changes(const TModelGraph& g, int cls, int number)
{
    for (const TGraphNode& node : g.Nodes)
        for (const TEntityUse& use : node.Uses)
            if (use.Class == cls && use.Role != TUseRole::Read && (use.Number == number || use.Number == 0))
                return true;
    return false;
}

/// The value of a TEST operand that nothing in the model can change; false when it can change.
bool StaticValue(const TModelGraph& g, const TAssembledModel& model, const TOperand& op, double& value)
{
    // The value is meaningful only when the result is true: several cases below set it to 0 before
    // they know whether the entity can change.
    if (op.Kind == okConstant) {
        value = op.Value;
        return true;
    }
    if (op.Kind != okSna || op.Arg.Indirect || op.Arg.Number <= 0)
        return false;
    const int n = op.Arg.Number;
    switch (op.SnaCode) {
    case snaX:
        if (Changes(g, scSavevalue, n))
            return false;
        // A savevalue without INITIAL starts at 0, and when several INITIALs name it the last one
        // in the model counts. With INITIAL X$LIM,3 and no block that writes LIM, the value is 3.
        value = 0;
        for (const TStatement& st : model.Statements)
            if (st.StatementType == stInitial && !st.Operands[1].Ref.Indirect && st.Operands[1].Ref.Number == n)
                value = st.Operands[2].Value;
        return true;
    // An entity that no block changes stays empty and unused, so its contents and counts remain 0.
    // Attributes not listed in this switch reach the default and are treated as able to change.
    case snaQ: case snaQC: case snaQM: case snaQZ:
        value = 0;
        return !Changes(g, scQueue, n);
    case snaF: case snaFC:
        value = 0;
        return !Changes(g, scFacility, n);
    case snaS: case snaSC: case snaSM:
        value = 0;
        return !Changes(g, scStorage, n);
    case snaCH: case snaCC: case snaCM:
        value = 0;
        return !Changes(g, scChains, n);
    default:
        return false;
    }
}

}  // namespace

// Works in stages that build on each other: successors, blocks reachable from a GENERATE, entities
// taken before and given back after each block, then the checks. Block warnings come out in the
// order of the nodes, followed by the START warnings, which carry block 0 because they belong to
// no block.
std::vector<TModelWarning> ModelWarnings(const TModelGraph& g, const TAssembledModel& model)
{
    std::vector<TModelWarning> warnings;
    const size_t n = g.Nodes.size();
    auto warn = [&](const TGraphNode& node, const std::string& why) {
        warnings.push_back({node.Block, node.Line, Heading(node) + why});
    };
    const std::vector<std::vector<int>> next = PathSuccessors(g);
    std::vector<std::vector<int>> prev(n + 1);
    for (size_t k = 1; k <= n; ++k)
        for (int s : next[k])
            prev[static_cast<size_t>(s)].push_back(static_cast<int>(k));

    // reachable from a GENERATE
    std::vector<bool> reached(n + 1, false);
    std::vector<int> work;
    for (const TGraphNode& node : g.Nodes)
        if (node.Type == stGenerate) {
            // Blocks are marked when pushed, not when popped, so each enters the work list at most
            // once and loops in the model cannot keep the search going.
            reached[static_cast<size_t>(node.Block)] = true;
            work.push_back(node.Block);
        }
    while (!work.empty()) {
        int k = work.back();
        work.pop_back();
        for (int s : next[static_cast<size_t>(k)])
            if (!reached[static_cast<size_t>(s)]) {
                reached[static_cast<size_t>(s)] = true;
                work.push_back(s);
            }
    }

    // entities taken on some path before each block, and given back on some path after it
    auto takes = [](const TGraphNode& node, TEntitySet& set) {
        for (const TEntityUse& use : node.Uses)
            if (use.Role == TUseRole::Take)
                set.insert({use.Class, use.Number});
    };
    auto gives = [](const TGraphNode& node, TEntitySet& set) {
        for (const TEntityUse& use : node.Uses)
            if (use.Role == TUseRole::Give)
                set.insert({use.Class, use.Number});
    };
    // The sets describe what happens strictly before or after a block. Its own take or give is
    // left out unless a loop leads back to it.
    std::vector<TEntitySet> before(n + 1), after(n + 1);
    // Repeats until no set grows, because a loop can bring an entity back to a block already
    // visited. The sets start empty, only gain members and draw them from the finite uses in the
    // graph, so the repetition ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 1; k <= n; ++k) {
            if (!reached[k])
                continue;
            TEntitySet in;
            for (int p : prev[k]) {
                in.insert(before[static_cast<size_t>(p)].begin(), before[static_cast<size_t>(p)].end());
                takes(g.Nodes[static_cast<size_t>(p - 1)], in);
            }
            // Comparing sizes is enough: the new set contains everything the old one had, so equal
            // size means equal content.
            if (in.size() != before[k].size()) {
                before[k] = std::move(in);
                changed = true;
            }
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        // Running from the last block to the first lets a RELEASE near the end reach the earlier
        // blocks in a single pass when the path is straight. Further passes are needed for jumps
        // backwards.
        for (size_t k = n; k >= 1; --k) {
            TEntitySet out;
            for (int s : next[k]) {
                out.insert(after[static_cast<size_t>(s)].begin(), after[static_cast<size_t>(s)].end());
                gives(g.Nodes[static_cast<size_t>(s - 1)], out);
            }
            if (out.size() != after[k].size()) {
                after[k] = std::move(out);
                changed = true;
            }
        }
    }

    std::set<int> unlinkedChains;   // 0: an UNLINK whose chain only the run knows
    for (const TGraphNode& node : g.Nodes)
        if (node.Type == stUnlink && !node.Uses.empty())
            unlinkedChains.insert(node.Uses[0].Number);

    for (const TGraphNode& node : g.Nodes) {
        if (node.Type == 0)
            continue;
        const size_t k = static_cast<size_t>(node.Block);
        if (!reached[k]) {
            // an exit named by a parameter may lead anywhere
            if (!g.UnknownExit)
                warn(node, "nijedna transakcija ne moze da stigne do ovog bloka");
            // An unreachable block gets at most this one warning, as the path checks below would
            // say nothing useful about it.
            continue;
        }
        for (const TEntityUse& use : node.Uses) {
            if (use.Number == 0)
                continue;
            // The warning needs the take to be missing from every path. If a TRANSFER can jump
            // over QUEUE LIN to DEPART LIN, the path through the QUEUE still puts LIN in the set
            // and nothing is reported.
            if (use.Role == TUseRole::Give && use.Class != scChains && !Holds(before[k], use.Class, use.Number)) {
                const char* first = use.Class == scFacility ? "SEIZE" : use.Class == scStorage ? "ENTER" : "QUEUE";
                warn(node, std::string("ni na jednom putu od GENERATE do ovog bloka nema bloka ") + first + " za " +
                               EntityWord(use.Class) + " " + use.Name);
            }
            if (use.Role == TUseRole::Take && use.Class != scChains && !Holds(after[k], use.Class, use.Number)) {
                const char* then = use.Class == scFacility ? "RELEASE" : use.Class == scStorage ? "LEAVE" : "DEPART";
                warn(node, std::string("ni na jednom putu posle ovog bloka nema bloka ") + then + " za " +
                               EntityWord(use.Class) + " " + use.Name);
            }
            // Chains are compared with all UNLINKs of the model instead of those further along the
            // path, since the transaction that unlinks is another one than the one that waits.
            if (use.Role == TUseRole::Take && use.Class == scChains && !unlinkedChains.count(use.Number) &&
                !unlinkedChains.count(0))
                warn(node, "nijedan UNLINK ne izvodi transakcije iz lanca " + use.Name);
        }
        if (node.Type == stGate && !node.Uses.empty()) {
            const TEntityUse& use = node.Uses[0];
            // shut at the start (a switch reset, a facility free, a storage empty) and never changed
            const bool shutAtStart = use.Condition == 2 || use.Condition == 8 || use.Condition == 4 || use.Condition == 5;
            if (use.Number != 0 && shutAtStart && !Changes(g, use.Class, use.Number))
                warn(node, std::string("uslov cita ") + EntityWord(use.Class) + " " + use.Name +
                               " koji nista u modelu ne menja: zatvoren je od pocetka i nikad se ne otvara");
        }
        if (node.Type == stTest) {
            const TStatement* st = nullptr;
            for (const TStatement& s : model.Statements)
                if (s.Kind == skBlock && s.Number == node.Block)
                    st = &s;
            double a = 0, b = 0;
            // RelationHolds gives an optional result, and value_or(true) keeps quiet when the
            // relation cannot be decided. For TEST G 1,2 both sides are constant, 1 is not greater
            // than 2, and the block is warned about.
            if (st && StaticValue(g, model, st->Operands[2], a) && StaticValue(g, model, st->Operands[3], b) &&
                !RelationHolds(st->Operands[1].Value, a, b).value_or(true))
                warn(node, "uslov cita samo ono sto nista u modelu ne menja: nije ispunjen i nikad nece biti");
        }
    }

    // Can any START's count be reached? Only GENERATEs with a written limit bound the arrivals.
    if (!g.Starts.empty() && !g.HasClear) {
        long long arrivals = 0;
        bool bounded = true, anyGenerate = false;
        long long largestCount = 0;
        bool countsKnown = true;
        for (const TStatement& st : model.Statements) {
            if (st.Kind != skBlock)
                continue;
            if (st.StatementType == stGenerate) {
                anyGenerate = true;
                const TOperand& d = st.Operands[4];
                // A limit that is not a constant, or that equals the largest 32-bit int, leaves
                // the arrivals unbounded. One such GENERATE is enough to switch off the comparison
                // with the limits.
                if (d.Kind != okConstant || d.Value == 2147483647)
                    bounded = false;
                else
                    arrivals += std::max(d.Value, 0);
            } else if (st.StatementType == stTerminate) {
                if (st.Operands[1].Kind != okConstant)
                    countsKnown = false;
                else
                    largestCount = std::max<long long>(largestCount, st.Operands[1].Value);
            }
        }
        for (const TGraphStart& start : g.Starts) {
            // One TERMINATE whose count is not a constant silences both START warnings, because
            // the largest possible decrement is then unknown.
            if (start.Count <= 0 || !countsKnown || !anyGenerate)
                continue;
            std::string head = "START " + std::to_string(start.Count) + " (red " + std::to_string(start.Line) + "): ";
            if (largestCount == 0)
                warnings.push_back({0, start.Line, head + "nijedan TERMINATE ne umanjuje brojac zavrsetaka"});
            else if (bounded && arrivals * largestCount < start.Count)
                warnings.push_back({0, start.Line, head + "GENERATE blokovi stvaraju najvise " + std::to_string(arrivals) +
                                                       " transakcija, a TERMINATE umanjuje brojac najvise za " +
                                                       std::to_string(largestCount) + ", pa se brojac ne moze dostici"});
        }
    }
    return warnings;
}

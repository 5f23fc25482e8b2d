// Helpers for the simulator's tests: a recording host, runs of model text, and a chain checker.
#pragma once

#include "UAsm.h"
#include "UPrepareSimulation.h"
#include "USimulatorEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

/// A host that records what the simulator shows.
class TRecordingHost : public TSimulatorHost {
public:
    std::vector<std::string> Messages;
    int Beeps = 0;

    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void Beep() override { ++Beeps; }
    int HostWidth() const override { return 800; }
    const std::string& LastMessage() const { return Messages.back(); }
};

/// Model lines joined with CR LF; a line that starts with a blank has no label.
inline std::string Model(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

/// Assembles the text, which must be free of errors.
inline const TAssembledModel& AssembleClean(const std::string& source)
{
    std::unique_ptr<TMSLst> listing;
    const bool errors = AssembleSource(
        source, [](int n) { return std::optional<std::string>("asm " + std::to_string(n)); }, listing);
    EXPECT_FALSE(errors) << listing->Text();
    return AssembledModel();
}

/// Assembles the text and runs it with the program's GPSS.ERR.
inline TRunState& Simulate(const std::string& source, TRecordingHost& host)
{
    RunSimulation(host, AssembleClean(source), "GPSS.ERR");
    return RunState();
}

/// Assembles the text, prepares its first batch and primes its GENERATE blocks, for tests that
/// then step the clock themselves.
inline TRunState& Prepare(const std::string& source, TRecordingHost& host)
{
    TRunState& run = RunState();
    InitRun(run, host, AssembleClean(source), "GPSS.ERR");
    PrepareBatch(run);
    StartGenerators(run);
    return run;
}

/// One clock update and one scan; returns the relative clock.
inline std::int32_t Step(TRunState& run)
{
    UpdateClock(run);
    ScanCurrentChain(run);
    return run.RelativeClock;
}

/// The error number of a run of the text; 0 for a complete run.
inline int RunError(const std::string& source)
{
    TRecordingHost host;
    return Simulate(source, host).ErrorNumber;
}

/// A fresh run state over an empty model, for tests that drive the engine by hand.
inline TRunState& FreshRun(TRecordingHost& host)
{
    static const TAssembledModel empty;
    InitRun(RunState(), host, empty, "GPSS.ERR");
    return RunState();
}

/// The current events chain's order as it is defined: higher priority first, then earlier time;
/// the order keys must agree with it.
inline bool GoesBeforeInCurrent(const TTransaction& x, const TTransaction& y)
{
    return y.Priority < x.Priority || (y.Priority == x.Priority && y.Time > x.Time);
}

/// The whole current events chain in its order: TRunState::CurrentChain and the wait groups.
inline std::vector<const TTransaction*> WholeCurrentChain(const TRunState& run)
{
    std::vector<const TTransaction*> chain;
    for (const TTransaction* x = run.CurrentChain.First; x; x = x->Next)
        chain.push_back(x);
    for (const TWaitGroup* g : run.WaitGroups)
        for (const TTransaction* x = g->Members.First; x; x = x->Next)
            chain.push_back(x);
    std::stable_sort(chain.begin(), chain.end(),
                     [](const TTransaction* a, const TTransaction* b) { return ChainOrder(*a, *b); });
    return chain;
}

/// A user chain's order and index: in the order it is known to be in, and while the index is in use
/// one entry for every value of its parameter, naming the first member that has it.
inline std::string UserChainIndexProblem(const TUserChain& c)
{
    const TUserChainIndex& index = c.Index;
    auto value = [](const TTransaction* x, std::int32_t p) {
        return x->Params ? (*x->Params)[static_cast<size_t>(p)] : 0;
    };
    if (index.Parameter() != 0 && index.SortedBy() != index.Parameter())
        return "in use for a parameter whose order the chain is not known to be in";
    if (const std::int32_t p = index.SortedBy())
        for (const TTransaction* y = c.Head; y && y->Next; y = y->Next)
            if (value(y->Next, p) < value(y, p))
                return "the chain is out of the order of P" + std::to_string(p);
    const std::int32_t p = index.Parameter();
    if (p == 0)
        return index.Entries().empty() ? "" : "entries while not in use";
    TUserChainIndex::TEntries expected;
    for (TTransaction* y = c.Head; y; y = y->Next)
        expected.emplace(value(y, p), y);   // the first of each value stays
    return expected == index.Entries() ? "" : "an entry does not name the first of its value";
}

/// Every problem with the chains of the run: links that disagree, a chain out of order, a
/// transaction on the wrong chain or on two, a live record that no chain holds, a dangling holder.
inline std::vector<std::string> ChainProblems(const TRunState& run)
{
    std::vector<std::string> problems;
    std::set<const TTransaction*> seen;
    auto say = [&](const std::string& what) { problems.push_back(what); };
    auto walk = [&](const char* name, const TTransaction* first, const TTransaction* last, int code,
                    bool (*ordered)(const TTransaction&, const TTransaction&)) {
        const TTransaction* prev = nullptr;
        for (const TTransaction* x = first; x; prev = x, x = x->Next) {
            if (!seen.insert(x).second)
                say(std::string(name) + ": a transaction held twice");
            if (x->Prev != prev)
                say(std::string(name) + ": Prev disagrees with Next");
            if (x->Chain != code)
                say(std::string(name) + ": Chain is " + std::to_string(x->Chain));
            if (prev && ordered && ordered(*x, *prev))
                say(std::string(name) + ": out of order");
        }
        if (last != prev)
            say(std::string(name) + ": last is not the end of the links");
    };
    // the current chain lies on its own list and on those of the wait groups, each in the order of
    // the keys, which must be the chain's order
    auto keyOrder = [](const TTransaction& x, const TTransaction& y) { return !ChainOrder(y, x); };
    walk("current", run.CurrentChain.First, run.CurrentChain.Last, chCurrent, keyOrder);
    for (size_t i = 0; i < run.WaitGroups.size(); ++i) {
        const TWaitGroup* g = run.WaitGroups[i];
        if (!g->Members.First)
            say("an empty wait group is listed");
        if (g->Slot != i || g->Number == 0 || g->Number >= run.GroupByNumber.size() ||
            run.GroupByNumber[g->Number] != g)
            say("a wait group's slot or number disagrees");
        walk("wait group", g->Members.First, g->Members.Last, chCurrent, keyOrder);
        for (const TTransaction* x = g->Members.First; x; x = x->Next)
            if (x->Group != g->Number)
                say("a wait group's member names another group");
    }
    for (const TTransaction* x = run.CurrentChain.First; x; x = x->Next)
        if (x->Group)
            say("a transaction of the current chain names a wait group");
    {
        const std::vector<const TTransaction*> chain = WholeCurrentChain(run);
        for (size_t i = 1; i < chain.size(); ++i)
            if (GoesBeforeInCurrent(*chain[i], *chain[i - 1]))
                say("the order keys disagree with the current chain's order");
    }
    walk("future", run.FutureChain.First, run.FutureChain.Last, chFuture, GoesBeforeInFuture<TTransaction, TTransaction>);
    // the future index: its count of the chain, and while in use one entry for every run of equal
    // time and priority, naming its last member
    {
        const TFutureIndex& index = run.FutureIndex;
        const auto& entries = index.Entries();
        std::int64_t length = 0;
        size_t runs = 0;
        for (const TTransaction* x = run.FutureChain.First; x; x = x->Next) {
            ++length;
            if (!index.Active() || (x->Next && x->Next->Time == x->Time && x->Next->Priority == x->Priority))
                continue;
            ++runs;
            const auto it = entries.find(TFutureKey{x->Time, x->Priority});
            if (it == entries.end())
                say("future index: a time and priority of the chain is missing");
            else if (it->second != x)
                say("future index: the entry is not the last of its time and priority");
        }
        if (index.Active() && index.Length() != length)
            say("future index: counts " + std::to_string(index.Length()) + " of " + std::to_string(length));
        if (index.Active() && length < TFutureIndex::kDropBelow)
            say("future index: in use at the length " + std::to_string(length));
        if (entries.size() != runs)
            say("future index: " + std::to_string(entries.size()) + " entries for " + std::to_string(runs) +
                " runs of the chain");
    }
    for (const auto& c : run.Store.UserChains.Slots)
        if (c) {
            const size_t before = seen.size();
            walk("user chain", c->Head, c->Tail, chUser, nullptr);
            if (static_cast<int>(seen.size() - before) != c->Contents)
                say("user chain: Contents differs from its members");
            if (const std::string problem = UserChainIndexProblem(*c); !problem.empty())
                say("user chain index: " + problem);
        }
    for (const auto& f : run.Store.Facilities.Slots)
        if (f) {
            int depth = 0;
            for (const TTransaction* x = f->PreemptedStack; x; x = x->Next, ++depth) {
                if (!seen.insert(x).second)
                    say("preempted stack: a transaction held twice");
                if (x->Chain != chPreempted)
                    say("preempted stack: Chain is " + std::to_string(x->Chain));
            }
            if (depth != f->Preempted)
                say("preempted stack: Preempted differs from its depth");
        }
    if (static_cast<std::int64_t>(seen.size()) != run.Pool.Live())
        say("live transactions " + std::to_string(run.Pool.Live()) + ", on chains " + std::to_string(seen.size()));
    for (const auto& f : run.Store.Facilities.Slots)
        if (f && f->Holder && !seen.count(f->Holder))
            say("a facility's holder is on no chain");
    return problems;
}

/// A statement built by hand: type, number and operands from slot 1 on.
inline TStatement Statement(int type, std::int32_t number = 0, std::initializer_list<TOperand> operands = {})
{
    TStatement st;
    st.StatementType = type;
    st.Kind = type >= 1 && type <= kStatementTypeCount ? kStatementInfo[static_cast<size_t>(type)].Kind : 0;
    st.Number = number;
    int slot = 0;
    for (const TOperand& o : operands)
        st.Operands[static_cast<size_t>(++slot)] = o;
    return st;
}

/// An operand that refers to entity or block n.
inline TOperand Ref(std::int32_t n)
{
    TOperand o;
    o.Kind = okEntity;
    o.Ref.Number = n;
    return o;
}

/// An SNA operand with a direct argument.
inline TOperand SnaOf(int code, std::int32_t arg = 0)
{
    TOperand o;
    o.Kind = okSna;
    o.SnaCode = static_cast<std::uint8_t>(code);
    o.Arg.Number = arg;
    return o;
}

inline TOperand Const(std::int32_t v) { return TOperand::Constant(v); }

/// Runs a statement table built by hand.
inline TRunState& SimulateTable(TAssembledModel& model, TRecordingHost& host)
{
    RunSimulation(host, model, "GPSS.ERR");
    return RunState();
}

#define EXPECT_CHAINS_SOUND(run) EXPECT_EQ(ChainProblems(run), std::vector<std::string>{})

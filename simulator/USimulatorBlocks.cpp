// USimulatorBlocks: the block dispatcher's routine table, the entry test and the flow blocks.
#include "USimulatorBlocks.h"

#include "UPrepareSimulation.h"

#include <array>
#include <cstdlib>

void BlockError(TRunState& run, int number)
{
    if (run.ActiveTransaction)
        run.ActiveTransaction->Moved = false;   // the transaction stays where it is
    SimulationError(run, number);
}

TOperandValues EvaluateBlockOperands(TRunState& run, const TBlock& block)
{
    TOperandValues v{};
    const int count = BlockOperandCount(block.BlockType);
    for (int i = 1; i <= count; ++i)
        v[static_cast<size_t>(i)] = EvaluateOperand(run, block.Operands[static_cast<size_t>(i)]);
    return v;
}

namespace {

bool IsFunctionReference(const TBlockOperand& operand)
{
    return operand.OperandKind == boSna && operand.Sna.SnaCode == snaFN;
}

}  // namespace

void ChoosePlainEntry(TBlock& block, bool general)
{
    block.PlainEntry = peNone;
    block.MayWait = !general && MayWaitAt(block);
    if (block.BlockType == stGenerate) {
        const auto& op = block.Operands;
        block.SpreadIsFunction = IsFunctionReference(op[2]);
        block.PlainArrival = !general && FixedNumber(op[1], block.ArrivalMean) &&
                             FixedNumber(op[3], block.ArrivalOffset) && FixedNumber(op[4], block.ArrivalLimit) &&
                             FixedNumber(op[5], block.ArrivalPriority);
        return;
    }
    std::int32_t n = 0;
    if (!general && block.BlockType == stGate) {
        // M a condition code, n and the exit C plain numbers
        std::int32_t m = 0, exit = 0;
        if (FixedNumber(block.Operands[1], m) && m >= 1 && m <= 8 && FixedNumber(block.Operands[2], n) && n >= 0 &&
            FixedNumber(block.Operands[3], exit)) {
            block.PlainEntry = peGate;
            block.PlainEntity = n;
            block.PlainB = m;
            block.PlainExit = exit >= 1 ? exit : 0;
        }
        return;
    }
    if (general || !FixedNumber(block.Operands[1], n) || n < 0)
        return;
    switch (block.BlockType) {
    case stQueue: block.PlainEntry = peQueue; break;
    case stDepart: block.PlainEntry = peDepart; break;
    case stSeize: block.PlainEntry = peSeize; break;
    case stRelease: block.PlainEntry = peRelease; break;
    case stEnter: block.PlainEntry = peEnter; break;
    case stLeave: block.PlainEntry = peLeave; break;
    case stTerminate: block.PlainEntry = peTerminate; break;
    case stAdvance:
        if (IsFunctionReference(block.Operands[2]))
            block.PlainEntry = peAdvanceFunction;   // A times the function, evaluated at each entry
        else if (FixedNumber(block.Operands[2], block.PlainB) && block.PlainB >= 0)
            block.PlainEntry = peAdvance;
        else
            return;
        break;
    default: return;
    }
    block.PlainEntity = n;
}

namespace {

/// P(n) or X(n) by the mode: replace, add or subtract the truncated value.
std::int32_t Combine(std::int32_t old, double mode, double value)
{
    if (mode != 0)
        value *= mode;
    const std::int64_t factor = std::llabs(static_cast<long long>(TruncToInt(mode)));
    return static_cast<std::int32_t>(static_cast<std::int64_t>(old) * factor + TruncToInt(value));
}

/// LeaveDecision from the block that x is in.
void LeaveDecision(TRunState& run, TTransaction& x, std::int32_t k)
{
    LeaveDecision(x, run.Store.Block(x.CurrentBlock), k);
}

// ADVANCE A,B: waits A plus or minus B, rounded
void BlockAdvance(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const double a = EvaluateOperand(run, block.Operands[1]);
    const double b = EvaluateOperand(run, block.Operands[2]);
    TBlock* from = run.Store.Block(x.CurrentBlock);
    if (IsFunctionReference(block.Operands[2]))
        AdvanceTimesFunction(run, x, from, block, k, a, b);
    else
        Advance(run, x, from, block, k, a, b);
}

// TERMINATE A: the transaction leaves the model, the count falls by A
void BlockTerminate(TRunState& run, TBlock& block, std::int32_t)
{
    Terminate(run, *run.ActiveTransaction, TruncToInt(OnlyOperand(run, block)));
}

// TRANSFER S,A,B: a fraction S/1000 goes to B; BOTH tries A, then B
void BlockTransfer(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const TOperandValues v = EvaluateBlockOperands(run, block);
    const std::int32_t s = TruncToInt(v[1]);
    const std::int32_t a = TruncToInt(v[2]);
    const std::int32_t b = TruncToInt(v[3]);
    EnterDecision(x, block);
    if (s != 1000) {
        TRandomGenerator& g = run.Store.InternalGenerators[3];
        NextRandom(g);
        x.NextBlock = g.Value >= s ? a : b;
    } else if (CanEnter(run, a)) {
        x.NextBlock = a;
    } else if (CanEnter(run, b)) {
        x.NextBlock = b;
    } else {
        x.Moved = false;
    }
    LeaveDecision(run, x, k);
}

bool Relation(TRunState& run, std::int32_t r, double a, double b)
{
    if (const std::optional<bool> holds = RelationHolds(r, a, b))
        return *holds;
    SimulationError(run, 24);
    return false;
}


// TEST R A,B,C: on when A R B holds, else to C or wait
void BlockTest(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const TOperandValues v = EvaluateBlockOperands(run, block);
    const std::int32_t r = TruncToInt(v[1]);
    const std::int32_t c = TruncToInt(v[4]);
    EnterDecision(x, block);
    DecideExit(x, Relation(run, r, v[2], v[3]), c, k);
    LeaveDecision(run, x, k);
}

bool GateCondition(TRunState& run, std::int32_t m, std::int32_t n)
{
    TEntityStore& st = run.Store;
    switch (m) {
    case 1: case 2:
        if (!EnsureEntity(run, st.LogicSwitches, n))
            return false;
        return GateOpen(m, st.LogicSwitches[n], nullptr, nullptr);
    case 3: case 4: case 5: case 6: {
        const TStorage* s = st.Storages.Holds(n) ? st.Storages[n].get() : nullptr;
        if (!s) {
            SimulationError(run, 33);
            return false;
        }
        return GateOpen(m, 0, s, nullptr);
    }
    case 7: case 8:
        return GateOpen(m, 0, nullptr, st.Facilities.Holds(n) ? st.Facilities[n].get() : nullptr);
    default:
        SimulationError(run, 26);
        return false;
    }
}

// GATE M n,C: on when the condition holds, else to C or wait
void BlockGate(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const TOperandValues v = EvaluateBlockOperands(run, block);
    const std::int32_t m = TruncToInt(v[1]);
    const std::int32_t n = TruncToInt(v[2]);
    const std::int32_t c = TruncToInt(v[3]);
    EnterDecision(x, block);
    DecideExit(x, GateCondition(run, m, n), c, k);
    LeaveDecision(run, x, k);
}

// LOGIC M n: reset, set or invert switch n
void BlockLogic(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const TOperandValues v = EvaluateBlockOperands(run, block);
    const std::int32_t m = TruncToInt(v[1]);
    const std::int32_t n = TruncToInt(v[2]);
    auto& switches = run.Store.LogicSwitches;
    if (!EnsureEntity(run, switches, n)) {
        x.Moved = false;
        return;
    }
    CountChange(run, wkSwitches);
    switch (m) {
    case 1: switches[n] = 0; break;
    case 2: switches[n] = 1; break;
    case 3: switches[n] = static_cast<std::uint8_t>(1 - switches[n]); break;
    default: SimulationError(run, 25); break;
    }
    Accept(x, k);
}

// ASSIGN A,B: parameter A replaced by B, or B added (A+) or subtracted (A-)
void BlockAssign(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const TOperandValues v = EvaluateBlockOperands(run, block);
    const std::int32_t n = TruncToInt(v[1]);
    if (n < 1 || n > 25)
        return BlockError(run, 35);
    if (!x.Params)
        x.Params = std::make_unique<TParams>();
    std::int32_t& p = (*x.Params)[static_cast<size_t>(n)];
    p = Combine(p, v[2], v[3]);
    Accept(x, k);
}

// SAVEVALUE A,B: savevalue A replaced by B, or B added or subtracted
void BlockSavevalue(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const TOperandValues v = EvaluateBlockOperands(run, block);
    const TBlockOperand& a = block.Operands[1];
    std::int32_t n;
    if (a.OperandKind == boSna) {
        if (a.Sna.SnaCode != snaX)
            return BlockError(run, 5);
        n = a.Sna.ArgValue;   // the number as written, not the savevalue's value
    } else {
        n = TruncToInt(v[1]);
    }
    auto& savevalues = run.Store.Savevalues;
    if (!EnsureEntity(run, savevalues, n)) {
        x.Moved = false;
        return;
    }
    CountChange(run, wkSavevalues);
    savevalues[n] = Combine(savevalues[n], v[2], v[3]);
    Accept(x, k);
}

// MARK: M1 measures from here
void BlockMark(TRunState& run, TBlock&, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    x.MarkTime = run.AbsoluteClock;
    Accept(x, k);
}

}  // namespace

bool CanEnter(TRunState& run, std::int32_t j)
{
    TBlock* block = run.Store.Block(j);
    if (!block) {
        SimulationError(run, 3);
        return false;
    }
    const std::int32_t n = TruncToInt(EvaluateOperand(run, block->Operands[1]));
    TEntityStore& st = run.Store;
    switch (block->BlockType) {
    case stEnter: {
        if (!EnsureEntity(run, st.Storages, n))
            return false;
        const TStorage* s = st.Storages[n].get();
        if (!s) {
            SimulationError(run, 33);
            return false;
        }
        return s->Contents < s->Capacity;
    }
    case stSeize:
        return CanSeize(run, n);
    default:
        return true;
    }
}

bool CanSeize(TRunState& run, std::int32_t n)
{
    const TEntityStore& st = run.Store;
    if (n > st.Facilities.Capacity || n < 0) {
        SimulationError(run, n < 0 ? seEntityOutsideTable : 38);
        return false;
    }
    const TFacility* f = st.Facilities[n].get();
    return !f || !f->Busy || CanPreempt(*f, run.ActiveTransaction->Priority);
}

// {====== refusals asked again from the entities alone (the scan's wait groups)

namespace {

/// Whether an entry into block b by a transaction of this priority would surely be refused now,
/// as the SEIZE and ENTER routines and TRANSFER BOTH's test of its exits refuse it, with no effect.
bool EntrySurelyRefused(TRunState& run, const TBlock* b, std::int32_t priority)
{
    if (!b || (b->BlockType != stSeize && b->BlockType != stEnter) || !ReadsWithoutEffect(run, b->Operands[1]))
        return false;
    const std::int32_t n = TruncToInt(EvaluateOperand(run, b->Operands[1]));
    const TEntityStore& st = run.Store;
    if (b->BlockType == stSeize) {
        const TFacility* f = n >= 0 && n <= st.Facilities.Capacity ? st.Facilities[n].get() : nullptr;
        return f && f->Busy && !CanPreempt(*f, priority);
    }
    const TStorage* s = n >= 0 && n <= st.Storages.Threshold ? st.Storages[n].get() : nullptr;
    return s && s->Contents >= s->Capacity;
}

/// A plain number operand that is 1 or more: an alternate exit, so that the block never refuses.
bool FixedExit(const TBlockOperand& a)
{
    std::int32_t n = 0;
    return FixedNumber(a, n) && n >= 1;
}

}  // namespace

bool MayRefuseFromEntities(const TBlock& block)
{
    const auto& op = block.Operands;
    std::int32_t n = 0;
    // the kind of block first: most blocks never refuse, and preparation asks of every block
    switch (block.BlockType) {
    case stTest:
        if (FixedExit(op[4]))
            return false;
        break;
    case stGate:
        if (FixedExit(op[3]))
            return false;
        break;
    case stTransfer:
        if (!FixedNumber(op[1], n) || n != 1000)   // BOTH
            return false;
        break;
    case stSeize: case stEnter: break;
    default: return false;
    }
    for (int i = 1; i <= BlockOperandCount(block.BlockType); ++i)
        if (!ReadsEntitiesOnly(op[static_cast<size_t>(i)]))
            return false;
    return true;
}

namespace {

constexpr std::uint32_t Bit(TWatchKind kind)
{
    return 1u << kind;
}

/// The TWatchKind bits of what an operand that reads entities alone reads.
std::uint32_t OperandWatches(const TBlockOperand& a)
{
    if (a.OperandKind != boSna)
        return 0;
    switch (a.Sna.SnaCode) {
    case snaC1: return Bit(wkClock);
    case snaCC: case snaCH: case snaCM: return Bit(wkUserChains);
    case snaCA: case snaCT: return Bit(wkUserChains) | Bit(wkClock);
    case snaF: case snaFC: return Bit(wkFacilities);
    case snaFR: case snaFT: return Bit(wkFacilities) | Bit(wkClock);
    case snaQ: case snaQC: case snaQM: case snaQZ: return Bit(wkQueues);
    case snaQA: case snaQT: case snaQX: return Bit(wkQueues) | Bit(wkClock);
    case snaR: case snaS: case snaSC: case snaSM: return Bit(wkStorages);
    case snaSA: case snaSR: case snaST: return Bit(wkStorages) | Bit(wkClock);
    case snaTB: case snaTC: case snaTD: return Bit(wkTables);
    case snaX: return Bit(wkSavevalues);
    default: return kWatchEverything;   // the block counts change at every entry
    }
}

}  // namespace

std::uint32_t RefusalWatches(const TRunState& run, const TBlock& block)
{
    const auto& op = block.Operands;
    std::uint32_t w = 0;
    for (int i = 1; i <= BlockOperandCount(block.BlockType); ++i)
        w |= OperandWatches(op[static_cast<size_t>(i)]);
    constexpr std::uint32_t kSeizing = Bit(wkFacilities) | Bit(wkHolders);
    std::int32_t n = 0;
    switch (block.BlockType) {
    case stGate:
        if (!FixedNumber(op[1], n))
            return w | kSeizing | Bit(wkStorages) | Bit(wkSwitches);
        return w | (n <= 2 ? Bit(wkSwitches) : n <= 6 ? Bit(wkStorages) : Bit(wkFacilities));
    case stEnter: return w | Bit(wkStorages);
    case stSeize: return w | kSeizing;
    case stTransfer:
        // the exits' SEIZE and ENTER operands too: exits named by plain numbers stay the same blocks
        for (int i = 2; i <= 3; ++i) {
            if (!FixedNumber(op[static_cast<size_t>(i)], n))
                return kWatchEverything;
            if (const TBlock* exit = run.Store.Block(n))
                w |= OperandWatches(exit->Operands[1]);
        }
        return w | kSeizing | Bit(wkStorages);
    default: return w;
    }
}

bool RefusalStillHolds(TRunState& run, TWaitGroup& group)
{
    const std::uint64_t changes = WatchedChanges(run, group.Watches);
    if (changes != group.SeenChanges) {
        group.SeenChanges = changes;
        group.SeenRefused = RefusedAgain(run, *group.Refuser, group.Priority);
    }
    return group.SeenRefused;
}

bool RefusedAgain(TRunState& run, const TBlock& block, std::int32_t priority)
{
    const int count = BlockOperandCount(block.BlockType);
    for (int i = 1; i <= count; ++i)
        if (!ReadsWithoutEffect(run, block.Operands[static_cast<size_t>(i)]))
            return false;
    const TEntityStore& st = run.Store;
    switch (block.BlockType) {
    case stTest: {
        const TOperandValues v = EvaluateBlockOperands(run, block);
        const std::int32_t r = TruncToInt(v[1]);
        // a relation outside 1..6 is an error, an exit a move elsewhere: the retry is made
        return r >= 1 && r <= 6 && TruncToInt(v[4]) < 1 && !Relation(run, r, v[2], v[3]);
    }
    case stGate: {
        const TOperandValues v = EvaluateBlockOperands(run, block);
        const std::int32_t m = TruncToInt(v[1]);
        const std::int32_t n = TruncToInt(v[2]);
        if (TruncToInt(v[3]) >= 1 || m < 1 || m > 8)
            return false;
        if (m <= 2 && (n < 0 || n > st.LogicSwitches.Threshold))
            return false;   // the switch table would grow, or the number is outside it
        if (m >= 3 && m <= 6 && !(st.Storages.Holds(n) && st.Storages[n]))
            return false;   // an undefined storage is an error
        return !GateCondition(run, m, n);
    }
    case stTransfer: {
        const TOperandValues v = EvaluateBlockOperands(run, block);
        return TruncToInt(v[1]) == 1000 && EntrySurelyRefused(run, st.Block(TruncToInt(v[2])), priority) &&
               EntrySurelyRefused(run, st.Block(TruncToInt(v[3])), priority);
    }
    case stSeize: case stEnter: return EntrySurelyRefused(run, &block, priority);
    default: return false;
    }
}

// }======

namespace {

// a transaction never enters a GENERATE block: it is made there
void BlockGenerate(TRunState& run, TBlock&, std::int32_t) { BlockError(run, 21); }
void NotABlock(TRunState& run, TBlock&, std::int32_t) { BlockError(run, 22); }

using TBlockRoutine = void (*)(TRunState& run, TBlock& block, std::int32_t k);

/// The routines by statement type code. A table rather than a switch: the dispatch is one indirect
/// call, and no routine's inlined body makes every dispatch pay for its stack frame.
constexpr auto kBlockRoutines = [] {
    std::array<TBlockRoutine, kStatementTypeCount + 1> r{};
    r.fill(NotABlock);
    r[stAdvance] = BlockAdvance;
    r[stAssign] = BlockAssign;
    r[stDepart] = BlockDepart;
    r[stEnter] = BlockEnter;
    r[stGate] = BlockGate;
    r[stGenerate] = BlockGenerate;
    r[stLeave] = BlockLeave;
    r[stLink] = BlockLink;
    r[stLogic] = BlockLogic;
    r[stMark] = BlockMark;
    r[stQueue] = BlockQueue;
    r[stRelease] = BlockRelease;
    r[stSavevalue] = BlockSavevalue;
    r[stSeize] = BlockSeize;
    r[stTabulate] = BlockTabulate;
    r[stTerminate] = BlockTerminate;
    r[stTest] = BlockTest;
    r[stTransfer] = BlockTransfer;
    r[stUnlink] = BlockUnlink;
    return r;
}();

}  // namespace

void RunBlockRoutine(TRunState& run, TBlock& block, std::int32_t k)
{
    const int type = block.BlockType;
    (type <= kStatementTypeCount ? kBlockRoutines[static_cast<size_t>(type)] : NotABlock)(run, block, k);
}

// UPrepareSimulation: blocks, definitions and control statements, batch by batch.
#include "UPrepareSimulation.h"

#include "USimulatorBlocks.h"

#include <array>
#include <cstdlib>

namespace {

bool IsDefinitionType(int type)
{
    return type == stFunction || type == stInitial || type == stStorage || type == stTable ||
           type == stVariable;
}

bool IsControlType(int type)
{
    return type == stClear || type == stEnd || type == stReset || type == stSimulate || type == stStart;
}

const TStatement& CurrentStatement(const TRunState& run)
{
    return run.Model->Statement(run.StatementCursor);
}

/// Decodes the next slot into the working operand and returns it.
TBlockOperand& DecodeWorking(TRunState& run)
{
    // Each call returns the same object, so a caller must take the field it wants before the next
    // decode. An omitted slot leaves an earlier operand's value in it.
    DecodeOperand(run, run.WorkingOperand);
    return run.WorkingOperand;
}

std::int32_t Magnitude(std::int32_t v)
{
    // Widening first matters for -2147483648, whose absolute value does not fit in 32 bits.
    return ClampToInt(std::llabs(static_cast<long long>(v)));
}

void PrepareControl(TRunState& run, int type)
{
    switch (type) {
    case stSimulate:
        run.SimulateSeen = true;
        break;
    case stEnd:
        run.Stopped = true;
        break;
    case stStart:
        // The two slots are read in separate statements because each decode moves the operand
        // cursor on. A count of 0 or less is stored too, but does not end the batch.
        run.TerminationCount = DecodeWorking(run).Constant;
        run.PrintReport = DecodeWorking(run).Constant != 0;
        break;
    case stReset:
        ResetRun(run);
        break;
    case stClear:
        ClearRun(run);
        break;
    }
}

void PrepareDefinition(TRunState& run, int type, std::int32_t number)
{
    switch (type) {
    case stFunction: DefineFunction(run, number); break;
    case stInitial: DefineInitial(run); break;
    case stStorage: DefineStorage(run, number); break;
    case stTable: DefineTable(run, number); break;
    case stVariable: DefineVariable(run, number); break;
    }
}

/// A fresh, zeroed record in slot n.
template <typename Record>
Record& FreshRecord(TRecordTable<Record>& table, std::int32_t n)
{
    // An existing record is overwritten in place, so pointers to it, such as a block's Following
    // or SpreadFunction, stay valid. The caller must have made sure that the table holds n.
    if (!table[n])
        table[n] = std::make_unique<Record>();
    else
        *table[n] = Record{};
    return *table[n];
}

}  // namespace

// Takes statements from where the last call stopped, then links the blocks. TerminationCount must
// be 0 or less on entry, since the test after each statement would otherwise end the batch after
// its first one.
void PrepareBatch(TRunState& run)
{
    const int count = run.Model->StatementCount();
    // Stays 0 when no statement is left to take, so an empty table or an exhausted one reports
    // error 14 below.
    int lastType = 0;
    bool dissolved = false;
    while (run.StatementCursor < count) {
        ++run.StatementCursor;
        run.OperandCursor = 0;
        const TStatement& st = CurrentStatement(run);
        lastType = st.StatementType;
        if (lastType != stEnd && !dissolved) {
            // blocks, storages and chains may all change now; END changes nothing, and a long
            // line need not be walked for it
            DissolveWaitGroups(run);
            dissolved = true;
        }
        if (IsBlockType(lastType))
            PrepareBlock(run, st.Number);
        else if (IsDefinitionType(lastType))
            PrepareDefinition(run, lastType, st.Number);
        else if (IsControlType(lastType))
            PrepareControl(run, lastType);
        else
            SimulationError(run, 1);
        if (run.Stopped || run.TerminationCount > 0)
            break;
    }
    if (run.StatementCursor >= count && lastType != stEnd)
        SimulationError(run, 14);
    auto& blocks = run.Store.Blocks;
    // Linking waits until the batch is read, because block n + 1 may be prepared after block n.
    // The whole table is walked, since a block of an earlier batch may have gained a successor or
    // a newly defined function.
    for (std::int32_t n = 1; n <= blocks.Capacity; ++n)
        if (TBlock* b = blocks[n].get()) {
            b->Following = run.Store.Block(n + 1);
            const bool timed = b->BlockType == stAdvance || b->BlockType == stGenerate;
            b->SpreadFunction = timed && !run.Reference ? NamedFunction(run.Store, b->Operands[2]) : nullptr;
        }
}

void DecodeStatementOperand(const TOperand& source, TBlockOperand& target)
{
    switch (source.Kind) {
    case okConstant:
        target.OperandKind = boConstant;
        target.Constant = source.Value;
        break;
    case okEntity:
        target.OperandKind = boEntity;
        target.RefMode = source.Ref.Indirect;
        target.RefValue = source.Ref.Indirect ? source.Ref.ParamNo : source.Ref.Number;
        break;
    case okSna:
        target.OperandKind = boSna;
        target.Sna.SnaCode = source.SnaCode;
        target.Sna.ArgMode = source.Arg.Indirect;
        target.Sna.ArgValue = source.Arg.Indirect ? source.Arg.ParamNo : source.Arg.Number;
        break;
    default:   // omitted: the target keeps what it holds
        break;
    }
}

void DecodeOperand(TRunState& run, TBlockOperand& target)
{
    // Slots count from 1 and the cursor moves before the read, so the 0 set by PrepareBatch leads
    // to slot 1. Past the last slot the target is left alone.
    ++run.OperandCursor;
    if (run.OperandCursor > kOperandSlots)
        return;
    DecodeStatementOperand(CurrentStatement(run).Operands[static_cast<size_t>(run.OperandCursor)], target);
}

void PrepareBlock(TRunState& run, std::int32_t number)
{
    auto& blocks = run.Store.Blocks;
    if (!EnsureCapacity(run, blocks, number))
        return;
    if (number < 1)
        return SimulationError(run, 3);
    if (!blocks.Holds(number))
        return SimulationError(run, seEntityOutsideTable);
    const int type = CurrentStatement(run).StatementType;
    // a GENERATE prepared again keeps its arrival stream: its pending arrival goes on from the clock
    const TBlock* old = blocks[number].get();
    // These values are taken out before FreshRecord, which wipes the very record old points to.
    // After a RESET they are false and 0, so nothing is carried over then.
    const bool sameGenerate = old && old->BlockType == stGenerate && type == stGenerate;
    const bool primed = sameGenerate && old->Primed;
    const std::int32_t pending = sameGenerate ? old->Pending : 0;
    TBlock& block = FreshRecord(blocks, number);
    block.BlockType = static_cast<std::uint8_t>(type);
    block.Primed = primed;
    block.Pending = pending;
    // Decoding goes straight into the fresh block, so an omitted operand keeps its zeroed default
    // and not a leftover of the working operand.
    for (int i = 1; i <= BlockOperandCount(type); ++i)
        DecodeOperand(run, block.Operands[static_cast<size_t>(i)]);
    ChoosePlainEntry(block, run.Reference);
    block.TotalCount = 0;
    block.CurrentCount = 0;
}

void DefineFunction(TRunState& run, std::int32_t number)
{
    if (!EnsureEntity(run, run.Store.Functions, number))
        return;
    TFunctionEntity& f = FreshRecord(run.Store.Functions, number);
    f.Argument = DecodeWorking(run).Sna;
    const std::int32_t v = DecodeWorking(run).Constant;
    if (Magnitude(v) > kMaxFunctionPoints)
        return SimulationError(run, 15);
    // The sign of the stored count carries the kind: 3 means a continuous function of 3 points, -3
    // a discrete one of 3 points.
    f.Discrete = v <= 0 ? 1 : 0;
    f.PointCount = Magnitude(v);
    const auto& points = CurrentStatement(run).Points;
    // A list shorter than the count is filled up with default points. The statement's list counts
    // from 0, the entity's from 1.
    for (int i = 1; i <= f.PointCount; ++i)
        f.Points[static_cast<size_t>(i)] =
            static_cast<size_t>(i) <= points.size() ? points[static_cast<size_t>(i - 1)] : TFunctionPoint{};
    PrepareFunctionPoints(f);
}

void DefineInitial(TRunState& run)
{
    auto& savevalues = run.Store.Savevalues;
    const double a = EvaluateOperand(run, DecodeWorking(run));
    // INITIAL grows the table on the real value, as the other tables grow on their numbers
    const std::int32_t threshold = savevalues.Threshold;
    // The request is for one slot past the threshold however large the number is, so Holds must
    // still be asked below. With a threshold of 450, the value 450.5 would grow the table although
    // it truncates to 450.
    if (a > threshold && !EnsureCapacity(run, savevalues, static_cast<std::int64_t>(threshold) + 1))
        return;
    const std::int32_t n = TruncToInt(a);
    if (!savevalues.Holds(n))
        return SimulationError(run, seInitialOutsideTable);
    const double value = EvaluateOperand(run, DecodeWorking(run));
    savevalues[n] = TruncToInt(value);
}

void DefineStorage(TRunState& run, std::int32_t number)
{
    auto& storages = run.Store.Storages;
    if (!EnsureEntity(run, storages, number))
        return;
    if (!storages[number])
        storages[number] = std::make_unique<TStorage>();
    TStorage& s = *storages[number];
    s.Capacity = TruncToInt(EvaluateOperand(run, DecodeWorking(run)));
    // Contents goes to 0 as well, so redefining a storage forgets the units in use.
    s.Contents = s.Entries = s.MaxContents = 0;
    s.LastChange = s.EntriesAtChange = s.CapacityAtChange = 0;
    s.Area = 0;
}

void DefineTable(TRunState& run, std::int32_t number)
{
    if (!EnsureEntity(run, run.Store.Tables, number))
        return;
    TTableEntity& t = FreshRecord(run.Store.Tables, number);
    t.Argument = DecodeWorking(run).Sna;
    const std::int32_t b = DecodeWorking(run).Constant;
    t.Classes[1].UpperLimit = b;
    t.Width = DecodeWorking(run).Constant;
    t.ClassCount = DecodeWorking(run).Constant;
    // The loop below sets up one class more than ClassCount, and this limit leaves room for it.
    if (t.ClassCount > kTableClasses - 1)
        return SimulationError(run, 12);
    for (std::int32_t k = 1; k <= t.ClassCount + 1; ++k) {
        // Each limit is worked out from the first one, with the product in 64 bits so that it
        // cannot overflow. A first limit of 10 and a width of 5 give 10, 15, 20 and so on, up to
        // 505 for class 100.
        if (k > 1)
            t.Classes[static_cast<size_t>(k)].UpperLimit =
                static_cast<std::int32_t>(b + static_cast<std::int64_t>(t.Width) * (k - 1));
        t.Classes[static_cast<size_t>(k)].Frequency = 0;
    }
}

void DefineVariable(TRunState& run, std::int32_t number)
{
    if (!EnsureEntity(run, run.Store.Variables, number))
        return;
    TVariableEntity& v = FreshRecord(run.Store.Variables, number);
    v.TermCount = DecodeWorking(run).Constant;
    if (v.TermCount > kMaxExprElements)
        return SimulationError(run, 8);
    const auto& elements = CurrentStatement(run).Elements;
    // Elements missing from the list leave their terms zeroed, while TermCount keeps the stated
    // number.
    for (int i = 1; i <= v.TermCount && static_cast<size_t>(i) <= elements.size(); ++i) {
        const TExprElement& e = elements[static_cast<size_t>(i - 1)];
        TVariableTerm& term = v.Terms[static_cast<size_t>(i)];
        if (e.IsOperand) {
            term.IsOperand = 1;
            DecodeStatementOperand(e.Operand, term.Operand);
        } else {
            term.IsOperand = 0;
            term.Operator = e.Operator;
        }
    }
}

void ResetRun(TRunState& run)
{
    // This needs the old RelativeClock: at clock 18 a transaction due at 25 becomes due at 7. The
    // waiting ones join the future chain only afterwards, so that their time of 1 is not shifted
    // too.
    ShiftFutureTimes(run, run.RelativeClock);
    while (TTransaction* y = run.CurrentChain.First) {
        y->Time = 1;
        RemoveCurrent(run, y);
        InsertFuture(run, y);
    }
    // The walk also meets the transactions just moved over from the current chain, so one still
    // waiting to leave its GENERATE block is dropped as well.
    for (TTransaction* y = run.FutureChain.First; y;) {
        TTransaction* after = y->Next;
        const TBlock* b = run.Store.Block(y->CurrentBlock);
        if (b && b->BlockType == stGenerate) {
            RemoveFuture(run, y);
            DestroyTransaction(run, y);
        }
        y = after;
    }
    // no arrival is pending any more; the next batch primes every GENERATE afresh
    for (auto& b : run.Store.Blocks.Slots)
        if (b && b->BlockType == stGenerate) {
            b->Pending = 0;
            b->Primed = false;
        }
    // The active transaction may be among those destroyed above, so the pointer must not be kept.
    run.ActiveTransaction = nullptr;
    run.RelativeClock = 0;
    run.MovesLeft = run.RunawayLimit;
    ResetStatistics(run.Store);
}

void ClearRun(TRunState& run)
{
    std::vector<std::int32_t> kept;
    for (int i = 1; i <= kOperandSlots; ++i)
        kept.push_back(DecodeWorking(run).RefValue);
    ResetRun(run);
    // the records go all at once, so no facility needs to be told that its holder is gone
    for (auto& f : run.Store.Facilities.Slots)
        if (f)
            f->Holder = nullptr;
    DiscardTransactions(run, run.CurrentChain.First);
    DiscardTransactions(run, run.FutureChain.First);
    run.CurrentChain = {};
    ForgetFutureChain(run);
    for (auto& c : run.Store.UserChains.Slots)
        if (c)
            DiscardTransactions(run, c->Head);
    for (auto& f : run.Store.Facilities.Slots)
        if (f)
            DiscardTransactions(run, f->PreemptedStack);
    // This comes last because the discards above still need the heads of the user chains and
    // preempted stacks to reach the records.
    ClearEntities(run.Store, kept);
}

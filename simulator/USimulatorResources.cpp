// USimulatorResources: facilities, storages, queues, user chains and frequency tables.
#include "USimulatorBlocks.h"

namespace {

/// Checks a number for a table that its blocks never enlarge: beyond the end is the block's own
/// error, below 0 the out-of-table error.
bool InFixedTable(TRunState& run, std::int32_t n, std::int32_t capacity, int beyondError)
{
    if (n >= 0 && n <= capacity)
        return true;
    BlockError(run, n < 0 ? seEntityOutsideTable : beyondError);
    return false;
}

/// The storage numbered n, or none after raising the error.
TStorage* DefinedStorage(TRunState& run, std::int32_t n)
{
    if (!EnsureEntity(run, run.Store.Storages, n)) {
        run.ActiveTransaction->Moved = false;
        return nullptr;
    }
    TStorage* s = run.Store.Storages[n].get();
    if (!s)
        BlockError(run, 33);
    return s;
}


}  // namespace

// SEIZE A: takes facility A, displacing a holder of lower priority that waits in an ADVANCE
void BlockSeize(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    std::int32_t n = 0;
    if (FixedNumber(block.Operands[1], n)) {
        // a plain number reads the same twice: the entry test's evaluation is the only one needed
        if (!CanSeize(run, n)) {
            x.Moved = false;
            return;
        }
    } else {
        if (!CanEnter(run, k)) {
            x.Moved = false;
            return;
        }
        n = TruncToInt(EvaluateOperand(run, block.Operands[1]));
        if (!InFixedTable(run, n, run.Store.Facilities.Capacity, 38))
            return;
    }
    TFacility& f = RecordOrNew(run.Store.Facilities, n);
    if (f.Busy) {
        // a drawn operand may have tested another facility than the one it now names
        if (!CanPreempt(f, x.Priority)) {
            x.Moved = false;
            return;
        }
        TTransaction* h = f.Holder;
        RemoveFuture(run, h);
        h->Time -= run.RelativeClock;   // the time it still had to wait
        PushPreempted(f, h);
        ++f.Preempted;
    }
    TakeFacility(run, x, f);
    Accept(x, k);
}

// RELEASE A: frees facility A, or gives it back to the transaction it was taken from
void BlockRelease(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const double a = OnlyOperand(run, block);
    const std::int32_t n = TruncToInt(a);
    auto& facilities = run.Store.Facilities;
    if (!InFixedTable(run, n, facilities.Capacity, 38)) {
        run.RestartScan = true;
        return;
    }
    if (!facilities[n]) {
        BlockError(run, 39);
        run.RestartScan = true;
        return;
    }
    TFacility& f = *facilities[n];
    if (f.PreemptedStack &&
        static_cast<std::int64_t>(f.PreemptedStack->Time) + run.RelativeClock > INT32_MAX) {
        BlockError(run, seTimeOverflow);
        run.RestartScan = true;
        return;
    }
    TTransaction* h = PopPreempted(f);
    if (h) {
        // a preempted user resumes with the time it had left
        h->Time += run.RelativeClock;
        InsertFuture(run, h);
        --f.Preempted;
    }
    GiveUpFacility(run, f, h);
    Accept(x, k);
    run.RestartScan = true;
}

// ENTER A: takes one unit of storage A
void BlockEnter(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const double a = OnlyOperand(run, block);
    TStorage* s = DefinedStorage(run, TruncToInt(a));
    if (!s)
        return;
    if (s->Contents >= s->Capacity) {
        x.Moved = false;
        return;
    }
    TakeStorageUnit(run, *s);
    Accept(x, k);
}

// LEAVE A: gives back one unit of storage A
void BlockLeave(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const double a = OnlyOperand(run, block);
    TStorage* s = DefinedStorage(run, TruncToInt(a));
    if (!s)
        return;
    GiveBackStorageUnit(run, *s);
    Accept(x, k);
    run.RestartScan = true;
}

// QUEUE A: joins queue A
void BlockQueue(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const double a = OnlyOperand(run, block);
    const std::int32_t n = TruncToInt(a);
    if (!InFixedTable(run, n, run.Store.Queues.Capacity, 36))
        return;
    JoinQueue(run, x, RecordOrNew(run.Store.Queues, n));
    Accept(x, k);
}

// DEPART A: leaves queue A
void BlockDepart(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const double a = OnlyOperand(run, block);
    const std::int32_t n = TruncToInt(a);
    if (!InFixedTable(run, n, run.Store.Queues.Capacity, 36))
        return;
    TQueueEntity* q = run.Store.Queues[n].get();
    if (!q)
        return BlockError(run, 37);
    LeaveQueue(run, x, *q);
    Accept(x, k);
}

// LINK A,B: waits on user chain A, in FIFO or LIFO order or ordered by parameter B
void BlockLink(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const TOperandValues v = EvaluateBlockOperands(run, block);
    const std::int32_t n = TruncToInt(v[1]);
    const std::int32_t order = TruncToInt(v[2]);
    if (!InFixedTable(run, n, run.Store.UserChains.Capacity, 40))
        return;
    // a bad order is refused before x leaves the current chain, so that it is not lost
    if (!((order >= 1 && order <= 25) || order == 51 || order == 52))
        return BlockError(run, 4);
    TUserChain& c = RecordOrNew(run.Store.UserChains, n);
    CountChange(run, wkUserChains);
    if (x.Holding)
        CountChange(run, wkHolders);
    RemoveCurrent(run, &x);
    x.CurrentBlock = k;
    run.RestartScan = true;
    JoinUserChain(c, &x, order);
    UpdateArea(run, c);
    CountEntry(c.Contents, c.Entries, c.MaxContents);
}

// UNLINK A,B,C,D: up to C members of user chain A go to block B, the transaction itself to D
void BlockUnlink(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const TOperandValues v = EvaluateBlockOperands(run, block);
    const std::int32_t n = TruncToInt(v[1]);
    const std::int32_t b = TruncToInt(v[2]);
    const std::int32_t m = TruncToInt(v[3]);
    const std::int32_t d = TruncToInt(v[4]);
    if (!InFixedTable(run, n, run.Store.UserChains.Capacity, 40))
        return;
    TUserChain* c = run.Store.UserChains[n].get();
    if (!c)
        return BlockError(run, 41);
    CountChange(run, wkUserChains);
    CountChange(run, wkHolders);   // a holder may come back
    std::int32_t taken = 0;
    while (taken < m) {
        TTransaction* y = TakeFirstOfUserChain(*c);
        if (!y)
            break;
        y->NextBlock = b;
        y->Time = run.RelativeClock;
        InsertCurrent(run, y);
        ++taken;
    }
    UpdateArea(run, *c);
    c->Contents -= taken;
    x.CurrentBlock = k;
    x.NextBlock = d;
    run.RestartScan = true;
}

// TABULATE A: counts the argument of table A into its class
void BlockTabulate(TRunState& run, TBlock& block, std::int32_t k)
{
    TTransaction& x = *run.ActiveTransaction;
    const double a = OnlyOperand(run, block);
    const std::int32_t n = TruncToInt(a);
    if (!EnsureEntity(run, run.Store.Tables, n)) {
        x.Moved = false;
        return;
    }
    TTableEntity* t = run.Store.Tables[n].get();
    if (!t)
        return BlockError(run, 27);
    TBlockOperand argument;
    argument.OperandKind = boSna;
    argument.Sna = t->Argument;
    const double value = EvaluateOperand(run, argument);
    CountChange(run, wkTables);
    ++t->Count;
    t->Sum += value;
    t->Mean = t->Sum / t->Count;
    t->MeanSquare += (value * value - t->MeanSquare) / t->Count;
    std::int32_t j = TruncToInt((value - t->Classes[1].UpperLimit) / t->Width + 1.999);
    if (j > t->ClassCount)
        j = t->ClassCount + 1;
    if (j < 1)
        j = 1;
    if (j > kTableClasses)
        j = kTableClasses;
    ++t->Classes[static_cast<size_t>(j)].Frequency;
    if (j == t->ClassCount + 1)
        t->OverflowSum += value;
    Accept(x, k);
}

// USimulatorBlocks: what the block routines share, and the resource and statistics blocks.
#pragma once

#include "USimulatorEngine.h"

#include <array>
#include <memory>

using TOperandValues = std::array<double, kBlockOperands + 1>;   ///< [1..5]

/// Every operand of the block, in slot order, as reals.
TOperandValues EvaluateBlockOperands(TRunState& run, const TBlock& block);
/// The operand of a block type that has just one.
inline double OnlyOperand(TRunState& run, const TBlock& block)
{
    return EvaluateOperand(run, block.Operands[1]);
}
/// The transaction enters block k and will try k + 1 next.
inline void Accept(TTransaction& x, std::int32_t k)
{
    x.CurrentBlock = k;
    x.NextBlock = k + 1;
}

// ---- the statistics of facilities, storages, queues and user chains

// A change keeps what the averages divide by; they are worked out when read (UEntityStore.h).

inline void UpdateBusyTime(const TRunState& run, TFacility& f)
{
    f.BusyTime.Add(run.RelativeClock, f.LastChange, f.Busy);
    f.LastChange = run.RelativeClock;
    f.EntriesAtChange = f.Entries;
}

/// Area of a storage, queue or user chain.
template <typename Entity>
inline void UpdateArea(const TRunState& run, Entity& e)
{
    e.Area.Add(run.RelativeClock, e.LastChange, e.Contents);
    e.LastChange = run.RelativeClock;
    e.EntriesAtChange = e.Entries;
}

inline void UpdateStorageArea(const TRunState& run, TStorage& s)
{
    UpdateArea(run, s);
    s.CapacityAtChange = s.Capacity;
}

inline void CountEntry(std::int32_t& contents, std::int64_t& entries, std::int32_t& maxContents)
{
    ++entries;
    ++contents;
    if (contents > maxContents)
        maxContents = contents;
}

inline void SetHolder(TFacility& f, TTransaction* y)
{
    if (f.Holder)
        --f.Holder->Holding;
    f.Holder = y;
    if (y)
        ++y->Holding;
}

// The effect of each resource block on its entity, one definition for the block routines and the
// plain entries alike.

/// QUEUE: x joins queue q.
inline void JoinQueue(TRunState& run, TTransaction& x, TQueueEntity& q)
{
    CountChange(run, wkQueues);
    x.QueueEntryTime = run.RelativeClock;
    UpdateArea(run, q);
    CountEntry(q.Contents, q.Entries, q.MaxContents);
}

/// DEPART: x leaves queue q.
inline void LeaveQueue(TRunState& run, TTransaction& x, TQueueEntity& q)
{
    CountChange(run, wkQueues);
    if (x.QueueEntryTime == run.RelativeClock)
        ++q.ZeroEntries;
    x.QueueEntryTime = 0;
    UpdateArea(run, q);
    --q.Contents;
}

/// SEIZE: x takes facility f, which nobody holds now.
inline void TakeFacility(TRunState& run, TTransaction& x, TFacility& f)
{
    CountChange(run, wkFacilities);
    SetHolder(f, &x);
    UpdateBusyTime(run, f);
    f.Busy = 1;
    ++f.Seizers;
    ++f.Entries;
}

/// RELEASE: facility f passes to `resumed`, a preempted user taking it back, or is free (none).
inline void GiveUpFacility(TRunState& run, TFacility& f, TTransaction* resumed)
{
    CountChange(run, wkFacilities);
    SetHolder(f, resumed);   // a free facility is read by nobody through its holder
    --f.Seizers;
    UpdateBusyTime(run, f);
    f.Busy = resumed ? 1 : 0;
}

/// ENTER: one unit of storage s is taken.
inline void TakeStorageUnit(TRunState& run, TStorage& s)
{
    CountChange(run, wkStorages);
    UpdateStorageArea(run, s);
    CountEntry(s.Contents, s.Entries, s.MaxContents);
}

/// LEAVE: one unit of storage s is given back.
inline void GiveBackStorageUnit(TRunState& run, TStorage& s)
{
    CountChange(run, wkStorages);
    UpdateStorageArea(run, s);
    --s.Contents;
}

/// TERMINATE A: x leaves the model, the count falls by A; the active transaction is cleared.
inline void Terminate(TRunState& run, TTransaction& x, std::int32_t a)
{
    run.TerminationCount = ClampToInt(static_cast<std::int64_t>(run.TerminationCount) - a);
    RemoveCurrent(run, &x);
    DestroyTransaction(run, &x);
}

/// The block counts of an entry from block `from` into `block`.
inline void CountBlockEntry(TBlock* from, TBlock& block)
{
    if (from)
        --from->CurrentCount;
    ++block.CurrentCount;
    ++block.TotalCount;
}

template <typename Record>
inline Record& RecordOrNew(TRecordTable<Record>& table, std::int32_t n)
{
    if (!table[n])
        table[n] = std::make_unique<Record>();
    return *table[n];
}

// The routines of the facility, storage, queue, user chain and table blocks.
void BlockSeize(TRunState& run, TBlock& block, std::int32_t k);
void BlockRelease(TRunState& run, TBlock& block, std::int32_t k);
void BlockEnter(TRunState& run, TBlock& block, std::int32_t k);
void BlockLeave(TRunState& run, TBlock& block, std::int32_t k);
void BlockQueue(TRunState& run, TBlock& block, std::int32_t k);
void BlockDepart(TRunState& run, TBlock& block, std::int32_t k);
void BlockLink(TRunState& run, TBlock& block, std::int32_t k);
void BlockUnlink(TRunState& run, TBlock& block, std::int32_t k);
void BlockTabulate(TRunState& run, TBlock& block, std::int32_t k);

/// ADVANCE into block k from block `from`: x waits t on the future chain. False, x staying where it
/// is, after the error of a wait below 0 or beyond the largest clock value.
[[gnu::always_inline]] inline bool AdvanceFor(TRunState& run, TTransaction& x, TBlock* from, TBlock& block,
                                              std::int32_t k, std::int32_t t)
{
    if (t < 0) {
        BlockError(run, 23);
        return false;
    }
    const std::int64_t due = static_cast<std::int64_t>(run.RelativeClock) + t;
    if (due > INT32_MAX) {
        BlockError(run, seTimeOverflow);
        return false;
    }
    CountBlockEntry(from, block);
    if (x.Holding)
        CountChange(run, wkHolders);   // it can be displaced now
    x.Moved = false;
    x.Time = static_cast<std::int32_t>(due);
    Accept(x, k);
    RemoveCurrent(run, &x);
    InsertFuture(run, &x);
    run.RestartScan = true;
    return true;
}

/// ADVANCE A,B: x waits a plus or minus b, rounded.
[[gnu::always_inline]] inline bool Advance(TRunState& run, TTransaction& x, TBlock* from, TBlock& block,
                                           std::int32_t k, double a, double b)
{
    TRandomGenerator& g = run.Store.InternalGenerators[2];
    const double value = b > 0 ? NextValueAhead(g) : g.Value;
    return AdvanceFor(run, x, from, block, k, RoundToInt(a + (value - 500) * 0.002 * b));
}

/// ADVANCE A,FN$f: x waits a times the function, rounded. The spread term of Advance with b = 0 is
/// a zero, the last draw being a finite number, and adding a zero changes no rounded wait.
[[gnu::always_inline]] inline bool AdvanceTimesFunction(TRunState& run, TTransaction& x, TBlock* from,
                                                        TBlock& block, std::int32_t k, double a, double fn)
{
    return AdvanceFor(run, x, from, block, k, RoundToInt(a * fn));
}

// ---- entries without the general routine

/// The blocks whose entry, when their operands are plain numbers, is made in the dispatcher
/// itself: the facility, storage and queue blocks, ADVANCE and TERMINATE, which nearly every model
/// passes at every step. ADVANCE A,FN$f with A a plain number too: its function is evaluated at
/// each entry, as the general routine would.
enum TPlainEntry : std::uint8_t {
    peNone = 0, peQueue, peDepart, peSeize, peRelease, peEnter, peLeave, peAdvance, peAdvanceFunction,
    peTerminate, peGate
};

// ---- the decision blocks' counting and GATE's condition, for their routines and the plain GATE

/// Entry counting of a decision block: a new arrival is counted in the block.
inline void EnterDecision(TTransaction& x, TBlock& block)
{
    if (x.NextBlock != x.CurrentBlock) {
        ++block.TotalCount;
        ++block.CurrentCount;
    }
}

/// Leaving counting of a decision block k: x now waits in, or passes from, k; `from` is the block
/// that x is in.
inline void LeaveDecision(TTransaction& x, TBlock* from, std::int32_t k)
{
    if (x.CurrentBlock != k) {
        if (from)
            --from->CurrentCount;
        x.CurrentBlock = k;
    }
}

/// The exit of decision block k: on, to the alternate block, or wait.
inline void DecideExit(TTransaction& x, bool holds, std::int32_t alternate, std::int32_t k)
{
    if (holds)
        x.NextBlock = k + 1;
    else if (alternate >= 1)
        x.NextBlock = alternate;
    else
        x.Moved = false;
}

/// GATE M n's condition (M 1..8: LR LS SE SF SNE SNF NU U) of a switch or an existing storage or
/// facility, the one that n names.
inline bool GateOpen(std::int32_t m, std::uint8_t logicSwitch, const TStorage* s, const TFacility* f)
{
    switch (m) {
    case 1: return logicSwitch == 0;
    case 2: return logicSwitch == 1;
    case 3: return s->Contents == 0;
    case 4: return s->Contents == s->Capacity;
    case 5: return s->Contents > 0;
    case 6: return s->Contents < s->Capacity;
    case 7: return !(f && f->Busy);
    default: return f && f->Busy;
    }
}

/// Chooses, when the block is prepared, whether its entry can be made plainly; `general`, in the
/// reference mode, sends every entry and arrival through the general routines.
void ChoosePlainEntry(TBlock& block, bool general);

enum TPlainOutcome { poGeneral, poEntered, poEnteredRestart, poRefused, poEnteredWaiting, poEnteredToExit, poLeft };

/// Makes the entry of x into block k plainly when the state is the ordinary one: the entity
/// exists or may simply be made, nothing is preempted or resumed. Everything is done as the
/// block's routine and the dispatcher would do it, the block counts included. A refusal (the
/// facility held by one that cannot be displaced, the storage full) or an error of ADVANCE leaves
/// x where it is, not moved; after ADVANCE or TERMINATE x has left the current chain (poLeft).
/// RELEASE and LEAVE free what others may wait for: the scan starts again (poEnteredRestart). A
/// GATE that shuts x out on its arrival has counted it in (poEnteredWaiting); one with an exit sends
/// it there (poEnteredToExit).
/// poGeneral, having changed nothing, when the general routine must decide.
[[gnu::always_inline]] inline TPlainOutcome EnterPlainly(TRunState& run, TTransaction& x, TBlock& from,
                                                         TBlock& block, std::int32_t k)
{
    TEntityStore& st = run.Store;
    const std::int32_t n = block.PlainEntity;
    TPlainOutcome entered = poEntered;
    switch (block.PlainEntry) {
    case peQueue: {
        TQueueEntity* q = block.PlainQueue;
        if (!q) {
            if (n > st.Queues.Capacity)
                return poGeneral;
            q = block.PlainQueue = &RecordOrNew(st.Queues, n);
        }
        JoinQueue(run, x, *q);
        break;
    }
    case peDepart: {
        TQueueEntity* q = block.PlainQueue;
        if (!q && !(n <= st.Queues.Capacity && (q = block.PlainQueue = st.Queues[n].get())))
            return poGeneral;
        LeaveQueue(run, x, *q);
        break;
    }
    case peSeize: {
        TFacility* f = block.PlainFacility;
        if (!f) {
            if (n > st.Facilities.Capacity)
                return poGeneral;
            f = block.PlainFacility = &RecordOrNew(st.Facilities, n);
        }
        if (f->Busy)
            return CanPreempt(*f, x.Priority) ? poGeneral : poRefused;
        TakeFacility(run, x, *f);
        break;
    }
    case peRelease: {
        TFacility* f = block.PlainFacility;
        if (!f && !(n <= st.Facilities.Capacity && (f = block.PlainFacility = st.Facilities[n].get())))
            return poGeneral;
        if (f->PreemptedStack)
            return poGeneral;   // a preempted user to resume
        GiveUpFacility(run, *f, nullptr);
        run.RestartScan = true;
        entered = poEnteredRestart;
        break;
    }
    case peEnter:
    case peLeave: {
        TStorage* s = block.PlainStorage;
        if (!s && !(n <= st.Storages.Threshold && (s = block.PlainStorage = st.Storages[n].get())))
            return poGeneral;
        if (block.PlainEntry == peEnter) {
            if (s->Contents >= s->Capacity)
                return poRefused;
            TakeStorageUnit(run, *s);
        } else {
            GiveBackStorageUnit(run, *s);
            run.RestartScan = true;
            entered = poEnteredRestart;
        }
        break;
    }
    case peAdvance:
        return Advance(run, x, &from, block, k, n, block.PlainB) ? poLeft : poRefused;
    case peAdvanceFunction:
        return AdvanceTimesFunction(run, x, &from, block, k, n, EvaluateSpread(run, block))
            ? poLeft : poRefused;
    case peTerminate:
        Terminate(run, x, n);
        --from.CurrentCount;
        ++block.TotalCount;
        return poLeft;
    case peGate: {
        // GATE M n,C with M, n and C plain numbers: the routine's checks, then its counting
        const std::int32_t m = block.PlainB;
        const TStorage* s = nullptr;
        if (m <= 2 ? n > st.LogicSwitches.Threshold
                   : m <= 6 && !(n <= st.Storages.Capacity && (s = st.Storages[n].get())))
            return poGeneral;   // a switch table to enlarge, or the error of a storage not defined
        const TFacility* f = m >= 7 && n <= st.Facilities.Capacity ? st.Facilities[n].get() : nullptr;
        if (m >= 7 && !f)
            return poGeneral;   // no facility yet: its waiters' group asks the block itself, after the routine
        const bool arriving = x.CurrentBlock != k;
        EnterDecision(x, block);
        const bool open = GateOpen(m, m <= 2 ? st.LogicSwitches[n] : 0, s, f);
        DecideExit(x, open, block.PlainExit, k);
        LeaveDecision(x, &from, k);
        if (open)
            return poEntered;
        if (x.Moved)
            return poEnteredToExit;
        return arriving ? poEnteredWaiting : poRefused;
    }
    case peNone:
        return poGeneral;
    default:
        __builtin_unreachable();   // ChoosePlainEntry sets no other value: the jump needs no range check
    }
    Accept(x, k);
    CountBlockEntry(&from, block);
    return entered;
}

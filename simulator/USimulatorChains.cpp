// USimulatorChains: the event chains, arrivals, the clock, the scan and the block dispatcher.
#include "USimulatorBlocks.h"

/// How a move ended, as the scan needs to know it.
enum TMoveEnd {
    meStays,      ///< any other end
    meLeft,       ///< it has left the current chain by a plain ADVANCE or TERMINATE: the scan starts again
    meRefused,    ///< refused plainly by a SEIZE or ENTER, the facility held or the storage full
};
/// Moves the active transaction through as many blocks as it can enter (the dispatcher, below).
/// kInspected: a run on the plain scan that TRunState::Observer watches; every entry of such a run
/// goes through the general block routine, and is told to the observer.
template <bool kInspected>
[[gnu::always_inline]] inline TMoveEnd MoveTransaction(TRunState& run);

/// A run on the plain scan whose arrivals and entries an observer is told of.
inline bool Inspected(const TRunState& run)
{
    return run.Observer && run.Reference;
}

// {====== chain operations

namespace {

/// Unlinks the first of a chain that is not empty: the cheaper case of Unlink.
void UnlinkFirst(TTransaction*& first, TTransaction*& last)
{
    TTransaction* x = first;
    first = x->Next;
    if (first)
        first->Prev = nullptr;
    else
        last = nullptr;
    x->Next = nullptr;
}

// The chain indexes keep the nodes of the entries they drop and insert into them again, so that
// moving transactions allocates nothing.

/// Inserts (key, x) at hint into map, in a kept node if there is one.
template <typename Map, typename Key>
void InsertReusing(Map& map, std::vector<typename Map::node_type>& spare, typename Map::iterator hint,
                   const Key& key, TTransaction* x)
{
    if (spare.empty()) {
        map.emplace_hint(hint, key, x);
        return;
    }
    typename Map::node_type node = std::move(spare.back());
    spare.pop_back();
    node.key() = key;
    node.mapped() = x;
    map.insert(hint, std::move(node));
}

/// Empties map, keeping its nodes in spare.
template <typename Map>
void KeepNodes(Map& map, std::vector<typename Map::node_type>& spare)
{
    while (!map.empty())
        spare.push_back(map.extract(map.begin()));
}

bool SameFutureKey(const TTransaction& x, const TTransaction& y)
{
    return x.Time == y.Time && x.Priority == y.Priority;
}

}  // namespace

void InsertCurrent(TRunState& run, TTransaction* x)
{
    JoinCurrentChain(run, x);
}

void RemoveFuture(TRunState& run, TTransaction* x)
{
    run.FutureIndex.Unlinking(x);
    Unlink(run.FutureChain.First, run.FutureChain.Last, x);
}

void ShiftFutureTimes(TRunState& run, std::int32_t by)
{
    for (TTransaction* y = run.FutureChain.First; y; y = y->Next)
        y->Time -= by;
    run.FutureIndex.Rebuild(run.FutureChain.First);
}

void ForgetFutureChain(TRunState& run)
{
    run.FutureChain = {};
    run.FutureIndex.Clear();
}

TTransaction* TFutureIndex::Place(TTransaction* x)
{
    // the place the walk from the end would find: behind the last one before which x need not go
    ++length_;
    const TFutureKey key{x->Time, x->Priority};
    auto it = last_.lower_bound(key);
    if (it != last_.end() && !TFutureKeyOrder()(key, it->first)) {
        TTransaction* y = it->second;   // equal keys: first in, first out
        it->second = x;
        return y;
    }
    // a key new to the chain goes behind the last of the greatest key below it
    TTransaction* y = it == last_.begin() ? nullptr : std::prev(it)->second;
    Add(it, key, x);
    return y;
}

void TFutureIndex::Forget(const TTransaction* x)
{
    if (--length_ < kDropBelow)
        return Drop();
    // the first of the chain has the least key
    auto it = x->Prev ? last_.find(TFutureKey{x->Time, x->Priority}) : last_.begin();
    if (it == last_.end() || it->second != x)
        return;   // not the last of its key: the entry stands
    if (x->Prev && SameFutureKey(*x->Prev, *x))
        it->second = x->Prev;
    else
        spare_.push_back(last_.extract(it));
}

void TFutureIndex::Rebuild(TTransaction* first)
{
    Drop();
    length_ = 0;
    for (TTransaction* y = first; y; y = y->Next)
        ++length_;
    if (length_ <= kBuildAbove)
        return;
    for (TTransaction* y = first; y; y = y->Next)
        if (!y->Next || !SameFutureKey(*y, *y->Next))
            Add(last_.end(), TFutureKey{y->Time, y->Priority}, y);
    active_ = true;
}

void TFutureIndex::Clear()
{
    Drop();
    length_ = 0;
}

void TFutureIndex::Add(TEntries::iterator hint, const TFutureKey& key, TTransaction* x)
{
    InsertReusing(last_, spare_, hint, key, x);
}

void TFutureIndex::Drop()
{
    KeepNodes(last_, spare_);
    active_ = false;
}

TTransaction* PopFuture(TRunState& run)
{
    TTransaction* x = run.FutureChain.First;
    if (x) {
        run.FutureIndex.Unlinking(x);
        UnlinkFirst(run.FutureChain.First, run.FutureChain.Last);
    }
    return x;
}

void JoinUserChain(TUserChain& chain, TTransaction* x, std::int32_t order)
{
    TUserChainIndex& index = chain.Index;
    if (order == 51) {
        index.Appending(x, chain.Tail);
        LinkAfter(chain.Head, chain.Tail, chain.Tail, x);
    } else if (order >= 1 && order <= 25) {
        if (index.Parameter() == order) {
            LinkAfter(chain.Head, chain.Tail, index.Place(x, chain.Tail), x);
        } else {
            // walked from the end past every member with an equal or greater value
            const std::int32_t key = ParameterValue(*x, order);
            TTransaction* y = chain.Tail;
            std::int64_t walked = 0;
            for (; y && ParameterValue(*y, order) >= key; y = y->Prev)
                ++walked;
            LinkAfter(chain.Head, chain.Tail, y, x);
            index.Joined(x, order, chain.Head, walked, chain.Contents + 1);
        }
    } else {
        index.Prepending(x, chain.Head);
        LinkAfter(chain.Head, chain.Tail, nullptr, x);
    }
    x->Chain = chUser;
}

TTransaction* TakeFirstOfUserChain(TUserChain& chain)
{
    TTransaction* y = chain.Head;
    if (y) {
        chain.Index.Leaving(y->Next);
        Unlink(chain.Head, chain.Tail, y);
    }
    return y;
}

// The chain is in the order of parameter p when every member joined by p, or at an end where its value
// keeps that order; a join by p then goes ahead of the first member whose value is not below its own,
// and that member is the first of its value.

TTransaction* TUserChainIndex::Place(TTransaction* x, TTransaction* tail)
{
    const std::int32_t key = ParameterValue(*x, param_);
    auto it = first_.lower_bound(key);
    TTransaction* y = it == first_.end() ? tail : it->second->Prev;
    if (it != first_.end() && it->first == key)
        it->second = x;   // ahead of the members of equal value
    else
        Add(it, key, x);
    return y;
}

void TUserChainIndex::Joined(TTransaction* x, std::int32_t p, TTransaction* head, std::int64_t walked,
                              std::int64_t length)
{
    if (head == x && !x->Next) {
        sortedBy_ = p;   // alone on the chain: in every order
        return;
    }
    if (sortedBy_ != p)
        Unsorted();
    if (retryAfter_ > 0)
        --retryAfter_;
    if (walked <= kBuildAbove || (sortedBy_ != p && retryAfter_ > 0))
        return;
    // Joins in other orders may have left the chain in p's order all the same: it is looked at whole,
    // and when it is not, not again before as many joins as it is long, so that looking costs a join
    // little on the whole.
    bool any = false;
    std::int32_t last = 0;
    for (TTransaction* y = head; y; y = y->Next) {
        const std::int32_t key = ParameterValue(*y, p);
        if (any && key < last) {
            Unsorted();
            retryAfter_ = length;
            return;
        }
        if (!any || key != last)
            Add(first_.end(), key, y);
        any = true;
        last = key;
    }
    param_ = sortedBy_ = p;
}

void TUserChainIndex::Appending(TTransaction* x, const TTransaction* tail)
{
    if (sortedBy_ == 0)
        return;
    if (!tail)
        return Unsorted();
    const std::int32_t key = ParameterValue(*x, sortedBy_);
    const std::int32_t last = ParameterValue(*tail, sortedBy_);
    if (key < last)
        return Unsorted();
    if (param_ != 0 && key > last)
        Add(first_.end(), key, x);
}

void TUserChainIndex::Prepending(TTransaction* x, const TTransaction* head)
{
    if (sortedBy_ == 0)
        return;
    if (!head)
        return Unsorted();
    const std::int32_t key = ParameterValue(*x, sortedBy_);
    if (key > ParameterValue(*head, sortedBy_))
        return Unsorted();
    if (param_ == 0)
        return;
    if (auto it = first_.begin(); it->first == key)
        it->second = x;
    else
        Add(it, key, x);
}

void TUserChainIndex::Leaving(TTransaction* next)
{
    if (sortedBy_ == 0)
        return;
    if (!next)
        return Unsorted();
    if (param_ == 0)
        return;
    auto it = first_.begin();   // the first member has the least value
    if (ParameterValue(*next, param_) == it->first)
        it->second = next;
    else
        spare_.push_back(first_.extract(it));
}

void TUserChainIndex::Clear() { Unsorted(); }

void TUserChainIndex::Add(TEntries::iterator hint, std::int32_t key, TTransaction* x)
{
    InsertReusing(first_, spare_, hint, key, x);
}

void TUserChainIndex::Drop()
{
    KeepNodes(first_, spare_);
    param_ = 0;
}

void TUserChainIndex::Unsorted()
{
    Drop();
    sortedBy_ = 0;
}

void PushPreempted(TFacility& facility, TTransaction* x)
{
    x->Prev = nullptr;
    x->Next = facility.PreemptedStack;
    facility.PreemptedStack = x;
    x->Chain = chPreempted;
}

TTransaction* PopPreempted(TFacility& facility)
{
    TTransaction* x = facility.PreemptedStack;
    if (x) {
        facility.PreemptedStack = x->Next;
        x->Next = nullptr;
    }
    return x;
}

void ForgetHolder(TRunState& run, const TTransaction* x)
{
    CountChange(run, wkFacilities);
    for (auto& f : run.Store.Facilities.Slots)
        if (f && f->Holder == x)
            f->Holder = nullptr;
}

void DiscardTransactions(TRunState& run, TTransaction* first)
{
    while (first) {
        TTransaction* next = first->Next;
        run.Pool.Free(first);
        first = next;
    }
}

// }======

// {====== arrivals, clock and scan

namespace {

/// Counts one block entry or arrival at the present clock time; false once the run is taken to be
/// caught in a loop that never lets the clock move. The error is raised once, when the limit is
/// passed, not again for every transaction that waits at that time.
bool CountMove(TRunState& run)
{
    if (--run.MovesLeft >= 0)
        return true;
    if (run.MovesLeft == -1)
        SimulationError(run, seClockStuck);
    return false;
}

/// A GENERATE's operands as one arrival uses them.
struct TArrivalOperands {
    double Mean = 0;
    double Spread = 0;
    bool FromOffset = false;       ///< the first arrival of a batch, due after a positive offset
    std::int32_t Offset = 0;
    std::int32_t Limit = 0;
    std::int32_t Priority = 0;
};

/// The operands of a GENERATE block whose mean, offset, limit and priority are plain numbers, the
/// same at every arrival, so that only the spread is evaluated.
[[gnu::always_inline]] inline TArrivalOperands PlainArrivalOperands(TRunState& run, const TBlock& b, bool first)
{
    TArrivalOperands a;
    a.Mean = b.ArrivalMean;
    a.Spread = EvaluateSpread(run, b);
    a.FromOffset = b.ArrivalOffset > 0 && first;
    a.Offset = b.ArrivalOffset;
    a.Limit = b.ArrivalLimit;
    a.Priority = b.ArrivalPriority;
    return a;
}

/// The operands of any GENERATE block: all five, in their order, as any of them may draw or change.
TArrivalOperands ArrivalOperands(TRunState& run, const TBlock& b, bool first)
{
    const auto& op = b.Operands;
    double v[kBlockOperands + 1];
    for (int i = 1; i <= kBlockOperands; ++i)
        v[i] = EvaluateOperand(run, op[static_cast<size_t>(i)]);
    TArrivalOperands a;
    a.Mean = v[1];
    a.Spread = v[2];
    a.FromOffset = v[3] > 0 && first;
    a.Offset = TruncToInt(v[3]);
    a.Limit = TruncToInt(v[4]);
    a.Priority = TruncToInt(v[5]);
    return a;
}

/// The generator limit: exactly D transactions per batch, also when several fall at one time.
bool BelowLimit(const TBlock& b, std::int64_t d, bool first)
{
    // d - 1 > N, or the one arrival that a limit of 1 allows; and N + pending < d
    const std::int64_t room = d - b.TotalCount;
    const bool allowed = room > 1 || (d == 1 && b.TotalCount == 0 && first);
    return allowed && b.Pending < room;
}

/// CreateTransaction for GENERATE block b, numbered blockNo, whose operands a has evaluated.
template <bool kInspected>
[[gnu::always_inline]] inline void ArriveWith(TRunState& run, TBlock& b, std::int32_t blockNo, std::int32_t baseTime,
                                              bool first, const TArrivalOperands& a)
{
    if (!BelowLimit(b, a.Limit, first))
        return;
    std::int64_t interval;
    if (a.FromOffset) {
        interval = a.Offset;
    } else if (b.SpreadIsFunction) {
        // the mean times the function, without spread: the spread term would be a zero, the last
        // draw being a finite number, and adding a zero changes no truncated interval
        interval = TruncToInt(a.Mean * a.Spread);
    } else {
        TRandomGenerator& g = run.Store.InternalGenerators[1];
        const double value = a.Spread > 0 ? NextValueAhead(g) : g.Value;
        interval = TruncToInt(a.Mean + (value - 500) * 0.002 * a.Spread);
    }
    if (interval < 0)
        return SimulationError(run, 19);
    std::int64_t time = interval + baseTime;
    if (time == 0)
        time = 1;   // no arrival at relative time 0
    // the absolute clock is never behind the relative one, which RESET alone sets back: mark >= time
    const std::int64_t mark = time + run.AbsoluteClock - run.RelativeClock;
    if (mark > INT32_MAX)
        return SimulationError(run, seTimeOverflow);
    TTransaction* x = run.Pool.New();
    if (!x)
        return SimulationError(run, seTooManyTransactions);
    x->CurrentBlock = blockNo;
    x->NextBlock = blockNo + 1;
    x->Priority = a.Priority;
    x->Moved = true;
    x->Time = static_cast<std::int32_t>(time);
    x->MarkTime = static_cast<std::int32_t>(mark);
    ++b.Pending;
    InsertFuture(run, x);
    if constexpr (kInspected)
        run.Observer->Arrived(run, *x);
}

/// ArriveWith for a block whose operands are not all plain numbers: out of line, as it is rare.
template <bool kInspected>
[[gnu::noinline]] void ArriveEvaluating(TRunState& run, TBlock& b, std::int32_t blockNo, std::int32_t baseTime,
                                        bool first)
{
    ArriveWith<kInspected>(run, b, blockNo, baseTime, first, ArrivalOperands(run, b, first));
}

/// CreateTransaction for GENERATE block b, numbered blockNo; inlined where the clock brings an
/// arrival in, which makes the next one, and where a batch primes its generators.
template <bool kInspected = false>
[[gnu::always_inline]] inline void Arrive(TRunState& run, TBlock& b, std::int32_t blockNo, std::int32_t baseTime,
                                          bool first)
{
    if (b.PlainArrival)
        ArriveWith<kInspected>(run, b, blockNo, baseTime, first, PlainArrivalOperands(run, b, first));
    else
        ArriveEvaluating<kInspected>(run, b, blockNo, baseTime, first);
}

/// Arrive, telling the observer of an inspected run.
void ArriveTold(TRunState& run, TBlock& b, std::int32_t blockNo, std::int32_t baseTime, bool first)
{
    if (Inspected(run))
        Arrive<true>(run, b, blockNo, baseTime, first);
    else
        Arrive(run, b, blockNo, baseTime, first);
}

}  // namespace

void CreateTransaction(TRunState& run, std::int32_t blockNo, std::int32_t baseTime, bool first)
{
    ArriveTold(run, *run.Store.Block(blockNo), blockNo, baseTime, first);
}

void StartGenerators(TRunState& run)
{
    // A batch that follows another without RESET or CLEAR goes on from the present clock: the
    // arrivals still pending stand, and only GENERATE blocks new to the model are primed, timed
    // from now, so the clocks never go backwards. An arrival that fails stops the run but not the
    // priming: every GENERATE is still primed and may raise its own error.
    auto& blocks = run.Store.Blocks;
    for (std::int32_t n = 1; n <= blocks.Capacity && blocks[n]; ++n) {
        TBlock& b = *blocks[n];
        if (b.BlockType == stGenerate && !b.Primed) {
            b.Primed = true;
            ArriveTold(run, b, n, run.RelativeClock, true);
        }
    }
}

namespace {

/// UpdateClock, inlined into the event loop.
template <bool kInspected>
[[gnu::always_inline]] inline void StepClock(TRunState& run)
{
    if (run.Stopped)
        return;
    if (run.FutureChain.Empty())
        return SimulationError(run, 20);
    const std::int32_t due = run.FutureChain.First->Time;
    const std::int64_t absolute = static_cast<std::int64_t>(run.AbsoluteClock) + (due - run.RelativeClock);
    if (absolute > INT32_MAX)
        return SimulationError(run, seTimeOverflow);
    // the guard's reset between the two stores keeps the compiler from packing them, which costs more
    const bool moves = due != run.RelativeClock;
    run.AbsoluteClock = static_cast<std::int32_t>(absolute);
    if (moves)
        run.MovesLeft = run.RunawayLimit;
    run.RelativeClock = due;
    TChain& future = run.FutureChain;
    while (!future.Empty() && future.First->Time == run.RelativeClock) {
        // PopFuture, but for the links of x, which the current chain sets afresh
        TTransaction* x = future.First;
        run.FutureIndex.Unlinking(x);
        future.First = x->Next;
        (future.First ? future.First->Prev : future.Last) = nullptr;
        TBlock& b = run.Store.BlockHolding(x->CurrentBlock);
        if (b.BlockType != stGenerate) {
            if (x->Holding)
                CountChange(run, wkHolders);   // it can no longer be displaced
            JoinCurrentChain(run, x);   // only an arrival, or the runaway guard that counts it, stops the run
            continue;
        }
        if (CountMove(run))
            Arrive<kInspected>(run, b, x->CurrentBlock, x->Time, false);
        JoinCurrentChain(run, x);
        if (run.Stopped)
            break;
    }
}

}  // namespace

void UpdateClock(TRunState& run)
{
    if (Inspected(run))
        StepClock<true>(run);
    else
        StepClock<false>(run);
}

namespace {

/// The scan as it is defined: every transaction of the chain from x on is moved in turn, and every
/// change of state starts it again from the first.
template <bool kInspected = false>
void PlainScanFrom(TRunState& run, TTransaction* x)
{
    while (x) {
        TTransaction* after = x->Next;
        run.ActiveTransaction = x;
        MoveTransaction<kInspected>(run);
        TTransaction* active = run.ActiveTransaction;
        if (run.Stopped) {
            // winding down: each further transaction gets its one move, no restart
            run.RestartScan = false;
            x = active && active->Chain == chCurrent ? active->Next : after;
        } else if (active && !run.RestartScan) {
            x = active->Next;
        } else {
            run.RestartScan = false;
            x = run.CurrentChain.First;
        }
    }
}

/// The transaction that the plain scan would move next after `last` (none: from the start) and
/// that might do something: `readyNext`, the first after `last` on TRunState::CurrentChain, or an
/// earlier member of a wait group whose condition no longer holds. Members of the other groups are
/// passed over: their retries would be refused, and would change nothing, in the state as it is
/// now, which is the state in which the plain scan would retry them.
TTransaction* NextToMove(const TRunState& run, const TTransaction* last, TTransaction* readyNext)
{
    TTransaction* best = readyNext;
    for (const TWaitGroup* g : run.WaitGroups) {
        if (StillRefused(run, *g))
            continue;
        TTransaction* m = g->Members.First;
        if (last)
            while (m && !ChainOrder(*last, *m))
                m = m->Next;
        if (m && (!best || ChainOrder(*m, *best)))
            best = m;
    }
    return best;
}

/// The plain scan from the transaction that follows `order` in the chain's order, the wait groups
/// given back to the chain (a run winding down, or about to be stopped by the runaway guard).
void PlainScanBehind(TRunState& run, std::uint64_t order)
{
    DissolveWaitGroups(run);
    TTransaction* x = run.CurrentChain.First;
    while (x && x->Order <= order)
        x = x->Next;
    PlainScanFrom(run, x);
}

/// The same scan, passing over the retries that would change nothing (USimulatorWaiting).
void ScanPassingWaiters(TRunState& run)
{
    TTransaction* last = nullptr;                      // the transaction moved last in this pass
    TTransaction* readyNext = run.CurrentChain.First;  // the first after it in no wait group
    for (;;) {
        if (run.Stopped || run.MovesLeft <= 0) {
            // winding down, or the runaway guard about to stop the run: the plain scan goes on
            DissolveWaitGroups(run);
            return PlainScanFrom(run, last ? last->Next : run.CurrentChain.First);
        }
        TTransaction* x = NextToMove(run, last, readyNext);
        if (!x)
            return;
        // A member of a wait group moves while still listed there: mostly it enters its block and
        // goes on to leave the current chain, and is taken off the group as it leaves.
        if (!x->Group)
            readyNext = x->Next;
        const std::uint64_t order = x->Order;
        run.ActiveTransaction = x;
        const TMoveEnd end = MoveTransaction<false>(run);
        if (end == meLeft && !run.Stopped) {
            // it has left the current chain, and whatever it did may let an earlier one go
            run.RestartScan = false;
            last = nullptr;
            readyNext = run.CurrentChain.First;
            continue;
        }
        TTransaction* active = run.ActiveTransaction;
        if (active) {
            // a plain refusal has just asked the group's question, with the answer yes
            if (TWaitGroup* g = run.RestartScan ? nullptr
                                : end == meRefused ? WaitGroupOf(run, *active) : RefusingGroup(run, *active)) {
                if (active->Group != g->Number)   // a member refused again keeps its place
                    JoinWaitGroup(run, active, *g);
            } else if (active->Group)
                LeaveWaitGroup(run, active, readyNext);   // it waits elsewhere now, or may go on
        }
        if (run.Stopped) {
            run.RestartScan = false;
            // a move that ends off the current chain brought nobody onto it: the one that came
            // after x comes after its key still
            if (active && active->Chain == chCurrent) {
                DissolveWaitGroups(run);
                return PlainScanFrom(run, active->Next);
            }
            return PlainScanBehind(run, order);
        }
        if (active && !run.RestartScan) {
            last = active;
        } else {
            run.RestartScan = false;
            last = nullptr;
            readyNext = run.CurrentChain.First;
        }
    }
}

/// ScanCurrentChain, inlined into the event loop.
template <bool kInspected>
[[gnu::always_inline]] inline void Scan(TRunState& run)
{
    run.RestartScan = false;
    if constexpr (kInspected)
        PlainScanFrom<true>(run, run.CurrentChain.First);
    else if (run.Reference)
        PlainScanFrom(run, run.CurrentChain.First);
    else
        ScanPassingWaiters(run);
    run.ActiveTransaction = nullptr;
}

template <bool kInspected>
bool EventLoop(TRunState& run, const std::function<bool(TRunState&)>& goOn)
{
    while (run.TerminationCount > 0 && !run.Stopped) {
        StepClock<kInspected>(run);
        Scan<kInspected>(run);
        if (goOn && !goOn(run))
            return false;
    }
    return true;
}

}  // namespace

void ScanCurrentChain(TRunState& run)
{
    if (Inspected(run))
        Scan<true>(run);
    else
        Scan<false>(run);
}

bool RunEvents(TRunState& run, const std::function<bool(TRunState&)>& goOn)
{
    if (goOn && !goOn(run))
        return false;
    return Inspected(run) ? EventLoop<true>(run, goOn) : EventLoop<false>(run, goOn);
}

// }======

// {====== the dispatcher

bool IsDecisionBlock(int blockType)
{
    return blockType == stGate || blockType == stTest || blockType == stTransfer;
}

namespace {

/// The checks before each entry: the runaway guard, and a block to enter. False when x stays.
[[gnu::always_inline]] inline bool MayEnter(TRunState& run, const TBlock* next)
{
    if (!CountMove(run))
        return false;
    if (!next) {
        BlockError(run, 3);
        return false;
    }
    return true;
}

/// A transaction that has come to the model enters it through its GENERATE block as it first moves.
[[gnu::always_inline]] inline void LeaveGenerate(TTransaction& x, TBlock& from)
{
    if (from.BlockType == stGenerate && x.Moved) {
        ++from.TotalCount;
        ++from.CurrentCount;
        --from.Pending;
    }
    x.Moved = true;
}

}  // namespace

// inlined into the scan, which calls it for every transaction it moves
template <bool kInspected>
[[gnu::always_inline]] inline TMoveEnd MoveTransaction(TRunState& run)
{
    TTransaction* x = run.ActiveTransaction;
    TEntityStore& st = run.Store;
    TBlock* from = &st.BlockHolding(x->CurrentBlock);
    TBlock* next = st.Block(x->NextBlock);      // and the block it tries to enter
    // A stopped run winds down: each transaction enters one block at most. Nothing that the loop
    // goes on after can stop the run, nor has the scan been asked to start again at its top.
    const bool windingDown = run.Stopped;
    if (!MayEnter(run, next))
        return meStays;
    LeaveGenerate(*x, *from);
    for (;;) {
        const std::int32_t cur = x->CurrentBlock;
        const std::int32_t nxt = x->NextBlock;
        switch (EnterPlainly(run, *x, *from, *next, nxt)) {
        case poEntered:
            if (windingDown)
                return meStays;
            // a block entered plainly is no GENERATE, and x has moved
            from = next;
            next = next->Following;
            if (!MayEnter(run, next))
                return meStays;
            continue;
        case poRefused:
            // refused, or an error of ADVANCE: x stays where it is, not moved
            x->Moved = false;
            if (x->Chain == chCurrent)
                ++run.MovesLeft;   // a refusal enters nothing: the guard counts entries only
            return run.Stopped ? meStays : meRefused;
        case poEnteredWaiting:
            // counted into the GATE, which it waits in: its question has just been asked
            return run.Stopped ? meStays : meRefused;
        case poEnteredToExit:
            if (windingDown)
                return meStays;
            from = next;
            next = st.Block(x->NextBlock);
            if (!MayEnter(run, next))
                return meStays;
            continue;
        case poEnteredRestart:
            return meStays;
        case poLeft:
            return meLeft;
        case poGeneral:
            break;
        }
        RunBlockRoutine(run, *next, nxt);
        if (!run.ActiveTransaction) {
            --from->CurrentCount;
            ++next->TotalCount;
            if constexpr (kInspected)
                run.Observer->Entered(run, *x, cur, nxt, true);
            return meStays;
        }
        if (x->Moved && !IsDecisionBlock(next->BlockType)) {
            CountBlockEntry(from, *next);
        } else if (!x->Moved && x->CurrentBlock == cur && x->NextBlock == nxt && x->Chain == chCurrent) {
            ++run.MovesLeft;   // a refusal enters nothing: the guard counts entries only
        }
        // an entry: x is in the block now (ADVANCE, a decision block that holds it) or passes it;
        // a decision block that lets go a transaction waiting in it was entered before
        if constexpr (kInspected)
            if (nxt != cur && (x->Moved || x->CurrentBlock == nxt))
                run.Observer->Entered(run, *x, cur, nxt, false);
        if (run.RestartScan || !x->Moved || run.Stopped)
            return meStays;
        from = &st.BlockHolding(x->CurrentBlock);
        next = st.Block(x->NextBlock);
        if (!MayEnter(run, next))
            return meStays;
        LeaveGenerate(*x, *from);
    }
}

// }======

// USimulatorWaiting: the scan's bookkeeping of blocked transactions, which lets it pass over the
// retries that could change nothing.
//
// The scan retries every transaction of the current events chain, in chain order, and starts again
// from the first after every change of state. A transaction that waits at a SEIZE or ENTER whose
// operand is a plain number asks one question at each retry: is the facility still held (and not
// to be preempted by a transaction of this priority), is the storage still full? While the answer
// stays yes, the retry draws no random number, grows no table, counts nothing and raises no error:
// it is refused again and leaves everything as it was. Such transactions are kept in a wait group
// of their block (and, for SEIZE, their priority), in chain order. The scan asks the group's
// question once, with the state of that moment, and passes over all its members while the answer
// is yes; when it is no, the group's next member in chain order is retried like any other. Every
// other transaction, and every retry that might do something, is moved exactly as before.
//
// So that the scan can find the next transaction to move without walking the waiting ones, every
// transaction of the current chain is on one of two kinds of list besides the chain itself: the
// ready list, or the list of its wait group. Both keep the chain's order, which is the order of
// (priority, time, insertion), because a transaction's priority and time never change while it is
// on the current chain.
#include "USimulatorEngine.h"

namespace {

void LinkScanAfter(TTransaction*& first, TTransaction*& last, TTransaction* y, TTransaction* x)
{
    x->ScanPrev = y;
    x->ScanNext = y ? y->ScanNext : first;
    if (x->ScanNext)
        x->ScanNext->ScanPrev = x;
    else
        last = x;
    if (y)
        y->ScanNext = x;
    else
        first = x;
}

void UnlinkScan(TTransaction*& first, TTransaction*& last, TTransaction* x)
{
    if (x->ScanPrev)
        x->ScanPrev->ScanNext = x->ScanNext;
    else
        first = x->ScanNext;
    if (x->ScanNext)
        x->ScanNext->ScanPrev = x->ScanPrev;
    else
        last = x->ScanPrev;
    x->ScanNext = x->ScanPrev = nullptr;
}

/// Links x into a list kept in chain order, walking from its end.
void LinkInChainOrder(TTransaction*& first, TTransaction*& last, TTransaction* x)
{
    TTransaction* y = last;
    while (y && ChainOrder(*x, *y))
        y = y->ScanPrev;
    LinkScanAfter(first, last, y, x);
}

void DropGroup(TRunState& run, TWaitGroup& g)
{
    TWaitGroup* moved = run.WaitGroups.back();
    run.WaitGroups[g.Slot] = moved;
    moved->Slot = g.Slot;
    run.WaitGroups.pop_back();
}

}  // namespace

void JoinReadyList(TRunState& run, TTransaction* x)
{
    x->Arrival = ++run.Arrivals;
    x->Group = nullptr;
    LinkInChainOrder(run.Ready.First, run.Ready.Last, x);
}

void LeaveScanList(TRunState& run, TTransaction* x)
{
    TWaitGroup* g = x->Group;
    if (!g)
        return UnlinkScan(run.Ready.First, run.Ready.Last, x);
    UnlinkScan(g->First, g->Last, x);
    x->Group = nullptr;
    if (!g->First)
        DropGroup(run, *g);
    else if (g->First->ScanNext)
        // the one after the next to be retried, whose record has long gone cold in a long line; the
        // next one was fetched so when the one before it left
        __builtin_prefetch(g->First->ScanNext);
}

TWaitGroup* RefusingGroup(TRunState& run, const TTransaction& x)
{
    if (run.Reference || run.Stopped || x.Chain != chCurrent || x.Moved)
        return nullptr;
    const TBlock* block = run.Store.Block(x.NextBlock);
    std::int32_t n = 0;
    if (!block || !FixedNumber(block->Operands[1], n) || n < 0)
        return nullptr;
    const TEntityStore& st = run.Store;
    const bool seize = block->BlockType == stSeize;
    if (seize) {
        if (n > st.Facilities.Capacity)
            return nullptr;
    } else if (block->BlockType == stEnter) {
        // a number above the growth threshold would enlarge the storage table at every retry
        if (n > st.Storages.Threshold || !st.Storages[n])
            return nullptr;
    } else {
        return nullptr;
    }
    const std::int32_t priority = seize ? x.Priority : 0;
    TWaitGroup* g = run.LastGroup;
    if (!g || g->Block != x.NextBlock || g->Priority != priority) {
        const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(x.NextBlock)) << 32 |
                                  static_cast<std::uint32_t>(priority);
        g = &run.GroupIndex[key];
        g->Block = x.NextBlock;
        g->Priority = priority;
        run.LastGroup = g;
    }
    // the block's operand may differ from the last batch's: a block is prepared again in each batch
    g->Seize = seize;
    g->Entity = n;
    return StillRefused(run, *g) ? g : nullptr;
}

void JoinWaitGroup(TRunState& run, TTransaction* x, TWaitGroup& g)
{
    LeaveScanList(run, x);
    if (!g.First) {
        g.Slot = run.WaitGroups.size();
        run.WaitGroups.push_back(&g);
    }
    LinkInChainOrder(g.First, g.Last, x);
    x->Group = &g;
}

void ReturnToReadyList(TRunState& run, TTransaction* x, TTransaction* before)
{
    LeaveScanList(run, x);
    LinkScanAfter(run.Ready.First, run.Ready.Last, before ? before->ScanPrev : run.Ready.Last, x);
}

void DissolveWaitGroups(TRunState& run)
{
    for (TWaitGroup* g : run.WaitGroups)
        g->First = g->Last = nullptr;
    run.WaitGroups.clear();
    run.Ready = {};
    for (TTransaction* x = run.CurrentChain.First; x; x = x->Next) {
        x->Group = nullptr;
        LinkScanAfter(run.Ready.First, run.Ready.Last, run.Ready.Last, x);
    }
}

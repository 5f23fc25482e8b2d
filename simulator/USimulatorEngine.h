// USimulatorEngine: the operations inside a run: number rules, evaluation, chains, blocks.
#pragma once

#include "USimulator.h"

#include <cstdint>
#include <climits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// ---- number rules

/// The real truncated toward zero; values beyond the 32-bit range give its nearest end, NaN 0.
inline std::int32_t TruncToInt(double v)
{
#ifdef __SSE2__
    // the conversion truncates toward zero, and gives INT32_MIN for every value outside the range
    const std::int32_t t = _mm_cvttsd_si32(_mm_set_sd(v));
    if (t != INT32_MIN) [[likely]]
        return t;
#else
    if (v >= -2147483648.0 && v <= 2147483647.0)
        return static_cast<std::int32_t>(v);   // the conversion truncates toward zero
#endif
    if (v != v)
        return 0;
    return v > 0 ? INT32_MAX : INT32_MIN;
}
/// The real rounded to the nearest integer, halves to even, limited to the 32-bit range.
inline std::int32_t RoundToInt(double v)
{
#ifdef __SSE2__
    // one conversion that rounds as the hardware rounds, halves to even; it gives INT32_MIN for
    // every value whose rounding lies outside the range
    const std::int32_t r = _mm_cvtsd_si32(_mm_set_sd(v));
    if (r != INT32_MIN) [[likely]]
        return r;
#else
    if (v >= -2147483648.0 && v <= 2147483647.0) {
        // adding and taking away 1.5 * 2^52 leaves v rounded as the hardware rounds: halves to even
        constexpr double kShift = 6755399441055744.0;
        return static_cast<std::int32_t>((v + kShift) - kShift);
    }
#endif
    if (v != v)
        return 0;
    return v > 0 ? INT32_MAX : INT32_MIN;
}
/// The same in 64 bits.
std::int64_t RoundToInt64(double v);
/// A 64-bit result limited to the 32-bit range.
inline std::int32_t ClampToInt(std::int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// ---- evaluation

/// An SNA or an entity reference; EvaluateOperand takes constants itself.
double EvaluateReference(TRunState& run, const TBlockOperand& operand);
inline double EvaluateOperand(TRunState& run, const TBlockOperand& operand)
{
    if (operand.OperandKind == boConstant)
        return operand.Constant;
    if (operand.OperandKind == boEntity && operand.RefMode == 0)
        return operand.RefValue;   // an entity named directly: its number
    return EvaluateReference(run, operand);
}
/// The number that an operand written as a plain number gives: the same at every evaluation.
inline bool FixedNumber(const TBlockOperand& a, std::int32_t& n)
{
    if (a.OperandKind == boConstant)
        n = a.Constant;
    else if (a.OperandKind == boEntity && a.RefMode == 0)
        n = a.RefValue;
    else
        return false;   // an SNA or a parameter may draw, grow a table or change from one evaluation to the next
    return true;
}
/// Whether the operand, as written, reads constants and entities alone: no draw, no parameter or
/// mark of the transaction, no function or variable (which may raise an error).
bool ReadsEntitiesOnly(const TBlockOperand& operand);
/// ReadsEntitiesOnly, and its evaluation now neither enlarges a table nor raises an error.
bool ReadsWithoutEffect(const TRunState& run, const TBlockOperand& operand);
/// Computes the SNA into sna.Result; on an error Result keeps its value.
void EvaluateSna(TRunState& run, TSnaRef& sna);
/// Mode 0: n itself; mode 1: parameter n of the active transaction.
std::int32_t ResolveArgument(TRunState& run, std::uint8_t mode, std::int32_t n);
/// Evaluates the function; returns its Result.
double EvaluateFunction(TRunState& run, TFunctionEntity& function);
/// The function that the operand names directly, by a number inside the table, if it is defined.
TFunctionEntity* NamedFunction(const TEntityStore& store, const TBlockOperand& operand);
/// Operand B of an ADVANCE or a GENERATE, evaluated; through its function found beforehand if any.
inline double EvaluateSpread(TRunState& run, const TBlock& block)
{
    const TBlockOperand& b = block.Operands[2];
    if (b.OperandKind == boConstant)
        return b.Constant;
    return block.SpreadFunction ? EvaluateFunction(run, *block.SpreadFunction) : EvaluateOperand(run, b);
}
/// Works out from a function's final points whether they ascend and where the search of each x starts.
void PrepareFunctionPoints(TFunctionEntity& function);
void EvaluateVariable(TRunState& run, TVariableEntity& variable);
double Power(TRunState& run, double base, double exponent);
/// The seed that follows a seed: the seed times the multiplier, kept positive.
inline std::int32_t FollowingSeed(std::int32_t seed, std::int32_t multiplier)
{
    const std::int32_t next = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) *
                                                        static_cast<std::uint32_t>(multiplier));
    return next < 0 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(next) + 0x80000000u) : next;
}
/// The next draw of a generator.
inline void NextRandom(TRandomGenerator& g)
{
    g.Seed = FollowingSeed(g.Seed, g.Multiplier);
    g.Value = g.Seed / 2147483.0;
}
/// The draw that follows seed.
inline TRandomDraw DrawAfter(std::int32_t seed, std::int32_t multiplier)
{
    const std::int32_t next = FollowingSeed(seed, multiplier);
    const double value = next / 2147483.0;
    return {value, next, value / 1000};
}
/// Works out the two draws that follow seed, the generator's Seed.
inline void LookAhead(TRandomGenerator& g, std::int32_t seed)
{
    g.AheadOf = seed;
    g.Next = DrawAfter(seed, g.Multiplier);
    g.After = DrawAfter(g.Next.Seed, g.Multiplier);
}
/// NextRandom for an RN generator, whose next draws are worked out ahead; returns the draw.
inline TRandomDraw NextDraw(TRandomGenerator& g)
{
    if (g.AheadOf != g.Seed)
        LookAhead(g, g.Seed);   // the first draw, or a seed set otherwise
    // field by field, so that nothing goes through the stack
    const TRandomDraw d{g.Next.Value, g.Next.Seed, g.Next.Fraction};
    g.Seed = d.Seed;
    g.Value = d.Value;
    g.AheadOf = d.Seed;
    g.Next.Value = g.After.Value;
    g.Next.Seed = g.After.Seed;
    g.Next.Fraction = g.After.Fraction;
    g.After = DrawAfter(g.Next.Seed, g.Multiplier);
    return d;
}
/// NextRandom for an internal generator, whose next draw is worked out one ahead, so that the time
/// or the exit it decides does not wait for the division; returns the draw's Value.
inline double NextValueAhead(TRandomGenerator& g)
{
    if (g.AheadOf != g.Seed) {
        g.AheadOf = g.Seed;   // the first draw
        g.Next.Seed = FollowingSeed(g.Seed, g.Multiplier);
        g.Next.Value = g.Next.Seed / 2147483.0;
    }
    const double value = g.Next.Value;
    g.Seed = g.Next.Seed;
    g.Value = value;
    g.AheadOf = g.Seed;
    g.Next.Seed = FollowingSeed(g.Seed, g.Multiplier);
    g.Next.Value = g.Next.Seed / 2147483.0;
    return value;
}
/// NextDraw, returning Value / 1000.
inline double NextRandomAhead(TRandomGenerator& g)
{
    return NextDraw(g).Fraction;
}

// ---- chains: the only code that touches Next and Prev

/// Takes x out of the chain from first to last.
inline void Unlink(TTransaction*& first, TTransaction*& last, TTransaction* x)
{
    if (x->Prev)
        x->Prev->Next = x->Next;
    else
        first = x->Next;
    if (x->Next)
        x->Next->Prev = x->Prev;
    else
        last = x->Prev;
    x->Next = x->Prev = nullptr;
}

/// Links x in behind y, or at the front when y is none.
inline void LinkAfter(TTransaction*& first, TTransaction*& last, TTransaction* y, TTransaction* x)
{
    x->Prev = y;
    x->Next = y ? y->Next : first;
    if (x->Next)
        x->Next->Prev = x;
    else
        last = x;
    if (y)
        y->Next = x;
    else
        first = x;
}

/// x comes to the current events chain at the present time, its Time (see JoinCurrentChain).
void InsertCurrent(TRunState& run, TTransaction* x);
/// Inline: every ADVANCE and every arrival comes this way.
inline void InsertFuture(TRunState& run, TTransaction* x)
{
    TChain& chain = run.FutureChain;
    TFutureIndex& index = run.FutureIndex;
    x->Chain = chFuture;
    if (index.Active())
        return LinkAfter(chain.First, chain.Last, index.Place(x), x);
    // walked from the end while x must go before the one looked at: equal keys stay first in,
    // first out; a long walk has the index built
    TTransaction* y = chain.Last;
    std::int64_t walked = 0;
    for (; y && GoesBeforeInFuture(*x, *y); y = y->Prev)
        ++walked;
    LinkAfter(chain.First, chain.Last, y, x);
    if (walked > TFutureIndex::kBuildAbove)
        index.Rebuild(chain.First);
}
void RemoveFuture(TRunState& run, TTransaction* x);
TTransaction* PopFuture(TRunState& run);
/// Takes `by` from the Time of every transaction of the future chain.
void ShiftFutureTimes(TRunState& run, std::int32_t by);
/// Empties the future chain and its index, the records being discarded by the caller.
void ForgetFutureChain(TRunState& run);

/// Joins a user chain: order 1..25 by that parameter, ascending, ahead of equal values; 51 at the
/// end; 52 at the front.
void JoinUserChain(TUserChain& chain, TTransaction* x, std::int32_t order);
/// Takes the first member off a user chain.
TTransaction* TakeFirstOfUserChain(TUserChain& chain);
void PushPreempted(TFacility& facility, TTransaction* x);
TTransaction* PopPreempted(TFacility& facility);

/// Clears every facility's Holder that is x.
void ForgetHolder(TRunState& run, const TTransaction* x);
/// Destroys a transaction that lies on no chain; a facility it holds is left held by nobody.
inline void DestroyTransaction(TRunState& run, TTransaction* x)
{
    if (x->Holding > 0)
        ForgetHolder(run, x);
    // mostly the active transaction, which TERMINATE destroys: a select, not a jump
    TTransaction* active = run.ActiveTransaction;
    run.ActiveTransaction = active == x ? nullptr : active;
    run.Pool.Free(x);
}
/// Destroys every transaction of a chain linked through Next.
void DiscardTransactions(TRunState& run, TTransaction* first);

// ---- the engine

/// Schedules the next transaction of GENERATE block b; `first` for the arrival that a batch primes.
void CreateTransaction(TRunState& run, std::int32_t b, std::int32_t baseTime, bool first);

// ---- blocks

/// Whether the active transaction could enter block j now.
bool CanEnter(TRunState& run, std::int32_t j);
/// Whether the active transaction could seize facility n now; a number outside the table stops the run.
bool CanSeize(TRunState& run, std::int32_t n);
/// Runs the routine of the block that the active transaction tries to enter.
void RunBlockRoutine(TRunState& run, TBlock& block, std::int32_t k);
/// Raises a block routine's own error: the transaction stays where it is.
[[gnu::cold]] void BlockError(TRunState& run, int number);
/// Block types whose routines keep their own block counts.
bool IsDecisionBlock(int blockType);
/// A busy facility can be taken from its holder by a transaction of this priority: the holder has
/// a lower one and waits in an ADVANCE.
inline bool CanPreempt(const TFacility& facility, std::int32_t priority)
{
    const TTransaction* h = facility.Holder;   // none: its holder is gone, and nobody can displace it
    return h && h->Priority < priority && h->Chain == chFuture;
}

// ---- the current events chain and the scan's wait groups (USimulatorWaiting)

/// The order key of a transaction of the given priority that is number n to come to the current
/// chain: higher priority first, then the lower number.
inline std::uint64_t ChainOrderKey(std::int32_t priority, std::uint32_t n)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(priority) ^ 0x7FFFFFFFu) << 32 | n;
}
/// x goes before y on the current events chain.
inline bool ChainOrder(const TTransaction& x, const TTransaction& y)
{
    return x.Order < y.Order;
}

/// Links x into a list of the current chain in the chain's order, walking back from y (none: the front).
inline void LinkInChainOrder(TChain& list, TTransaction* y, TTransaction* x)
{
    while (y && ChainOrder(*x, *y))
        y = y->Prev;
    LinkAfter(list.First, list.Last, y, x);
}

/// Gives every transaction of the current chain its number afresh, in the chain's order, when the
/// numbers have run out.
void RenumberCurrentChain(TRunState& run);
/// x comes to the current chain at the present time, its Time: behind every transaction of its
/// priority or higher, as they all came at that time or earlier, and ahead of the lower ones.
inline void JoinCurrentChain(TRunState& run, TTransaction* x)
{
    if (run.Arrivals == UINT32_MAX)
        RenumberCurrentChain(run);
    x->Chain = chCurrent;
    x->Group = 0;
    x->Order = ChainOrderKey(x->Priority, ++run.Arrivals);
    LinkInChainOrder(run.CurrentChain, run.CurrentChain.Last, x);
}
/// Whether a transaction of this priority that waits in `block` would be refused again now, by a
/// retry that reads entities only, draws nothing, changes nothing and raises no error. False
/// whenever that is not certain: the retry is then made as the plain scan makes it.
bool RefusedAgain(TRunState& run, const TBlock& block, std::int32_t priority);
/// Whether the block's refusal can be asked again from entities alone, as its operands are written.
bool MayRefuseFromEntities(const TBlock& block);
/// The TWatchKind bits of what the block's refusal reads (MayRefuseFromEntities being true).
std::uint32_t RefusalWatches(const TRunState& run, const TBlock& block);
/// Counts a change of what refusals may read.
inline void CountChange(TRunState& run, TWatchKind kind)
{
    ++run.Changes[kind];
}
/// The changes of the watched kinds, summed: the same sum means nothing of them has changed.
inline std::uint64_t WatchedChanges(const TRunState& run, std::uint32_t watches)
{
    std::uint64_t sum = 0;
    for (std::uint32_t w = watches & ~(1u << wkClock); w; w &= w - 1)
        sum += run.Changes[static_cast<size_t>(__builtin_ctz(w))];
    if (watches & (1u << wkClock))
        sum += static_cast<std::uint32_t>(run.RelativeClock);   // it never goes back within a batch
    return sum;
}
/// Whether the members of a group of a block's refusal would be refused again now: RefusedAgain,
/// asked again only when something that it reads has changed; kept in SeenRefused.
bool RefusalStillHolds(TRunState& run, TWaitGroup& group);
inline bool OtherRefusalStillHolds(const TRunState& run, const TWaitGroup& group);
/// Whether every member of the group would be surely refused again now. A group of a block's
/// refusal answers from when it was last asked if nothing that it reads has changed since; after a
/// change its next member is retried, which, if refused, asks it again (RefusingGroup). So the
/// scan's search makes no call: the scan's state stays in registers.
inline bool StillRefused(const TRunState& run, const TWaitGroup& group)
{
    // the usual ones first
    if (group.Refusal == rfSeize)
        return group.Facility->Busy && !CanPreempt(*group.Facility, group.Priority);
    if (group.Refusal == rfFull)
        return group.Storage->Contents >= group.Storage->Capacity;
    return OtherRefusalStillHolds(run, group);
}
/// Whether the relation of a TEST's count to its number fails (rfCount32 .. rfSavevalue).
inline bool RelationFails(std::int64_t count, const TWaitGroup& group)
{
    return (count >= group.Low && count <= group.High) == group.Outside;
}
/// StillRefused of the other questions, inline where the scan searches.
inline bool OtherRefusalStillHolds(const TRunState& run, const TWaitGroup& group)
{
    const TFacility* f = group.Facility;
    const TStorage* s = group.Storage;
    switch (group.Refusal) {
    case rfNotEmpty: return s->Contents != 0;
    case rfNotFull: return s->Contents != s->Capacity;
    case rfEmpty: return s->Contents <= 0;
    case rfBusy: return f->Busy;
    case rfFree: return !f->Busy;
    case rfSwitchNotReset: return run.Store.LogicSwitches[group.Switch] != 0;
    case rfSwitchNotSet: return run.Store.LogicSwitches[group.Switch] != 1;
    case rfBoth: {
        const auto refuses = [&](const TFacility* facility, const TStorage* storage) {
            return facility ? facility->Busy && !CanPreempt(*facility, group.Priority)
                            : storage->Contents >= storage->Capacity;
        };
        return refuses(f, s) && refuses(group.OtherFacility, group.OtherStorage);
    }
    case rfCount32: return RelationFails(*static_cast<const std::int32_t*>(group.Count), group);
    case rfCount64: return RelationFails(*static_cast<const std::int64_t*>(group.Count), group);
    case rfCountFlag: return RelationFails(*static_cast<const std::uint8_t*>(group.Count), group);
    case rfSavevalue: return RelationFails(run.Store.Savevalues[group.Savevalue], group);
    case rfNever: return true;
    case rfSeizeBySavevalue: {
        // a number outside the table raises an error at the retry, a facility not yet made is free
        const std::int32_t n = run.Store.Savevalues[group.Savevalue];
        const auto& facilities = run.Store.Facilities;
        const TFacility* named = static_cast<std::uint32_t>(n) <= static_cast<std::uint32_t>(facilities.Capacity)
                                     ? facilities[n].get() : nullptr;
        return named && named->Busy && !CanPreempt(*named, group.Priority);
    }
    case rfFullBySavevalue: {
        // a number above the growth threshold enlarges the table, a storage not defined is an error
        const std::int32_t n = run.Store.Savevalues[group.Savevalue];
        const auto& storages = run.Store.Storages;
        const TStorage* named = static_cast<std::uint32_t>(n) <= static_cast<std::uint32_t>(storages.Threshold)
                                    ? storages[n].get() : nullptr;
        return named && named->Contents >= named->Capacity;
    }
    default: return group.SeenRefused && WatchedChanges(run, group.Watches) == group.SeenChanges;
    }
}
/// Takes a group that has lost its last member off TRunState::WaitGroups.
void DropWaitGroup(TRunState& run, TWaitGroup& g);
/// Takes x off the current events chain: off TRunState::CurrentChain or off its wait group.
inline void RemoveCurrent(TRunState& run, TTransaction* x)
{
    if (!x->Group)
        return Unlink(run.CurrentChain.First, run.CurrentChain.Last, x);
    TWaitGroup& g = *run.GroupByNumber[x->Group];
    x->Group = 0;
    Unlink(g.Members.First, g.Members.Last, x);
    if (!g.Members.First)
        DropWaitGroup(run, g);
    else if (const TTransaction* next = g.Members.First->Next) {
        // the one after the next to be retried, whose record has long gone cold in a long line; the
        // next one was fetched so when the one before it left. Both cache lines that a record may
        // span: the move reads the one, and its end reads the other.
        __builtin_prefetch(next);
        __builtin_prefetch(reinterpret_cast<const char*>(next) + sizeof(TTransaction) - 1);
    }
}
/// Whether the operand names an entity by a parameter of the transaction (`*n`).
bool NamedByParameter(const TBlockOperand& operand);
/// Whether a transaction that the block refuses may wait in a wait group (TBlock::MayWait): a
/// SEIZE or ENTER of a plain number, a SEIZE, ENTER or GATE whose entity a parameter of the
/// transaction names (grouped by the parameter's value), a TEST of a parameter and a number (one
/// group, refused for good) or a count (a group for each value), or a block whose refusal reads
/// entities alone (MayRefuseFromEntities).
bool MayWaitAt(const TBlock& block);
/// Parameter p of x (0 while it has none).
inline std::int32_t ParameterValue(const TTransaction& x, std::int32_t p)
{
    return x.Params ? (*x.Params)[static_cast<size_t>(p)] : 0;
}
/// The group of the block and priority of x (and the entity that a parameter of x names), made on
/// first use; none when its block is no SEIZE, ENTER or GATE of a plain number or parameter whose
/// entity exists, nor a block whose refusal reads entities alone.
TWaitGroup* FindWaitGroup(TRunState& run, const TTransaction& x);
/// FindWaitGroup, mostly answered by the group found last: the next refusal is mostly at the same block.
inline TWaitGroup* WaitGroupOf(TRunState& run, const TTransaction& x)
{
    TWaitGroup* g = run.LastGroup;
    if (g && g->Block == x.NextBlock && (!g->ByPriority || g->Priority == x.Priority))
        return g;
    // most refusals that find no group are at blocks where none can be
    const TBlock* block = run.Store.Block(x.NextBlock);
    if (!block || !block->MayWait)
        return nullptr;
    // then the group found last at this block, which serves while refusals alternate between blocks
    g = block->WaitGroup;
    if (g && (!g->ByPriority || g->Priority == x.Priority) &&
        (g->ByParameter < 0 || ParameterValue(x, g->ByParameter) == g->Entity)) {
        run.LastGroup = g;
        return g;
    }
    return FindWaitGroup(run, x);
}
/// The wait group that x belongs in after its move: it was refused by a block whose retry would be
/// refused again, changing nothing, while the group's condition holds. None otherwise.
inline TWaitGroup* RefusingGroup(TRunState& run, const TTransaction& x)
{
    if (run.Reference || run.Stopped || x.Chain != chCurrent || x.Moved)
        return nullptr;
    TWaitGroup* g = WaitGroupOf(run, x);
    if (g && g->Refusal == rfBlock)
        return RefusalStillHolds(run, *g) ? g : nullptr;
    return g && StillRefused(run, *g) ? g : nullptr;
}
/// x, of the current chain, goes over to wait group g.
inline void JoinWaitGroup(TRunState& run, TTransaction* x, TWaitGroup& g)
{
    RemoveCurrent(run, x);
    if (!g.Members.First) {
        g.Slot = run.WaitGroups.size();
        run.WaitGroups.push_back(&g);
    }
    LinkInChainOrder(g.Members, g.Members.Last, x);
    x->Group = g.Number;
}
/// Takes a member out of its wait group back onto TRunState::CurrentChain, at its place there,
/// which is in front of `before` (none: the end) or not far before it.
inline void LeaveWaitGroup(TRunState& run, TTransaction* x, TTransaction* before)
{
    RemoveCurrent(run, x);
    LinkInChainOrder(run.CurrentChain, before ? before->Prev : run.CurrentChain.Last, x);
}
/// Every wait group gives its members back to TRunState::CurrentChain, which is whole again.
void DissolveWaitGroups(TRunState& run);

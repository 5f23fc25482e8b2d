// UEntityStore: table creation and growth, and the entity side of RESET and CLEAR.
#include "UEntityStore.h"

#include "UExtendedReal.h"
#include "USimulator.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

/// factor * n in the extended type, rounded halves to even.
std::int64_t RoundHalfEvenExtended(long double factor, std::int32_t n)
{
    // The native branch depends on the current rounding mode, so nothing may change that mode
    // during a run. Where long double is not the extended type, the product is emulated to give
    // the same whole numbers.
    if constexpr (kNativeExtended)
        return static_cast<std::int64_t>(std::nearbyintl(factor * n));   // the default mode rounds halves to even
    else
        return EmulatedExtendedProductRounded(factor, n);
}

}  // namespace

// A whole value from 0 to kExactUpTo is kept as an integer, anything else as a real. Negative zero
// goes to the real side because an integer cannot hold its sign, and so does NaN, which fails the
// comparisons.
TTimeSum& TTimeSum::operator=(double value)
{
    const bool whole = value >= 0 && value <= static_cast<double>(kExactUpTo) && value == std::floor(value) &&
                       !std::signbit(value);
    whole_ = whole ? static_cast<std::uint64_t>(value) : 0;
    // A limit other than zero also marks the sum as being in integer form; AddAsReal tests it for
    // that.
    limit_ = whole ? kExactUpTo + 1 : 0;
    real_ = whole ? 0 : value;
    return *this;
}

// Takes the new total, not the step: the step is the difference from whole_. With whole_ = 10 and
// sum = 7 the unsigned difference wraps, and the signed conversion makes it -3. Once the sum is
// real, whole_ is 0 and the argument is the step itself.
void TTimeSum::AddAsReal(std::uint64_t sum)
{
    // the product of two whole reals is the exact product rounded, as the step converted is
    const double step = static_cast<double>(static_cast<std::int64_t>(sum - whole_));
    if (limit_) {
        real_ = static_cast<double>(whole_);   // exact: whole_ is at most 2^53
        whole_ = limit_ = 0;
    }
    real_ += step;
}

// Grows by a tenth: 100 becomes 110 and 3000 becomes 3300. A capacity of 4 would stay 4, but the
// smallest table created here has 20.
std::int32_t GrownCapacity(std::int32_t capacity)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(RoundHalfEvenExtended(1.1L, capacity), INT32_MAX));
}

// Nine tenths of the capacity: 90 for 100, 2700 for 3000.
std::int32_t GrowthThreshold(std::int32_t capacity)
{
    return static_cast<std::int32_t>(RoundHalfEvenExtended(0.9L, capacity));
}

void TEntityStore::Create()
{
    Blocks.Create(3000, 2);
    Facilities.Create(100, 30);
    Storages.Create(100, 10);
    Queues.Create(100, 31);
    UserChains.Create(100, 29);
    Tables.Create(100, 11);
    Functions.Create(100, 9);
    Variables.Create(100, 7);
    Savevalues.Create(500, 13);
    LogicSwitches.Create(500, 34);
    RnGenerators.Create(30, 17);
    InternalGenerators.Create(20, 0);
    // Seeds the first eight generators with 5, 7 and so on up to 19; the internal ones below go on
    // with 21, 23 and 25, so no two start alike.
    for (std::int32_t i = 1; i <= 8; ++i)
        RnGenerators[i].Seed = 2 * i + 3;
    InternalGenerators[1].Seed = 21;
    InternalGenerators[2].Seed = 23;
    InternalGenerators[3].Seed = 25;
}

// Makes at most one step per call: for n = 500 a table of 100 grows to 110, so true does not
// promise that slot n exists. A growth error of 0 marks a table that is left at its size.
template <typename Slot>
bool GrowTable(TRunState& run, TEntityTable<Slot>& table, std::int64_t n)
{
    if (n <= table.Threshold || table.GrowthError == 0)
        return true;
    std::int32_t grown = GrownCapacity(table.Capacity);
    if (grown > kMaxTableCapacity) {
        SimulationError(run, table.GrowthError);
        return false;
    }
    try {
        // One slot more than the capacity, as entities are numbered from 1. If memory runs out the
        // old slots stay intact, and the capacity is raised only after this has succeeded.
        table.Slots.resize(static_cast<size_t>(grown) + 1);
    } catch (const std::bad_alloc&) {
        SimulationError(run, table.GrowthError);
        return false;
    }
    table.SetCapacity(grown);
    return true;
}

void EntityOutsideTable(TRunState& run)
{
    SimulationError(run, seEntityOutsideTable);
}

// The body of GrowTable is visible only here, so each slot type used elsewhere needs its line
// below, or linking fails.
#define ZORVIK_TABLE_OPERATIONS(Slot) \
    template bool GrowTable(TRunState&, TEntityTable<Slot>&, std::int64_t);
ZORVIK_TABLE_OPERATIONS(std::unique_ptr<TBlock>)
ZORVIK_TABLE_OPERATIONS(std::unique_ptr<TFacility>)
ZORVIK_TABLE_OPERATIONS(std::unique_ptr<TStorage>)
ZORVIK_TABLE_OPERATIONS(std::unique_ptr<TQueueEntity>)
ZORVIK_TABLE_OPERATIONS(std::unique_ptr<TUserChain>)
ZORVIK_TABLE_OPERATIONS(std::unique_ptr<TTableEntity>)
ZORVIK_TABLE_OPERATIONS(std::unique_ptr<TFunctionEntity>)
ZORVIK_TABLE_OPERATIONS(std::unique_ptr<TVariableEntity>)
ZORVIK_TABLE_OPERATIONS(std::int32_t)
ZORVIK_TABLE_OPERATIONS(std::uint8_t)
ZORVIK_TABLE_OPERATIONS(TRandomGenerator)
#undef ZORVIK_TABLE_OPERATIONS

void ResetStatistics(TEntityStore& store)
{
    // What is still in the model counts as having entered anew: a block holding 3 restarts with a
    // total of 3, and a busy facility with one entry. Empty slots are skipped.
    for (auto& b : store.Blocks.Slots)
        if (b)
            b->TotalCount = b->CurrentCount;
    for (auto& f : store.Facilities.Slots)
        if (f) {
            f->Entries = f->Busy ? 1 : 0;
            f->BusyTime = 0;
            f->LastChange = f->EntriesAtChange = 0;
        }
    for (auto& s : store.Storages.Slots)
        if (s) {
            s->Entries = s->Contents;
            s->Area = 0;
            s->MaxContents = 0;
            s->LastChange = s->EntriesAtChange = s->CapacityAtChange = 0;
        }
    for (auto& q : store.Queues.Slots)
        if (q) {
            q->Entries = q->Contents;
            q->Area = q->AverageNonZeroTime = 0;
            q->MaxContents = q->ZeroEntries = 0;
            q->LastChange = q->EntriesAtChange = 0;
        }
    for (auto& c : store.UserChains.Slots)
        if (c) {
            c->Entries = c->Contents;
            c->Area = 0;
            c->MaxContents = 0;
            c->LastChange = c->EntriesAtChange = 0;
        }
    for (auto& t : store.Tables.Slots)
        if (t) {
            t->Mean = t->MeanSquare = t->Sum = t->OverflowSum = 0;
            t->Count = 0;
            // Only the counts are cleared; the classes themselves stay.
            for (auto& c : t->Classes)
                c.Frequency = 0;
        }
}

void ClearEntities(TEntityStore& store, const std::vector<std::int32_t>& kept)
{
    // Empties the entities but leaves entries and areas alone. ResetStatistics derives its entries
    // from the contents, so run after this it sets them to 0.
    for (auto& b : store.Blocks.Slots)
        if (b)
            b->CurrentCount = b->TotalCount = 0;
    for (auto& f : store.Facilities.Slots)
        if (f) {
            f->PreemptedStack = nullptr;
            f->Holder = nullptr;
            f->Seizers = f->Preempted = 0;
            f->Busy = 0;
        }
    for (auto& s : store.Storages.Slots)
        if (s)
            s->Contents = 0;
    for (auto& q : store.Queues.Slots)
        if (q)
            q->Contents = 0;
    for (auto& c : store.UserChains.Slots)
        if (c) {
            c->Head = c->Tail = nullptr;
            // The index must be emptied together with the head and tail, or it would still lead to
            // members of the old chain.
            c->Index.Clear();
            c->Contents = 0;
        }
    // Savevalues whose numbers are in kept survive; an empty list clears them all, and numbers
    // outside the table have no effect.
    for (std::int32_t n = 1; n <= store.Savevalues.Capacity; ++n)
        if (std::find(kept.begin(), kept.end(), n) == kept.end())
            store.Savevalues[n] = 0;
}

// UEntityStore: the run-time entities of a simulation run, each kind in a table indexed by number.
#pragma once

#include "UAsm.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct TTransaction;
struct TFacility;
struct TStorage;
struct TQueueEntity;
struct TFunctionEntity;
struct TWaitGroup;

/// An SNA reference as the simulator evaluates it.
struct TSnaRef {
    std::int32_t SnaCode = 0;     ///< 1..37
    std::uint8_t ArgMode = 0;     ///< 0: ArgValue is the entity number; 1: it is a parameter number
    std::int32_t ArgValue = 0;
    double Result = 0;            ///< the value of the last evaluation
};

enum TBlockOperandKind : std::uint8_t { boConstant = 0, boSna = 1, boEntity = 2 };

/// One decoded operand of a block or definition.
struct TBlockOperand {
    std::uint8_t OperandKind = boConstant;
    std::int32_t Constant = 0;    ///< constant: the value
    std::uint8_t RefMode = 0;     ///< entity: 0 RefValue is the number; 1 it is a parameter number
    std::int32_t RefValue = 0;
    TSnaRef Sna;                  ///< SNA reference
};

inline constexpr int kBlockOperands = 5;

struct TBlock {
    std::uint8_t BlockType = 0;   ///< statement type code of the block
    std::array<TBlockOperand, kBlockOperands + 1> Operands{};   ///< [1..5]; [0] unused
    std::int64_t TotalCount = 0;      ///< entries (SNA N)
    std::int32_t CurrentCount = 0;    ///< transactions now in the block (SNA W)
    /// GENERATE only: transactions made by this block that have not yet begun to leave it.
    /// Keeps the limit exact when several arrivals fall at one clock time.
    std::int32_t Pending = 0;
    bool Primed = false;              ///< GENERATE only: its first arrival is scheduled
    /// Chosen when the block is prepared: how its entry can be made without the general routine
    /// (TPlainEntry), and its operands A and B where they are plain numbers (A: the entity named).
    std::uint8_t PlainEntry = 0;
    std::int32_t PlainEntity = 0;
    std::int32_t PlainB = 0;
    std::int32_t PlainExit = 0;       ///< GATE: its exit C, 0 when it has none
    /// The entity that a plain entry names, kept from the first entry that finds it: records
    /// never move nor go while the run lasts, so later entries need not look it up.
    TQueueEntity* PlainQueue = nullptr;
    TFacility* PlainFacility = nullptr;
    TStorage* PlainStorage = nullptr;
    /// The block numbered one higher, none when there is none: where a transaction goes on to
    /// after entering this block plainly. Set when a batch has prepared its blocks.
    TBlock* Following = nullptr;
    /// ADVANCE and GENERATE: the function that B names directly, by a number inside the table, if it
    /// is defined; set with Following. A function's record, once made, stays for the whole run.
    TFunctionEntity* SpreadFunction = nullptr;
    /// GENERATE only, chosen when the block is prepared: its operands A, C, D and E are plain
    /// numbers (then these), so that an arrival evaluates only B; B names a function (A times it).
    bool PlainArrival = false;
    bool SpreadIsFunction = false;
    /// Chosen when the block is prepared: a transaction it refuses may wait in a wait group (a SEIZE
    /// or ENTER of a plain number or parameter, or a refusal that reads entities alone).
    bool MayWait = false;
    /// The wait group found last for a refusal at this block, in this batch; none when there is none.
    TWaitGroup* WaitGroup = nullptr;
    std::int32_t ArrivalMean = 0;
    std::int32_t ArrivalOffset = 0;
    std::int32_t ArrivalLimit = 0;
    std::int32_t ArrivalPriority = 0;
};

// The averages of facilities, storages, queues and user chains are worked out when they are read.
// A change keeps only what they divide: the busy time or area up to it, its clock (LastChange) and
// the entry count it found. A divisor counts only when positive; otherwise the average is the 0 that
// RESET, CLEAR and a storage definition leave, since the clock and the entry counts only rise between
// those: a divisor of 0 at the last change was 0 at every change before it.

/// amount / divisor for an average whose divisor counts only when positive, else 0.
inline double PerPositive(double amount, std::int64_t divisor)
{
    return divisor > 0 ? amount / divisor : 0;
}

/// A facility's busy time, or the area under the contents of a storage, a queue or a user chain: the
/// sum over the changes of the time since the one before times the level held meanwhile. Both are
/// whole numbers, so the sum is kept whole while it and every step lie within 0..2^53, where a sum of
/// reals is exact and so the same number. The first step that would leave that range turns it, for
/// good, into the sum of reals it equals, and every later step is added as a real: the averages read
/// the same bits as if it had been summed as reals from the start.
class TTimeSum {
public:
    TTimeSum() = default;
    TTimeSum(double value) { *this = value; }
    TTimeSum& operator=(double value);
    operator double() const { return limit_ ? static_cast<double>(whole_) : real_; }

    /// The level `level` was held from `since` to `now`.
    void Add(std::int32_t now, std::int32_t since, std::int32_t level)
    {
        // two's complement products and sums: a negative step or sum lands above the limit
        const std::uint64_t step = static_cast<std::uint64_t>(std::int64_t{now} - since) *
                                   static_cast<std::uint64_t>(std::int64_t{level});
        const std::uint64_t sum = whole_ + step;
        if (sum < limit_) [[likely]]
            whole_ = sum;
        else
            AddAsReal(sum);
    }

private:
    static constexpr std::uint64_t kExactUpTo = std::uint64_t{1} << 53;
    /// Adds the step that made `sum` as a real, the sum turning real first if it is whole.
    void AddAsReal(std::uint64_t sum);

    std::uint64_t whole_ = 0;                 ///< the sum while it is whole (0..2^53)
    std::uint64_t limit_ = kExactUpTo + 1;    ///< whole sums below it stay whole; 0 once the sum is real
    double real_ = 0;                         ///< the sum once it is real
};

struct TFacility {
    std::uint8_t Busy = 0;            ///< SNA F
    std::int64_t Entries = 0;         ///< SNA FC
    std::int32_t LastChange = 0;
    std::int64_t EntriesAtChange = 0; ///< Entries as the last change found it
    TTimeSum BusyTime;                ///< up to LastChange
    TTransaction* Holder = nullptr;   ///< the last seizer; none once that transaction is destroyed
    std::int32_t Seizers = 0;         ///< holding or preempted
    std::int32_t Preempted = 0;       ///< transactions on the preempted stack
    TTransaction* PreemptedStack = nullptr;   ///< top; linked through Next

    double Utilisation() const { return PerPositive(BusyTime, LastChange); }       ///< SNA FR, a fraction
    double AverageTime() const { return PerPositive(BusyTime, EntriesAtChange); }  ///< SNA FT
};

struct TStorage {
    std::int32_t Capacity = 0;        ///< SNA R
    std::int32_t Contents = 0;        ///< SNA S
    std::int64_t Entries = 0;         ///< SNA SC
    std::int32_t MaxContents = 0;     ///< SNA SM
    std::int32_t LastChange = 0;
    std::int64_t EntriesAtChange = 0; ///< Entries as the last change found it
    std::int32_t CapacityAtChange = 0;   ///< Capacity as the last change found it; 0 divides nothing
    TTimeSum Area;                    ///< contents times time, up to LastChange

    double AverageContents() const { return PerPositive(Area, LastChange); }      ///< SNA SA
    double AverageTime() const { return PerPositive(Area, EntriesAtChange); }     ///< SNA ST
    double Utilisation() const                                                   ///< SNA SR
    {
        return CapacityAtChange != 0 ? AverageContents() / CapacityAtChange : 0;
    }
};

struct TQueueEntity {
    std::int32_t Contents = 0;        ///< SNA Q
    std::int64_t Entries = 0;         ///< SNA QC
    std::int32_t MaxContents = 0;     ///< SNA QM
    std::int64_t ZeroEntries = 0;     ///< SNA QZ
    std::int32_t LastChange = 0;
    std::int64_t EntriesAtChange = 0; ///< Entries as the last change found it
    TTimeSum Area;                    ///< contents times time, up to LastChange
    double AverageNonZeroTime = 0;    ///< SNA QX; never computed, reads 0

    double AverageContents() const { return PerPositive(Area, LastChange); }      ///< SNA QA
    double AverageTime() const { return PerPositive(Area, EntriesAtChange); }     ///< SNA QT
};

/// A user chain's index: while a long chain is in the order of one parameter, as joins by that
/// parameter keep it, for every value of the parameter on the chain the first member that has it, so
/// that a join by it finds its place without walking the chain. It is built when such a join has walked
/// past more than kBuildAbove members and the chain is found in that order, and dropped when a join in
/// another order breaks it or the chain empties. The chain operations of the simulator keep it (see JoinUserChain).
class TUserChainIndex {
public:
    using TEntries = std::map<std::int32_t, TTransaction*>;
    static constexpr std::int64_t kBuildAbove = 64;   ///< the index is built after a longer walk

    /// The parameter whose order the index follows; 0 while not in use.
    std::int32_t Parameter() const { return param_; }
    /// The parameter whose order the chain is known to be in; 0: none known.
    std::int32_t SortedBy() const { return sortedBy_; }
    const TEntries& Entries() const { return first_; }

    /// x joins by parameter Parameter(): the member it goes behind (none: the front), x counted in.
    TTransaction* Place(TTransaction* x, TTransaction* tail);
    /// x has joined by parameter p, found its place by a walk past `walked` members; head: the first now,
    /// length: the members now.
    void Joined(TTransaction* x, std::int32_t p, TTransaction* head, std::int64_t walked, std::int64_t length);
    /// x joins at the end (FIFO) behind tail, or at the front (LIFO) before head; none: the chain is empty.
    void Appending(TTransaction* x, const TTransaction* tail);
    void Prepending(TTransaction* x, const TTransaction* head);
    /// The first member leaves; next is the one behind it, none when the chain empties.
    void Leaving(TTransaction* next);
    /// Forgets the chain, whose members are gone.
    void Clear();

private:
    void Add(TEntries::iterator hint, std::int32_t key, TTransaction* x);
    void Drop();
    void Unsorted();

    TEntries first_;
    std::vector<TEntries::node_type> spare_;   ///< nodes kept for reuse, so that joining allocates nothing
    std::int32_t param_ = 0;
    std::int32_t sortedBy_ = 0;
    std::int64_t retryAfter_ = 0;   ///< joins by a parameter before the chain is looked at again
};

struct TUserChain {
    TTransaction* Head = nullptr;
    TTransaction* Tail = nullptr;
    TUserChainIndex Index{};          ///< kept by the chain operations in step with the chain
    std::int64_t Entries = 0;         ///< SNA CC
    std::int32_t Contents = 0;        ///< SNA CH
    std::int32_t MaxContents = 0;     ///< SNA CM
    std::int32_t LastChange = 0;
    std::int64_t EntriesAtChange = 0; ///< Entries as the last change found it
    TTimeSum Area;                    ///< contents times time, up to LastChange

    double AverageContents() const { return PerPositive(Area, LastChange); }      ///< SNA CA
    double AverageTime() const { return PerPositive(Area, EntriesAtChange); }     ///< SNA CT
};

struct TTableClass {
    std::int32_t UpperLimit = 0;
    std::int64_t Frequency = 0;
};

inline constexpr int kTableClasses = 100;

struct TTableEntity {
    TSnaRef Argument;
    double Mean = 0;                  ///< SNA TB
    std::int64_t Count = 0;           ///< SNA TC
    double MeanSquare = 0;            ///< SNA TD: the running mean of the squares
    double Sum = 0;
    std::int32_t ClassCount = 0;      ///< ordinary classes; class ClassCount + 1 is the overflow
    std::int32_t Width = 0;
    double OverflowSum = 0;
    std::array<TTableClass, kTableClasses + 1> Classes{};   ///< [1..100]
};

/// The range X(1)..X(last) of a function's points cut into equal buckets for the search of x.
inline constexpr int kFunctionBuckets = 256;
/// No draw yields a negative seed: this one marks a draw not worked out.
inline constexpr std::int32_t kNoDraw = -1;

/// The differences of interval k of a function, Y(k + 1) - Y(k) and X(k + 1) - X(k), worked out once
/// as the interpolation in the interval works them out.
struct TFunctionSpan {
    double Rise = 0;
    double Run = 0;
};

struct TFunctionEntity {
    double Result = 0;                ///< SNA FN
    TSnaRef Argument;
    /// A bucketed function of an RN generator named directly works out its result for the
    /// generator's next draw ahead, so that a draw does not wait for the search and the division:
    /// AheadResult belongs to the draw that yields seed AheadSeed, and is used only at that draw.
    /// PrepareFunctionPoints, which follows every change of the points, of Discrete and of the
    /// argument, sets AheadSeed to kNoDraw, a seed that no draw yields; so a seed in AheadSeed
    /// tells that the argument names its generator directly.
    double AheadResult = 0;
    std::int32_t AheadSeed = kNoDraw;
    std::uint8_t Discrete = 0;        ///< 1: step function
    std::int32_t PointCount = 0;
    std::array<TFunctionPoint, kMaxFunctionPoints + 1> Points{};   ///< [1..40]
    bool Evaluating = false;          ///< set while its argument is evaluated: catches self-reference
    bool Ascending = false;           ///< the X of its points strictly ascend: one interval holds each x
    /// Set with the buckets once the points are final; never for points that do not ascend or a range
    /// too wide or too narrow to cut.
    bool Bucketed = false;
    double BucketScale = 0;           ///< buckets per unit of x
    double LastX = 0;                 ///< bucketed: X(PointCount), where the search ends
    /// No x of bucket b lies in an interval below FirstInterval[b]: the search of x starts there.
    /// X(last) itself may be rounded into one bucket more.
    std::array<std::uint8_t, kFunctionBuckets + 1> FirstInterval{};
    std::array<TFunctionSpan, kMaxFunctionPoints + 1> Spans{};   ///< bucketed: [1..PointCount - 1]
};

struct TVariableTerm {
    std::uint8_t IsOperand = 0;
    char Operator = ' ';              ///< + - * / @ ^
    TBlockOperand Operand;
};

struct TVariableEntity {
    double Result = 0;                ///< SNA V: the last successful evaluation
    std::int32_t TermCount = 0;
    std::array<TVariableTerm, kMaxExprElements + 1> Terms{};   ///< [1..50], postfix
    bool Evaluating = false;          ///< set while its terms are evaluated: catches self-reference
};

/// A draw of a generator: its seed, its Value and that Value / 1000 (what a function reads of an
/// RN argument). The seed lies between the two reals so that the compiler does not pair their
/// divisions into one that divides the seed a second time.
struct TRandomDraw {
    double Value = 0;
    std::int32_t Seed = 0;
    double Fraction = 0;
};

struct TRandomGenerator {
    std::int32_t Seed = 0;
    std::int32_t Multiplier = 16807;
    double Value = 0;                 ///< the last draw, 0 up to about 1000
    /// RN generators: the two draws that follow seed AheadOf, worked out ahead so that a draw does
    /// not wait for its divisions, nor a function's look-ahead for the draw it is worked out for.
    /// Internal generators: the one draw Next, without its Fraction. A draw from any other Seed
    /// works them out afresh first.
    std::int32_t AheadOf = 0;
    TRandomDraw Next;
    TRandomDraw After;
};

/// A table indexed 0..Capacity by entity number. Pointer tables hold no record in an empty slot.
/// The capacity after one growth step and the number above which a table grows.
std::int32_t GrownCapacity(std::int32_t capacity);
std::int32_t GrowthThreshold(std::int32_t capacity);

template <typename Slot>
struct TEntityTable {
    std::vector<Slot> Slots;
    std::int32_t Capacity = 0;
    std::int32_t Threshold = 0;       ///< GrowthThreshold(Capacity), kept so that lookups need not compute it
    int GrowthError = 0;              ///< the error raised when the table cannot be enlarged

    void Create(std::int32_t capacity, int growthError) {
        Slots.clear();
        Slots.resize(static_cast<size_t>(capacity) + 1);
        SetCapacity(capacity);
        GrowthError = growthError;
    }
    void SetCapacity(std::int32_t capacity) {
        Capacity = capacity;
        Threshold = GrowthThreshold(capacity);
    }
    bool Holds(std::int64_t n) const { return n >= 0 && n <= Capacity; }
    Slot& operator[](std::int32_t n) { return Slots[static_cast<size_t>(n)]; }
    const Slot& operator[](std::int32_t n) const { return Slots[static_cast<size_t>(n)]; }
};

template <typename Record>
using TRecordTable = TEntityTable<std::unique_ptr<Record>>;

/// No table grows beyond this many entries (far above any real model); a model that asks for more
/// gets the table's "cannot be enlarged" error.
inline constexpr std::int32_t kMaxTableCapacity = 10'000'000;

struct TEntityStore {
    TRecordTable<TBlock> Blocks;
    TRecordTable<TFacility> Facilities;
    TRecordTable<TStorage> Storages;
    TRecordTable<TQueueEntity> Queues;
    TRecordTable<TUserChain> UserChains;
    TRecordTable<TTableEntity> Tables;
    TRecordTable<TFunctionEntity> Functions;
    TRecordTable<TVariableEntity> Variables;
    TEntityTable<std::int32_t> Savevalues;
    TEntityTable<std::uint8_t> LogicSwitches;
    TEntityTable<TRandomGenerator> RnGenerators;
    TEntityTable<TRandomGenerator> InternalGenerators;   ///< 1 GENERATE, 2 ADVANCE, 3 TRANSFER

    /// Every table at its initial capacity, every slot empty, the generators at their start states.
    void Create();

    TBlock* Block(std::int32_t n) const
    {
        // one comparison for both ends: a negative n is a large unsigned number
        return static_cast<std::uint32_t>(n) <= static_cast<std::uint32_t>(Blocks.Capacity) ? Blocks[n].get() : nullptr;
    }
    /// Block n, which a transaction is in: every transaction is in a block of the table, which a
    /// later batch may redefine but never takes away.
    TBlock& BlockHolding(std::int32_t n) const { return *Blocks[n]; }
};

struct TRunState;

/// Grows the table once when n lies above its growth threshold. Returns false, after raising the
/// table's growth error, when the table cannot be enlarged.
template <typename Slot>
bool GrowTable(TRunState& run, TEntityTable<Slot>& table, std::int64_t n);
template <typename Slot>
inline bool EnsureCapacity(TRunState& run, TEntityTable<Slot>& table, std::int64_t n)
{
    return n <= table.Threshold || GrowTable(run, table, n);
}

/// An entity number outside its table: raises the out-of-table error.
void EntityOutsideTable(TRunState& run);

/// EnsureCapacity, then checks that n lies inside the table (else the out-of-table error).
template <typename Slot>
inline bool EnsureEntity(TRunState& run, TEntityTable<Slot>& table, std::int64_t n)
{
    if (n >= 0 && n <= table.Threshold)   // inside, and below the growth threshold
        return true;
    if (!EnsureCapacity(run, table, n))
        return false;
    if (!table.Holds(n)) {
        EntityOutsideTable(run);
        return false;
    }
    return true;
}

/// The statistics part of RESET.
void ResetStatistics(TEntityStore& store);
/// The entity part of CLEAR, after the transactions are gone; `kept` are the savevalues to keep.
void ClearEntities(TEntityStore& store, const std::vector<std::int32_t>& kept);

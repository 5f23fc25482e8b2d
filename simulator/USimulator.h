// USimulator: the GPSS simulator's run state, transactions, host seam and run driver.
#pragma once

#include "UAsm.h"
#include "UEntityStore.h"
#include "uFile.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

/// What the simulator needs from the program that hosts it.
class TSimulatorHost {
public:
    virtual ~TSimulatorHost() = default;
    /// Shows a message and returns when the user has closed it.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void Beep() = 0;
    /// Width in pixels of the container that shows the result tables.
    virtual int HostWidth() const = 0;
};

/// One result table: a grid of text cells, row 0 holding the column headers.
struct TResultTable {
    std::string Title;
    int Cols = 0;
    int Rows = 0;
    int ColWidth = 0;                               ///< default column width in pixels
    std::vector<std::vector<std::string>> Cells;    ///< Cells[row][col]

    /// Sets the size; cells kept where they fit, new ones empty.
    void SetSize(int cols, int rows);
    /// The cell at column col, row row; the grid grows to hold it.
    std::string& Cell(int col, int row);
};

/// The result tables of one run, in the order of the report.
using TResultPages = std::vector<TResultTable>;

using TParams = std::array<std::int32_t, 26>;   ///< P1..P25; [0] unused

/// Where a transaction waits; a preempted one lies on a facility's stack, off both event chains.
enum TChainCode : std::uint8_t { chCurrent = 0, chFuture = 1, chUser = 2, chPreempted = 3 };

struct TTransaction {
    // What a move reads and writes lies together in the first 64 bytes, so that a transaction that
    // has waited long at the head of a long line brings few cold cache lines when it moves on.
    // The links of the chain it is on. A transaction of the current events chain that the scan may
    // pass over lies on the list of its wait group instead (see USimulatorWaiting).
    TTransaction* Next = nullptr;
    TTransaction* Prev = nullptr;
    std::uint64_t Order = 0;          ///< on the current chain: its place in the chain's order (ChainOrder)
    std::int32_t Time = 0;            ///< relative time: due, came to the current chain, or left to wait
    std::int32_t CurrentBlock = 0;
    std::int32_t NextBlock = 0;
    std::int32_t QueueEntryTime = 0;
    std::int32_t Priority = 0;
    bool Moved = false;
    std::uint8_t Chain = chCurrent;
    std::uint16_t Group = 0;          ///< the number of its wait group; 0: none
    std::int32_t MarkTime = 0;        ///< absolute time of arrival or of the last MARK
    std::int32_t Holding = 0;         ///< facilities whose Holder this transaction is
    std::unique_ptr<TParams> Params;  ///< none until the first ASSIGN
};

/// A chain of transactions linked through Next and Prev.
struct TChain {
    TTransaction* First = nullptr;
    TTransaction* Last = nullptr;
    bool Empty() const { return First == nullptr; }
};

/// The future events chain's order, of transactions and of their places alike: earlier time
/// first, then higher priority.
template <typename X, typename Y>
constexpr bool GoesBeforeInFuture(const X& x, const Y& y)
{
    return y.Time > x.Time || (y.Time == x.Time && y.Priority < x.Priority);
}

/// A place on the future events chain.
struct TFutureKey {
    std::int32_t Time = 0;
    std::int32_t Priority = 0;
};
struct TFutureKeyOrder {
    bool operator()(const TFutureKey& a, const TFutureKey& b) const { return GoesBeforeInFuture(a, b); }
};

/// The future chain's index: while the chain is long, for every time and priority on it the last
/// transaction that has them, so that an insertion finds its place without walking the chain. A
/// short walk from the chain's end costs less than keeping the index: it is built when an insertion
/// has walked past more than kBuildAbove transactions, and dropped when the chain has grown short.
class TFutureIndex {
public:
    using TEntries = std::map<TFutureKey, TTransaction*, TFutureKeyOrder>;
    static constexpr std::int64_t kBuildAbove = 64;   ///< the index is built after a longer walk
    static constexpr std::int64_t kDropBelow = 16;    ///< and dropped once the chain is shorter
    /// While in use: the transaction that x goes behind (none: the front); x becomes the last of
    /// its key and is counted in.
    TTransaction* Place(TTransaction* x);
    /// While in use, counts x out and forgets it, still linked, as it leaves the chain.
    void Unlinking(const TTransaction* x)
    {
        if (active_)
            Forget(x);
    }
    /// Counts and indexes a chain afresh, after its times have all been changed.
    void Rebuild(TTransaction* first);
    /// Forgets the whole chain.
    void Clear();
    bool Active() const { return active_; }
    std::int64_t Length() const { return length_; }   ///< the chain's length, while in use
    const TEntries& Entries() const { return last_; }

private:
    void Forget(const TTransaction* x);
    void Add(TEntries::iterator hint, const TFutureKey& key, TTransaction* x);
    void Drop();

    TEntries last_;
    std::vector<TEntries::node_type> spare_;   ///< nodes kept for reuse, so that moving allocates nothing
    std::int64_t length_ = 0;                  ///< counted while in use
    bool active_ = false;
};

/// Transactions that may exist at one time: far above any real model, it stops a model whose
/// transactions pile up for ever before it exhausts the memory.
inline constexpr std::int64_t kMaxTransactions = 2'000'000;

/// Transaction records of one run, reused once destroyed, so that moving allocates nothing.
class TTransactionPool {
public:
    /// A record with every field 0 or none; none once kMaxTransactions live or the memory is exhausted.
    /// A record is made only while fewer live, so that there are never more records than that: a
    /// free record to reuse means that fewer live, and needs no count.
    TTransaction* New()
    {
        TTransaction* x = free_;
        if (!x)
            return Make();
        free_ = x->Next;
        // a free record holds no parameters, so that its old fields need no destruction
        ::new (static_cast<void*>(x)) TTransaction();
        ++live_;
        return x;
    }
    /// Takes a record back onto the free records, which are linked through Next; its parameters go
    /// now, the rest of its fields are reset when it is reused.
    void Free(TTransaction* x)
    {
        if (x->Params)
            x->Params.reset();
        x->Next = free_;
        free_ = x;
        --live_;
    }
    void Clear();                     ///< discards every record
    std::int64_t Live() const { return live_; }

private:
    TTransaction* Make();             ///< New with no free record

    std::deque<TTransaction> records_;
    TTransaction* free_ = nullptr;    ///< the record freed last; the next one reused
    std::int64_t live_ = 0;
};

/// Block entries and arrivals allowed at one clock time before the run is taken to be stuck in a
/// loop that never lets the clock move.
inline constexpr std::int64_t kRunawayLimit = 100'000'000;

/// What a refusal may read, for the wait groups that ask it again only once something it reads has
/// changed: each kind has a count of its changes in TRunState::Changes.
enum TWatchKind : std::uint8_t {
    wkFacilities,   ///< a facility taken, given up or given back, its holder destroyed
    wkHolders,      ///< a holder gone to or come from the future chain: whether it can be displaced
    wkStorages, wkQueues, wkUserChains, wkTables, wkSavevalues, wkSwitches,
    wkClock,        ///< the averages and C1 follow the clock, which counts as its own changes
    wkKinds
};
/// A refusal that reads what changes at every entry (block counts): no wait group can pass it over.
inline constexpr std::uint32_t kWatchEverything = 1u << wkKinds;

/// Transactions of the current events chain that one block has refused, in the chain's order, whose
/// retries would all be refused again, drawing nothing and changing nothing, for as long as the
/// block's condition stays as it is (see USimulatorWaiting).
/// The question a wait group asks to know that its members would be refused again.
enum TRefusal : std::uint8_t {
    rfSeize,            ///< SEIZE n: the facility is held by one that this priority cannot displace
    rfFull,             ///< ENTER n, GATE SNF n: the storage is full
    rfNotEmpty,         ///< GATE SE n
    rfNotFull,          ///< GATE SF n
    rfEmpty,            ///< GATE SNE n
    rfBusy,             ///< GATE NU n
    rfFree,             ///< GATE U n
    rfSwitchNotReset,   ///< GATE LR n
    rfSwitchNotSet,     ///< GATE LS n
    rfBoth,             ///< TRANSFER BOTH to two SEIZE or ENTER blocks of plain numbers: both refuse
    /// TEST R A,B of a number and a count of an existing entity, or a savevalue: the relation
    /// fails. By the count's width: 32 bits, 64 bits, a flag (F), a savevalue (the table may move).
    rfCount32, rfCount64, rfCountFlag, rfSavevalue,
    rfSeizeBySavevalue,   ///< SEIZE X$n: as rfSeize, of the facility that the savevalue names now
    rfFullBySavevalue,    ///< ENTER X$n: as rfFull, of the storage that the savevalue names now
    /// TEST R A,B of a parameter of the transaction and a number: its relation, having failed,
    /// fails for as long as the transaction waits, as nothing else changes the parameter
    rfNever,
    rfBlock,            ///< any other: the block's refusal, asked again from the entities it reads
};

struct TWaitGroup {
    /// The block they try to enter; negated in a group by a parameter's value (ByParameter), so
    /// that the quick match of the group found last, by block and priority, passes it over.
    std::int32_t Block = 0;
    std::int32_t Priority = 0;        ///< with ByPriority: their priority, which decides preemption
    bool ByPriority = false;          ///< the refusal reads the priority: a group for each
    /// The parameter whose value names the entity (SEIZE *n and the like) or that a TEST compares
    /// (Pn), or -1: a group for each value, which stays the same while they wait, as nobody else
    /// changes their parameters.
    std::int8_t ByParameter = -1;
    std::int32_t Entity = 0;          ///< with ByParameter: that value
    TRefusal Refusal = rfSeize;
    const TFacility* Facility = nullptr;   ///< the facility that the block names by a plain number
    const TStorage* Storage = nullptr;     ///< the storage that the block names by a plain number
    std::int32_t Switch = 0;          ///< the logic switch that the block names by a plain number
    /// rfBoth: the second exit's facility or storage (the first exit's are Facility and Storage).
    const TFacility* OtherFacility = nullptr;
    const TStorage* OtherStorage = nullptr;
    /// rfCount32 .. rfSavevalue: the count of the entity record that the TEST reads, or the
    /// savevalue's number; its relation to the number holds while the count lies in Low..High,
    /// or, with Outside, while it lies outside
    const void* Count = nullptr;
    std::int32_t Savevalue = 0;       ///< and of rf..BySavevalue
    std::int64_t Low = 0, High = 0;
    bool Outside = false;
    /// rfBlock: the block itself, whose refusal is asked again from the entities its operands read
    /// (TEST, GATE, TRANSFER BOTH, SEIZE or ENTER of a computed operand).
    const TBlock* Refuser = nullptr;
    std::uint32_t Watches = 0;        ///< Refuser: the TWatchKind bits of what its refusal reads
    std::uint64_t SeenChanges = 0;    ///< the sum of those changes when it was last asked
    bool SeenRefused = false;         ///< and its answer then
    TChain Members;                   ///< off TRunState::CurrentChain while in the group
    size_t Slot = 0;                  ///< its place in TRunState::WaitGroups while it has members
    std::uint16_t Number = 0;         ///< the name its members keep in TTransaction::Group
};

/// What a wait group is found by: its block, the priority when the refusal reads it, and the
/// entity number when a parameter names it (else 0).
struct TWaitGroupKey {
    std::int32_t Block = 0;
    std::int32_t Priority = 0;
    std::int32_t Entity = 0;
    bool ByParameter = false;
    bool operator==(const TWaitGroupKey&) const = default;
    struct THash {
        size_t operator()(const TWaitGroupKey& k) const
        {
            const std::uint64_t a = static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.Block)) << 32 |
                                    static_cast<std::uint32_t>(k.Priority);
            const std::uint64_t b =
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.Entity)) << 1 | static_cast<unsigned>(k.ByParameter);
            return static_cast<size_t>(a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full);
        }
    };
};

struct TRunState;

/// What an inspection of a run is told by the engine. Only a run on the plain scan (Reference)
/// tells it, through routines of its own; the scan that passes over waiting transactions never asks.
class TRunObserver {
public:
    virtual ~TRunObserver() = default;
    /// A new transaction has been made: it waits on the future chain for its arrival.
    virtual void Arrived(TRunState& run, const TTransaction& x) = 0;
    /// The active transaction x has entered block `to` from block `from`. When that entry destroyed
    /// it (TERMINATE), only the record's address is left to be told apart.
    virtual void Entered(TRunState& run, const TTransaction& x, std::int32_t from, std::int32_t to,
                         bool destroyed) = 0;
};

/// The simulator's run state: one instance, set up afresh by every run.
struct TRunState {
    std::int32_t RelativeClock = 0;   ///< SNA C1
    std::int32_t AbsoluteClock = 0;
    std::int32_t TerminationCount = 0;
    bool Stopped = false;
    std::int32_t ErrorNumber = 0;     ///< the last error of this run; 0 = none
    bool SimulateSeen = false;
    bool PrintReport = false;
    bool BannerWritten = false;
    bool RestartScan = false;
    TTransaction* ActiveTransaction = nullptr;
    /// The current events chain, but for the members of wait groups, which lie on their groups'
    /// lists in its order; DissolveWaitGroups makes it whole, as every batch does before its
    /// statements change the model.
    TChain CurrentChain;
    TChain FutureChain;
    TFutureIndex FutureIndex;         ///< kept by the chain operations in step with FutureChain
    int StatementCursor = 0;          ///< the last statement prepared
    std::unique_ptr<TMSLst> ReportLines;      ///< passes to the caller after the run
    TSimulatorHost* Host = nullptr;
    std::unique_ptr<TResultPages> ResultPages; ///< none until the first result table
    TEntityStore Store;

    const TAssembledModel* Model = nullptr;
    std::string MessagePath = "GPSS.ERR";
    TTransactionPool Pool;
    std::int64_t RunawayLimit = kRunawayLimit;   ///< chosen by the caller and kept by InitRun
    /// Block entries and arrivals still allowed before the clock moves: RunawayLimit less those made
    /// since it last moved. Counting down makes the guard one decrement and a sign test.
    std::int64_t MovesLeft = kRunawayLimit;
    int OperandCursor = 0;            ///< preparation: the slot that was decoded last
    TBlockOperand WorkingOperand;     ///< preparation: definitions and control statements decode here

    /// The plain scan: every blocked transaction is retried at every pass, as the scan is defined.
    /// Chosen by the caller and kept by InitRun; the results are the same either way.
    bool Reference = false;
    /// With Reference: told of every arrival and block entry. Chosen by the caller, kept by InitRun.
    TRunObserver* Observer = nullptr;
    std::uint32_t Arrivals = 0;       ///< the last insertion number given in the current chain's order
    std::vector<TWaitGroup*> WaitGroups;   ///< the groups that have members
    /// This batch's groups, by block, priority and the entity a parameter names (TWaitGroupKey).
    std::unordered_map<TWaitGroupKey, TWaitGroup, TWaitGroupKey::THash> GroupIndex;
    std::vector<TWaitGroup*> GroupByNumber;   ///< the same by number; [0] none
    TWaitGroup* LastGroup = nullptr;  ///< the group found last: the next refusal is mostly at the same block
    /// Changes of each TWatchKind in this batch, ever growing (the clock's are the clock itself).
    std::array<std::uint64_t, wkKinds> Changes{};
};

/// Whether `a R b` holds for a TEST's relation code R (1 G, 2 GE, 3 E, 4 NE, 5 L, 6 LE); none for
/// any other code.
constexpr std::optional<bool> RelationHolds(int relation, double a, double b)
{
    switch (relation) {
    case 1: return a > b;
    case 2: return a >= b;
    case 3: return a == b;
    case 4: return a != b;
    case 5: return a < b;
    case 6: return a <= b;
    default: return std::nullopt;
    }
}

/// The simulator's single run state.
TRunState& RunState();

/// Runs the model of the most recent assembly with the message file "GPSS.ERR" of the current
/// directory. Afterwards RunState() holds ReportLines (the caller takes it), ResultPages and
/// ErrorNumber; the end message has been shown.
void RunSimulation(TSimulatorHost& host);
/// The same for a given model and message file; `goOn` as RunBatches takes it.
void RunSimulation(TSimulatorHost& host, const TAssembledModel& model, const std::string& messagePath,
                   const std::function<bool(TRunState&)>& goOn = {});
/// RunSimulation without the end message; false when `goOn` ended the run, which then holds the
/// reports of the batches finished before.
bool RunModel(TSimulatorHost& host, const TAssembledModel& model, const std::string& messagePath,
              const std::function<bool(TRunState&)>& goOn = {});
/// The end message of a run: "Simulacija je prekinuta" after an error stop or when it did not finish.
const char* EndMessage(const TRunState& run, bool finished);
/// Hands the report of the last run to the caller.
std::unique_ptr<TMSLst> TakeReportLines();

/// Runs the batches of a run set up by InitRun, each with its report, until the model ends or the
/// run stops. `goOn`, when given, is asked as each batch's events begin (its statements done, its
/// generators primed) and after every clock update and scan; false ends the run there, without the
/// report of that batch, and RunBatches returns false. `reported`, when given, is called after every
/// report written, with the run as the report shows it.
bool RunBatches(TRunState& run, const std::function<bool(TRunState&)>& goOn = {},
                const std::function<void(const TRunState&)>& reported = {});
/// Sets up a fresh run over `model`.
void InitRun(TRunState& run, TSimulatorHost& host, const TAssembledModel& model,
             const std::string& messagePath);

/// The numbered error stop: four beeps, ErrorNumber and Stopped set, the message shown. Returns
/// normally; the caller returns at once from the failing operation.
[[gnu::cold]] void SimulationError(TRunState& run, int number);
/// Line `number` of the message file, at most 64 characters, empty when the file is shorter;
/// none when the file cannot be read.
std::optional<std::string> ErrorText(const std::string& messagePath, int number);

/// Error numbers after 42: faults of a model that would otherwise crash, hang or run wild.
enum TSimulatorError : int {
    seEntityOutsideTable = 43,    ///< an entity number is negative or beyond its table
    seRandomOutsideTable = 44,    ///< an RN number outside the generator table
    seInitialOutsideTable = 45,   ///< INITIAL names a savevalue outside the savevalue table
    seDivisionByZero = 46,        ///< a VARIABLE divides by zero
    seSelfReference = 47,         ///< a FUNCTION or VARIABLE refers to itself
    seFunctionWithoutPoints = 48, ///< a FUNCTION has no points
    seClockStuck = 49,            ///< the clock never moves on (runaway guard)
    seTimeOverflow = 50,          ///< a time beyond the largest clock value
    seTooManyTransactions = 51,   ///< more transactions at once than the program can hold
};
inline constexpr int kLastErrorNumber = 51;

// The operations of the batch loop.
void PrepareBatch(TRunState& run);
void StartGenerators(TRunState& run);
void UpdateClock(TRunState& run);
void ScanCurrentChain(TRunState& run);
/// UpdateClock and ScanCurrentChain in turn until the termination count is reached or the run
/// stops; false when `goOn` (see RunBatches) ends it.
bool RunEvents(TRunState& run, const std::function<bool(TRunState&)>& goOn);

// UProbe: seeing inside a run: its state at a stop, why each waiting transaction waits, and where a
// stepped run stops. The window and the command line read a run through this one interface.
//
// An inspected run goes on the plain scan (TRunState::Reference), whose results are those of the
// ordinary run by design, with the inspector as the run's observer: only that path tells of arrivals
// (which number the transactions) and block entries (which make the stops of a step, a breakpoint
// and a watched transaction). Clock-level stops ride on the batch loop's `goOn`. An ordinary run has
// no observer, and nothing of this is asked.
#pragma once

#include "USimulator.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

/// One transaction as a stop shows it.
struct TTransactionView {
    std::int64_t Number = 0;          ///< in the order the transactions were made, from 1
    std::int32_t CurrentBlock = 0;
    std::int32_t NextBlock = 0;
    std::int32_t Priority = 0;
    std::int32_t Time = 0;            ///< move time, on the relative clock (preempted: the time it still has)
    std::int32_t MarkTime = 0;        ///< absolute time of arrival or of the last MARK
    std::uint8_t Chain = chCurrent;
    bool Active = false;              ///< the transaction that is moving now
    std::vector<std::pair<int, std::int32_t>> Params;   ///< the parameters that are not 0: number, value
    std::string Why;                  ///< why it waits; empty when it does not
};

struct TFacilityView {
    std::int32_t Number = 0;
    std::string Name;                 ///< its name in the model, or its number
    bool Busy = false;
    std::int64_t Holder = 0;          ///< 0: none
    std::int64_t Entries = 0;
    std::vector<TTransactionView> Preempted;   ///< the preempted stack, top first
};

struct TStorageView {
    std::int32_t Number = 0;
    std::string Name;
    std::int32_t Contents = 0;
    std::int32_t Capacity = 0;
    std::int64_t Entries = 0;
    std::int32_t MaxContents = 0;
};

struct TQueueView {
    std::int32_t Number = 0;
    std::string Name;
    std::int32_t Contents = 0;
    std::int64_t Entries = 0;
    std::int32_t MaxContents = 0;
};

struct TUserChainView {
    std::int32_t Number = 0;
    std::string Name;
    std::vector<TTransactionView> Members;   ///< in chain order
};

/// A run's state at a stop.
struct TSnapshot {
    std::int32_t RelativeClock = 0;
    std::int32_t AbsoluteClock = 0;
    std::int32_t TerminationCount = 0;
    int Batch = 0;                    ///< the START batch that runs, from 1
    std::int64_t Active = 0;          ///< the moving transaction; 0: none
    std::int32_t ActiveBlock = 0;     ///< the block it is in
    std::vector<TTransactionView> Current;   ///< the current events chain, in its order
    std::vector<TTransactionView> Future;    ///< the future events chain, in its order
    std::vector<TUserChainView> UserChains;
    std::vector<TFacilityView> Facilities;
    std::vector<TStorageView> Storages;
    std::vector<TQueueView> Queues;
    std::vector<std::pair<std::int32_t, int>> LogicSwitches;        ///< every switch: number, 0 or 1
    std::vector<std::pair<std::int32_t, std::int32_t>> Savevalues;  ///< those that are not 0

    /// The transaction of that number anywhere in the snapshot; none when it does not exist.
    const TTransactionView* Find(std::int64_t number) const;
};

/// Where a stepped run stops. Clock times are on the absolute clock, which RESET does not set back.
struct TStopRules {
    bool EveryEntry = false;          ///< after each block entry
    bool ClockChange = false;         ///< when the clock has moved and the scan at the new time is done
    std::optional<std::int32_t> AtClock;   ///< at that time: the state that holds then, before the clock passes it
    std::set<std::int32_t> Breakpoints;    ///< after an entry into one of these blocks
    std::int64_t Transaction = 0;     ///< after each entry of this transaction; 0: none
};

enum TStopReason : std::uint8_t { srEntry, srBreakpoint, srTransaction, srClockChange, srClockTime };

/// What made a stop.
struct TStop {
    TStopReason Reason = srEntry;
    std::int64_t Transaction = 0;     ///< the transaction that entered a block; 0 at a clock-level stop
    std::int32_t From = 0;
    std::int32_t To = 0;
};

/// The name of a stop's reason, for the window's status and the command line.
std::string StopText(const TStop& stop);

/// Watches one run: numbers its transactions, makes its stops, reads its state.
class TInspector : public TRunObserver {
public:
    TStopRules Rules;
    /// Asked at every stop, with the run's state readable; false ends the run there, without the
    /// report of that batch. The rules may be changed meanwhile.
    std::function<bool(TRunState&, const TStop&)> OnStop;
    /// Told of every block entry, stop or none: the transaction's number, the blocks.
    std::function<void(TRunState&, std::int64_t, std::int32_t, std::int32_t)> OnEntry;

    /// Runs the batches of a run set up by InitRun under this inspector. `goOn` is asked as well,
    /// at the same points as RunBatches asks it. The run's scan mode and observer are given back.
    void Run(TRunState& run, const std::function<bool(TRunState&)>& goOn = {});
    /// Ends the run at its next clock update or stop (from the thread that waits at a stop, or from
    /// the run's own).
    void RequestEnd() { endRequested_ = true; }
    bool Ended() const { return ended_; }

    /// The number of a transaction of the run; 0 for one made before the inspector watched.
    std::int64_t NumberOf(const TTransaction* x) const;
    TSnapshot Snapshot(const TRunState& run) const;

    void Arrived(TRunState& run, const TTransaction& x) override;
    void Entered(TRunState& run, const TTransaction& x, std::int32_t from, std::int32_t to, bool destroyed) override;

private:
    bool ClockStep(TRunState& run);
    bool Stop(TRunState& run, const TStop& stop);

    std::unordered_map<const TTransaction*, std::int64_t> numbers_;
    std::int64_t made_ = 0;
    std::int32_t lastClock_ = -1;     ///< the absolute clock of the last clock-level check
    bool endRequested_ = false;
    bool ended_ = false;
};

/// RunSimulation under the inspector: the same run, report and end message; a run ended at a stop,
/// or by `goOn`, ends with the message of an interrupted run.
void RunSimulationInspected(TSimulatorHost& host, const TAssembledModel& model, const std::string& messagePath,
                            TInspector& inspector, const std::function<bool(TRunState&)>& goOn = {});

/// Why x waits, in the run's present state; empty when it does not wait. Reads and changes nothing:
/// an operand whose value only a draw would give (RN) is named without a value, a function or
/// variable shows the value it had last.
std::string WhyWaiting(const TRunState& run, const TTransaction& x,
                       const std::function<std::int64_t(const TTransaction*)>& numberOf);

/// The START batch that runs: the STARTs among the statements prepared so far.
int RunningBatch(const TRunState& run);

/// The name that the model gives entity n of a symbol class, or its number.
std::string EntityLabel(const TRunState& run, int symbolClass, std::int32_t n);

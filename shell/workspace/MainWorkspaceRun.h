// MainWorkspaceRun: what the window shows of a run while it goes, and the user's request to stop it.
// The run asks its watch after every clock update and scan (RunBatches' goOn); the window reads the
// watch's progress from its own thread a few times a second.
#pragma once

#include "USimulator.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

/// How far a run has come.
struct TRunProgress {
    int Batch = 0;                  ///< the batch that runs, 1-based; 0 before the first
    int Batches = 0;                ///< the batches the model has: its START statements with a count above 0
    std::int32_t Clock = 0;         ///< the relative clock
    std::int64_t StartCount = 0;    ///< the termination count of this batch's START
    std::int64_t Terminated = 0;    ///< terminations counted against it so far
};

/// Where a run error stopped the run: the error's number, and the block of the transaction that
/// moved, or the statement being prepared when no transaction moved, each with its source line
/// (0 where there is none).
struct TRunErrorPlace {
    int Error = 0;
    int Block = 0;            ///< the block the active transaction was in; 0: no transaction moved
    int BlockLine = 0;
    int NextBlock = 0;        ///< the block it was trying to enter
    int NextBlockLine = 0;
    int Statement = 0;        ///< no transaction moved: the statement prepared last
    int StatementLine = 0;
};

class TRunWatch {
public:
    /// The run's goOn: notes its progress; false once a stop has been asked for.
    bool GoOn(const TRunState& run);
    /// A numbered error stop: notes where the run was. Called while the error's message is shown.
    void NoteError(const TRunState& run);
    /// From any thread: the run ends at its next clock update.
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }
    /// From any thread.
    TRunProgress Progress() const;
    /// The place of the first error of the run, if it had one.
    std::optional<TRunErrorPlace> ErrorPlace() const;

private:
    void Plan(const TAssembledModel& model);

    std::atomic<bool> stop_{false};
    // Written by the run, read by the window: each figure on its own, a glimpse being enough.
    std::atomic<int> batch_{0}, batchCount_{0};
    std::atomic<std::int32_t> clock_{0};
    std::atomic<std::int64_t> startCount_{0}, terminated_{0};
    mutable std::mutex errorMutex_;
    std::optional<TRunErrorPlace> error_;
    // Worked out on the run's thread only: for each statement, the batch that its START opens.
    const TAssembledModel* planned_ = nullptr;
    std::vector<int> batchAt_;       ///< [statement]: the batches begun at or before it
    std::vector<std::int64_t> countAt_;   ///< [statement]: the count of the last START at or before it
    int cursor_ = -1;
};

/// The run's host, through which the watch learns where each error stop found the run.
class TWatchedHost : public TSimulatorHost {
public:
    TWatchedHost(TSimulatorHost& host, TRunWatch& watch) : host_(host), watch_(watch) {}
    void ShowMessage(const std::string& text) override
    {
        if (text.rfind("**** Error ", 0) == 0)
            watch_.NoteError(RunState());
        host_.ShowMessage(text);
    }
    void Beep() override { host_.Beep(); }
    int HostWidth() const override { return host_.HostWidth(); }

private:
    TSimulatorHost& host_;
    TRunWatch& watch_;
};

/// The status line's text for a run in progress.
std::string ProgressText(const TRunProgress& progress);
/// Terminations against the START count in per cent, 0 to 100; none when the count is not known.
std::optional<int> ProgressPercent(const TRunProgress& progress);

// MainWorkspaceRun: a run's progress, its stop request and the place of its error stop.
#include "MainWorkspaceRun.h"

#include <algorithm>

// Turns the state a run hands over at every step into figures another thread can read, and keeps
// the place of its first error. GoOn has Plan work out the batch tables when it meets a new model,
// then copies batch, clock and terminations into atomics and answers whether the run may continue.
// Progress loads those atomics into a plain copy, which ProgressText and ProgressPercent turn into
// what is shown. NoteError and ErrorPlace share the error's place under a mutex.
void TRunWatch::Plan(const TAssembledModel& model)
{
    planned_ = &model;
    const int n = model.StatementCount();
    // Statements count from 1, so entry 0 stands for the time before the first. With START 5 as
    // statement 3, RESET as 4 and START 3 as 5, batchAt_ becomes 0 0 0 1 1 2 and countAt_ 0 0 0 5
    // 5 3.
    batchAt_.assign(static_cast<size_t>(n) + 1, 0);
    countAt_.assign(static_cast<size_t>(n) + 1, 0);
    int batches = 0;
    std::int64_t count = 0;
    for (int i = 1; i <= n; ++i) {
        const TStatement& st = model.Statement(i);
        // a START whose count is 0 or below ends no batch: preparation goes on past it
        if (st.StatementType == stStart && st.Operands[1].Kind == okConstant && st.Operands[1].Value > 0) {
            ++batches;
            count = st.Operands[1].Value;
        }
        batchAt_[static_cast<size_t>(i)] = batches;
        countAt_[static_cast<size_t>(i)] = count;
    }
    batchCount_.store(batches, std::memory_order_relaxed);
}

bool TRunWatch::GoOn(const TRunState& run)
{
    if (run.Model && run.Model != planned_)
        Plan(*run.Model);
    // Until a model has been planned the tables are empty, and the size check then keeps the
    // cursor from indexing them.
    if (run.StatementCursor != cursor_ && run.StatementCursor >= 0 &&
        static_cast<size_t>(run.StatementCursor) < batchAt_.size()) {
        cursor_ = run.StatementCursor;
        batch_.store(batchAt_[static_cast<size_t>(cursor_)], std::memory_order_relaxed);
        startCount_.store(countAt_[static_cast<size_t>(cursor_)], std::memory_order_relaxed);
    }
    clock_.store(run.RelativeClock, std::memory_order_relaxed);
    // TerminationCount is what is left of the START's count: 5 with 3 left gives 2 terminated.
    // Below zero it pushes the figure past the count: 10 with -5 left gives 15.
    terminated_.store(startCount_.load(std::memory_order_relaxed) - run.TerminationCount, std::memory_order_relaxed);
    return !StopRequested();
}

namespace {

/// The source line of block `number`; 0 when the model has no such block.
int BlockLine(const TAssembledModel& model, int number)
{
    for (const TStatement& st : model.Statements)
        if (st.Kind == skBlock && st.Number == number)
            return st.SourceLine;
    return 0;
}

}   // namespace

void TRunWatch::NoteError(const TRunState& run)
{
    std::lock_guard lock(errorMutex_);
    if (error_ || !run.Model)
        return;   // the errors raised while the run winds down come from the first
    const TAssembledModel& model = *run.Model;
    TRunErrorPlace place;
    place.Error = run.ErrorNumber;
    if (const TTransaction* x = run.ActiveTransaction) {
        place.Block = x->CurrentBlock;
        place.BlockLine = BlockLine(model, x->CurrentBlock);
        place.NextBlock = x->NextBlock;
        place.NextBlockLine = BlockLine(model, x->NextBlock);
    } else if (run.StatementCursor >= 1 && run.StatementCursor <= model.StatementCount()) {
        place.Statement = run.StatementCursor;
        place.StatementLine = model.Statement(run.StatementCursor).SourceLine;
    }
    error_ = place;
}

TRunProgress TRunWatch::Progress() const
{
    TRunProgress p;
    p.Batch = batch_.load(std::memory_order_relaxed);
    p.Batches = batchCount_.load(std::memory_order_relaxed);
    p.Clock = clock_.load(std::memory_order_relaxed);
    p.StartCount = startCount_.load(std::memory_order_relaxed);
    p.Terminated = terminated_.load(std::memory_order_relaxed);
    return p;
}

std::optional<TRunErrorPlace> TRunWatch::ErrorPlace() const
{
    std::lock_guard lock(errorMutex_);
    return error_;
}

std::optional<int> ProgressPercent(const TRunProgress& progress)
{
    if (progress.StartCount <= 0)
        return std::nullopt;
    // 15 of 10 is held to 100 per cent. The product is taken in 64 bits, and the quotient is cut,
    // so 2 of 3 gives 66.
    const std::int64_t done = std::clamp<std::int64_t>(progress.Terminated, 0, progress.StartCount);
    return static_cast<int>(done * 100 / progress.StartCount);
}

std::string ProgressText(const TRunProgress& progress)
{
    if (progress.Batch == 0)
        return "Simulacija je u toku: priprema modela";
    // Progress loads the figures one by one, so the total is raised to the batch number if it lags
    // behind.
    std::string text = "Simulacija je u toku: serija " + std::to_string(progress.Batch) + " od " +
                       std::to_string(std::max(progress.Batch, progress.Batches)) + ", sat " +
                       std::to_string(progress.Clock) + ", zavrseno " + std::to_string(progress.Terminated) +
                       " od " + std::to_string(progress.StartCount);
    return text;
}

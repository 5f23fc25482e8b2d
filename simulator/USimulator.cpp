// USimulator: the run driver, the error stop and the transaction records.
#include "USimulator.h"

#include "UPrepareSimulation.h"
#include "UReport.h"

#include <fstream>
#include <new>

// Drives a run from setup to end message: InitRun swaps in a fresh state, then RunBatches
// prepares, runs and reports one batch after another until Stopped is set. Runs share the single
// static state returned here, so a new run discards the last one's results, including a report not
// yet taken. Errors travel through Stopped and ErrorNumber, while a false result means that the
// caller's goOn ended the run.
TRunState& RunState()
{
    static TRunState run;
    return run;
}

// {====== transaction records

TTransaction* TTransactionPool::Make()
{
    if (live_ >= kMaxTransactions)
        return nullptr;
    TTransaction* x = nullptr;
    try {
        // A deque keeps its elements in place as it grows at the end, so the raw pointers that
        // link the chains stay valid.
        x = &records_.emplace_back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ++live_;
    return x;
}

void TTransactionPool::Clear()
{
    // The free list points into records_, so it must be forgotten along with them.
    free_ = nullptr;
    records_.clear();
    live_ = 0;
}

// }======

void InitRun(TRunState& run, TSimulatorHost& host, const TAssembledModel& model,
             const std::string& messagePath)
{
    // a fresh state, so that nothing of the last run survives, but for what the caller chose
    TRunState fresh;
    fresh.Reference = run.Reference;
    fresh.Observer = run.Observer;
    fresh.RunawayLimit = run.RunawayLimit;
    fresh.MovesLeft = run.RunawayLimit;
    fresh.Store.Create();
    fresh.ReportLines = std::make_unique<TMSLst>();
    // Host and model are only pointed to, so both must outlive the run's use of them.
    fresh.Host = &host;
    fresh.Model = &model;
    fresh.MessagePath = messagePath;
    run = std::move(fresh);
}

bool RunBatches(TRunState& run, const std::function<bool(TRunState&)>& goOn,
                const std::function<void(const TRunState&)>& reported)
{
    do {
        PrepareBatch(run);
        if (run.SimulateSeen) {
            if (!run.Stopped) {
                StartGenerators(run);
                if (!RunEvents(run, goOn))
                    return false;
            }
        } else if (run.ErrorNumber == 0) {
            // This sets Stopped, so the loop ends after this batch's report; an earlier error
            // keeps its own number.
            SimulationError(run, 28);
        }
        if (WriteReport(run) && reported)
            reported(run);
    } while (!run.Stopped);
    return true;
}

bool RunModel(TSimulatorHost& host, const TAssembledModel& model, const std::string& messagePath,
              const std::function<bool(TRunState&)>& goOn)
{
    TRunState& run = RunState();
    InitRun(run, host, model, messagePath);
    return RunBatches(run, goOn);
}

const char* EndMessage(const TRunState& run, bool finished)
{
    // a run that its caller ends is interrupted as an error stop interrupts one
    return finished && run.ErrorNumber == 0 ? "Simulacija je uspesno zavrsena" : "Simulacija je prekinuta";
}

void RunSimulation(TSimulatorHost& host, const TAssembledModel& model, const std::string& messagePath,
                   const std::function<bool(TRunState&)>& goOn)
{
    const bool finished = RunModel(host, model, messagePath, goOn);
    host.ShowMessage(EndMessage(RunState(), finished));
}

void RunSimulation(TSimulatorHost& host)
{
    RunSimulation(host, AssembledModel(), "GPSS.ERR");
}

std::unique_ptr<TMSLst> TakeReportLines()
{
    // A second call returns null until InitRun makes new lines.
    return std::move(RunState().ReportLines);
}

std::optional<std::string> ErrorText(const std::string& messagePath, int number)
{
    std::ifstream in(messagePath, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
    // For number 3, three lines are read and the third stays in line; a number below 1 reads none
    // and gives an empty text.
    for (int i = 1; i <= number; ++i) {
        if (!std::getline(in, line))
            return std::string();
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > 64)
        line.resize(64);
    return line;
}

void SimulationError(TRunState& run, int number)
{
    for (int i = 0; i < 4; ++i)
        run.Host->Beep();
    run.ErrorNumber = number;
    run.Stopped = true;
    std::string message = "**** Error " + std::to_string(number);
    // An unreadable file leaves just "**** Error 28"; a file that is too short still adds the
    // "\r".
    if (auto text = ErrorText(run.MessagePath, number))
        message += "\r" + *text;
    run.Host->ShowMessage(message);
}

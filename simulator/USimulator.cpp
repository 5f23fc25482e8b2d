// USimulator: the run driver, the error stop and the transaction records.
#include "USimulator.h"

#include "UPrepareSimulation.h"
#include "UReport.h"

#include <fstream>
#include <new>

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
        x = &records_.emplace_back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ++live_;
    return x;
}

void TTransactionPool::Clear()
{
    free_ = nullptr;
    records_.clear();
    live_ = 0;
}

// }======

void InitRun(TRunState& run, TSimulatorHost& host, const TAssembledModel& model,
             const std::string& messagePath)
{
    run.Store.Create();
    run.AbsoluteClock = 0;
    run.RelativeClock = 0;
    run.TerminationCount = 0;
    run.ErrorNumber = 0;
    run.Stopped = false;
    run.PrintReport = false;
    run.SimulateSeen = false;
    run.BannerWritten = false;
    run.RestartScan = false;
    run.ActiveTransaction = nullptr;
    run.CurrentChain = {};
    run.FutureChain = {};
    run.FutureIndex.Clear();
    run.WaitGroups.clear();
    run.GroupIndex.clear();
    run.GroupByNumber.clear();
    run.LastGroup = nullptr;
    run.Arrivals = 0;
    run.Pool.Clear();
    run.ReportLines = std::make_unique<TMSLst>();
    run.Host = &host;
    run.Model = &model;
    run.MessagePath = messagePath;
    run.StatementCursor = 0;
    run.MovesLeft = run.RunawayLimit;
    run.OperandCursor = 0;
    run.WorkingOperand = {};
}

void RunBatches(TRunState& run, const std::function<bool(TRunState&)>& goOn)
{
    do {
        PrepareBatch(run);
        if (run.SimulateSeen) {
            if (!run.Stopped) {
                StartGenerators(run);
                if (!RunEvents(run, goOn))
                    return;
            }
        } else if (run.ErrorNumber == 0) {
            SimulationError(run, 28);
        }
        WriteReport(run);
    } while (!run.Stopped);
}

bool RunModel(TSimulatorHost& host, const TAssembledModel& model, const std::string& messagePath,
              const std::function<bool(TRunState&)>& goOn)
{
    TRunState& run = RunState();
    InitRun(run, host, model, messagePath);
    run.ResultPages.reset();
    run.StatementCursor = 0;
    bool ended = false;
    RunBatches(run, goOn ? [&](TRunState& r) { return goOn(r) || (ended = true, false); }
                         : std::function<bool(TRunState&)>());
    return !ended;
}

const char* EndMessage(const TRunState& run, bool finished)
{
    return finished && run.ErrorNumber == 0 ? "Simulacija je uspesno zavrsena" : "Simulacija je prekinuta";
}

void RunSimulation(TSimulatorHost& host, const TAssembledModel& model, const std::string& messagePath)
{
    const bool finished = RunModel(host, model, messagePath);
    host.ShowMessage(EndMessage(RunState(), finished));
}

void RunSimulation(TSimulatorHost& host)
{
    RunSimulation(host, AssembledModel(), "GPSS.ERR");
}

std::unique_ptr<TMSLst> TakeReportLines()
{
    return std::move(RunState().ReportLines);
}

std::optional<std::string> ErrorText(const std::string& messagePath, int number)
{
    std::ifstream in(messagePath, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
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
    if (auto text = ErrorText(run.MessagePath, number))
        message += "\r" + *text;
    run.Host->ShowMessage(message);
}

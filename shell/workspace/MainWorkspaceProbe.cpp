// MainWorkspaceProbe: runs in steps and recorded runs for the workspace.
#include "MainWorkspaceProbe.h"

#include "MainWorkspaceText.h"
#include "UAsm.h"

// Lets a stepper, a series recorder and a watch share one run, and finds the block on a source
// line. Simulate and SimulateWatched pass plain runs to the wrapped engine and send the others
// through Run, which uses AssembledModel() and so needs Assemble first.
bool TInspectingEngine::Assemble(std::unique_ptr<TMSLst>& listing)
{
    const bool errors = inner_.Assemble(listing);
    blockLines_ = errors || !listing ? std::map<int, int>{} : BlockSourceLines(listing->Lines());
    return errors;
}

std::int32_t TInspectingEngine::BlockOnLine(int line) const
{
    // The map is keyed by block, hence the scan; the lowest block number on the line wins, and 0
    // means none.
    for (const auto& [block, source] : blockLines_)
        if (source == line)
            return block;
    return 0;
}

std::unique_ptr<TMSLst> TInspectingEngine::Run(TSimulatorHost& host, const std::function<bool(TRunState&)>& goOn)
{
    auto series = recording_ ? std::make_unique<TSeriesRecorder>() : nullptr;
    // Once goOn refuses, && skips the sample.
    const auto sampled = [&](TRunState& run) { return (!goOn || goOn(run)) && (!series || series->Sample(run)); };
    TInspector* stepper = stepper_;
    // Cleared before the run starts, so the inspector serves this run alone.
    stepper_ = nullptr;
    if (stepper) {
        if (BeforeRun)
            BeforeRun();
        RunSimulationInspected(host, AssembledModel(), messagePath_, *stepper, sampled);
    } else {
        RunSimulation(host, AssembledModel(), messagePath_, sampled);
    }
    if (series)
        series_ = std::move(series);
    return TakeReportLines();
}

std::unique_ptr<TMSLst> TInspectingEngine::Simulate(TSimulatorHost& host)
{
    if (!stepper_ && !recording_)
        return inner_.Simulate(host);
    return Run(host, {});
}

std::unique_ptr<TMSLst> TInspectingEngine::SimulateWatched(TSimulatorHost& host, TRunWatch& watch)
{
    if (!stepper_ && !recording_)
        return inner_.SimulateWatched(host, watch);
    TWatchedHost watched(host, watch);
    watch_ = &watch;
    std::unique_ptr<TMSLst> report = Run(watched, [&watch](TRunState& run) { return watch.GoOn(run); });
    watch_ = nullptr;
    return report;
}

bool TInspectingEngine::StopAsked() const
{
    // Loaded once, so the null test and the call use the same pointer even if SimulateWatched
    // clears watch_ in between.
    const TRunWatch* watch = watch_.load();
    return watch && watch->StopRequested();
}

void TInspectingEngine::UseFiles(const std::string& tempBase, const std::string& dataDir)
{
    inner_.UseFiles(tempBase, dataDir);
    messagePath_ = dataDir + "GPSS.ERR";
}

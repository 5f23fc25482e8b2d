// MainWorkspaceProbe: the workspace's engine with a look inside its runs: a run in steps under an
// inspector, and the series of a run when they are asked for. Without either, every call goes to
// the engine it wraps, unchanged.
#pragma once

#include "MainWorkspace.h"
#include "UProbe.h"
#include "USeries.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class TInspectingEngine : public TModelEngine {
public:
    explicit TInspectingEngine(TModelEngine& inner) : inner_(inner) {}

    bool Assemble(std::unique_ptr<TMSLst>& listing) override;
    std::unique_ptr<TMSLst> Simulate(TSimulatorHost& host) override;
    std::unique_ptr<TMSLst> SimulateWatched(TSimulatorHost& host, TRunWatch& watch) override;
    const TResultPages* ResultPages() const override { return inner_.ResultPages(); }
    void DestroyResultPages() override { inner_.DestroyResultPages(); }
    void UseFiles(const std::string& tempBase, const std::string& dataDir) override;

    /// Called on the run's thread as a run in steps begins, its model assembled.
    std::function<void()> BeforeRun;
    /// The next run goes in steps under `inspector` (none: as ordinary), which makes its stops.
    void StepNextRun(TInspector* inspector) { stepper_ = inspector; }
    /// Whether runs record their series.
    void SetRecording(bool on) { recording_ = on; }
    bool Recording() const { return recording_; }
    /// The series of the last run that recorded them; none before.
    const TSeriesRecorder* Series() const { return series_.get(); }
    /// The source line of each block of the model last assembled without errors.
    const std::map<int, int>& BlockLines() const { return blockLines_; }
    /// The block on a source line; 0: none.
    std::int32_t BlockOnLine(int line) const;
    /// From any thread: whether the watch of the run that goes has been asked to stop it.
    bool StopAsked() const;

private:
    std::unique_ptr<TMSLst> Run(TSimulatorHost& host, const std::function<bool(TRunState&)>& goOn);

    TModelEngine& inner_;
    std::string messagePath_ = "GPSS.ERR";
    TInspector* stepper_ = nullptr;
    std::atomic<TRunWatch*> watch_{nullptr};   ///< the watch of the run that goes, if any
    bool recording_ = false;
    std::unique_ptr<TSeriesRecorder> series_;
    std::map<int, int> blockLines_;
};

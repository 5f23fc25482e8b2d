// MainWorkspaceInspect: the workspace's engine with a look inside its runs: a run in steps under an
// inspector, and the series of a run when they are asked for; the model's lines and its blocks.
// Without either, every call goes to the engine it wraps, unchanged.
#pragma once

#include "MainWorkspace.h"
#include "UInspect.h"
#include "USeries.h"

#include <map>
#include <memory>

/// The block of each source line (1-based) of a listing: the lines that hold a block statement.
std::map<int, std::int32_t> BlockLines(const TLines& listing);

class TInspectingEngine : public TModelEngine {
public:
    explicit TInspectingEngine(TModelEngine& inner) : inner_(inner) {}

    bool Assemble(std::unique_ptr<TMSLst>& listing) override;
    std::unique_ptr<TMSLst> Simulate(TSimulatorHost& host) override;
    const TResultPages* ResultPages() const override { return inner_.ResultPages(); }
    void DestroyResultPages() override { inner_.DestroyResultPages(); }
    void UseFiles(const std::string& tempBase, const std::string& dataDir) override;

    /// Called as a run in steps begins, its model assembled.
    std::function<void()> BeforeRun;
    /// The next run goes in steps under `inspector` (none: as ordinary), which makes its stops.
    void StepNextRun(TInspector* inspector) { stepper_ = inspector; }
    bool Stepping() const { return running_ && stepper_; }
    /// Whether runs record their series.
    void SetRecording(bool on) { recording_ = on; }
    bool Recording() const { return recording_; }
    /// The series of the last run that recorded them; none before.
    const TSeriesRecorder* Series() const { return series_.get(); }
    /// The block of each line of the model last assembled without errors.
    const std::map<int, std::int32_t>& LineBlocks() const { return lineBlocks_; }

private:
    TModelEngine& inner_;
    std::string messagePath_ = "GPSS.ERR";
    TInspector* stepper_ = nullptr;
    bool running_ = false;
    bool recording_ = false;
    std::unique_ptr<TSeriesRecorder> series_;
    std::map<int, std::int32_t> lineBlocks_;
};

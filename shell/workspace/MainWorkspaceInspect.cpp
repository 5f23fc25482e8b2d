// MainWorkspaceInspect: runs in steps and recorded runs for the workspace.
#include "MainWorkspaceInspect.h"

#include "UAsm.h"

#include <cctype>

// Maps source lines to block numbers from an assembled listing, and runs the model with an
// inspector or a series recorder attached. With neither asked for, Simulate hands the run to the
// wrapped engine; otherwise it drives the simulator directly on AssembledModel(), so Assemble has
// to come first. UseFiles keeps the message path for those direct runs. A stepper serves one run,
// while recording stays on until switched off.
std::map<int, std::int32_t> BlockLines(const TLines& listing)
{
    // a listing line: the source line's number, "|", the block's number in four columns (blank for
    // a statement that is no block), then the statement
    std::map<int, std::int32_t> blocks;
    for (const std::string& line : listing) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos || bar == 0 || line.size() < bar + 5)
            continue;
        int source = 0;
        bool numbered = true;
        for (size_t i = 0; i < bar; ++i) {
            const char c = line[i];
            if (std::isdigit(static_cast<unsigned char>(c)))
                source = source * 10 + (c - '0');
            else if (c != ' ')
                numbered = false;
        }
        std::int32_t block = 0;
        // The number must be right-aligned: "   3" gives 3, but a blank after a nonzero digit, as
        // in " 3  ", rejects the line.
        for (size_t i = bar + 1; i < bar + 5 && numbered; ++i) {
            const char c = line[i];
            if (std::isdigit(static_cast<unsigned char>(c)))
                block = block * 10 + (c - '0');
            else if (c != ' ' || block != 0)
                numbered = false;
        }
        if (numbered && source > 0 && block > 0)
            blocks[source] = block;
    }
    return blocks;
}

bool TInspectingEngine::Assemble(std::unique_ptr<TMSLst>& listing)
{
    const bool errors = inner_.Assemble(listing);
    // Errors or a null listing empty the map, so an earlier model's blocks don't linger.
    lineBlocks_ = errors || !listing ? std::map<int, std::int32_t>{} : BlockLines(listing->Lines());
    return errors;
}

std::unique_ptr<TMSLst> TInspectingEngine::Simulate(TSimulatorHost& host)
{
    if (!stepper_ && !recording_)
        return inner_.Simulate(host);
    auto series = std::make_unique<TSeriesRecorder>();
    // The lambda holds series by reference, so series moves to series_ only once the run has
    // returned.
    std::function<bool(TRunState&)> goOn;
    if (recording_)
        goOn = [&series](TRunState& run) { return series->Sample(run); };
    running_ = true;
    if (stepper_ && BeforeRun)
        BeforeRun();
    if (stepper_)
        RunSimulationInspected(host, AssembledModel(), messagePath_, *stepper_, goOn);
    else
        RunSimulation(host, AssembledModel(), messagePath_, goOn);
    running_ = false;
    stepper_ = nullptr;
    if (recording_)
        series_ = std::move(series);
    return TakeReportLines();
}

void TInspectingEngine::UseFiles(const std::string& tempBase, const std::string& dataDir)
{
    inner_.UseFiles(tempBase, dataDir);
    messagePath_ = dataDir + "GPSS.ERR";
}

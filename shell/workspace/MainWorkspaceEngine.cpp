// The workspace's engine in the program: the built-in assembler and simulator.
#include "MainWorkspace.h"

#include "UAsm.h"
#include "USimulator.h"

namespace {

class TBuiltInEngine : public TModelEngine {
public:
    // Unless told otherwise, the plain names of AssembleModel("") and RunSimulation(host).
    bool Assemble(std::unique_ptr<TMSLst>& listing) override
    {
        return AssembleFile(tempBase_ + ".gps", dataDir_ + "GPSSASM.ERR", listing);
    }
    std::unique_ptr<TMSLst> Simulate(TSimulatorHost& host) override
    {
        RunSimulation(host, AssembledModel(), dataDir_ + "GPSS.ERR");
        return TakeReportLines();
    }
    std::unique_ptr<TMSLst> SimulateWatched(TSimulatorHost& host, TRunWatch& watch) override
    {
        TWatchedHost watched(host, watch);
        RunSimulation(watched, AssembledModel(), dataDir_ + "GPSS.ERR", [&watch](TRunState& run) { return watch.GoOn(run); });
        return TakeReportLines();
    }
    const TResultPages* ResultPages() const override { return RunState().ResultPages.get(); }
    void DestroyResultPages() override { RunState().ResultPages.reset(); }
    void UseFiles(const std::string& tempBase, const std::string& dataDir) override
    {
        tempBase_ = tempBase;
        dataDir_ = dataDir;
    }

private:
    std::string tempBase_;
    std::string dataDir_;   // empty: the current directory's message files
};

}   // namespace

TModelEngine& BuiltInEngine()
{
    static TBuiltInEngine engine;
    return engine;
}

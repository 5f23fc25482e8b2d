// The workspace's engine in the program: the built-in assembler and simulator.
#include "MainWorkspace.h"

#include "UAsm.h"
#include "USimulator.h"

namespace {

// The assembler and simulator share one run state, so every engine object would see the same
// tables.
class TBuiltInEngine : public TModelEngine {
public:
    bool Assemble(std::unique_ptr<TMSLst>& listing) override { return AssembleModel("", listing); }
    std::unique_ptr<TMSLst> Simulate(TSimulatorHost& host) override
    {
        // The run must come first, because TakeReportLines collects the report it leaves behind.
        RunSimulation(host);
        return TakeReportLines();
    }
    const TResultPages* ResultPages() const override { return RunState().ResultPages.get(); }
    void DestroyResultPages() override { RunState().ResultPages.reset(); }
};

}   // namespace

TModelEngine& BuiltInEngine()
{
    static TBuiltInEngine engine;
    return engine;
}

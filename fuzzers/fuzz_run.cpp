// fuzz_run: any bytes as a model; a model that assembles runs to its end, to a numbered error or to the
// runaway guard, with sound chains, within a bounded number of block moves.
#include "UAsm.h"
#include "UReport.h"
#include "USimulator.h"
#include "USimulatorTestSupport.h"
#include "uFile.h"
#include "uFileWrite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Large enough that a user chain or the future chain grows long enough for its index (GENERATE 1,,,N
// with a LINK or an ADVANCE), small enough that one input takes well under a second under the sanitizers.
constexpr std::int64_t kMovesPerClockTime = 20'000;
constexpr int kClockUpdates = 20'000;
// The transactions alive, summed over the clock updates: a scan may retry every one of them, so that a
// crowd blocked at a TEST would otherwise cost the square of the updates.
constexpr std::int64_t kAliveOverUpdates = 50'000'000;

class TQuietHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string&) override { ++Messages; }
    void Beep() override {}
    int HostWidth() const override { return 800; }
    int Messages = 0;
};

const std::string& AssemblerMessages()
{
    static const std::string text = ReadWholeFile("GPSSASM.ERR");
    return text;
}

[[noreturn]] void Fail(const char* what, const TRunState& run)
{
    std::fprintf(stderr, "fuzz_run: %s (clock %d, error %d)\n", what, run.AbsoluteClock, run.ErrorNumber);
    std::abort();
}

// Any problem of the chains (links, order, membership, holders) stops the fuzzer with its list.
void CheckChains(const TRunState& run)
{
    std::vector<std::string> problems = ChainProblems(run);
    if (problems.empty())
        return;
    for (const std::string& problem : problems)
        std::fprintf(stderr, "fuzz_run: %s\n", problem.c_str());
    Fail("the chains are unsound", run);
}

// The run's batches with a bound on the clock updates and on the work they may take: a model whose
// clock moves on for ever is cut short instead of running until its clock overflows.
void RunBounded(TRunState& run)
{
    int updates = 0;
    std::int64_t alive = 0;
    RunBatches(run, [&updates, &alive](TRunState& r) {
        ++updates;
        alive += r.Pool.Live();
        // the full check costs a walk over every live transaction: now and then
        if ((updates & (updates - 1)) == 0)
            CheckChains(r);
        return updates < kClockUpdates && alive < kAliveOverUpdates;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view source(reinterpret_cast<const char*>(data), size);
    TMessageSource messages = [](int n) -> std::optional<std::string> { return MessageLine(AssemblerMessages(), n); };
    std::unique_ptr<TMSLst> listing;
    if (AssembleSource(source, messages, listing))
        return 0;

    TQuietHost host;
    TRunState& run = RunState();
    run.RunawayLimit = kMovesPerClockTime;
    InitRun(run, host, AssembledModel(), "GPSS.ERR");
    run.ResultPages.reset();
    RunBounded(run);
    CheckChains(run);
    if (run.ErrorNumber < 0 || run.ErrorNumber > kLastErrorNumber)
        Fail("an error number outside the message file", run);
    if (run.Stopped && run.ErrorNumber == 0 && host.Messages != 0)
        Fail("a message box in a run that ended without error", run);
    if (!run.ReportLines)
        Fail("the run lost its report", run);
    std::unique_ptr<TMSLst> report = TakeReportLines();
    return 0;
}

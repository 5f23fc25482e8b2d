// ZorvikEngine: the WebAssembly module's API. It assembles and runs a model held in memory by the same
// routines as zorvik-run, so that the page gets the listing, report, result tables and messages byte for
// byte as zorvik-run writes them. Texts pass as bytes (Uint8Array): the page decides how to show them.
#include "UAsm.h"
#include "UExperiment.h"
#include "UModelGraph.h"
#include "UQueueTheory.h"
#include "UResultJson.h"
#include "USeries.h"
#include "USimulator.h"

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

using emscripten::val;

namespace {
// The message files, embedded in the module.
const char* const kAssemblerMessages = "/GPSSASM.ERR";
const char* const kSimulatorMessages = "/GPSS.ERR";

// The host width that zorvik-run assumes when none is given.
constexpr int kDefaultWidth = 800;
// How often a run tells the page how far it is, in milliseconds.
constexpr double kProgressInterval = 100;

EM_JS(void, ReportProgress, (int clock, int terminationsLeft), {
    if (Module.onProgress)
        Module.onProgress(clock, terminationsLeft);
});
EM_JS(void, ReportReplications, (int done, int total), {
    if (Module.onReplications)
        Module.onReplications(done, total);
});

/// The page as the simulator's host: the message boxes' texts are kept, in order, for the page to show.
class TPageHost : public TSimulatorHost {
public:
    explicit TPageHost(int width) : width_(width) {}
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void Beep() override {}
    int HostWidth() const override { return width_; }

    std::vector<std::string> Messages;

private:
    int width_;
};

val Bytes(const std::string& text)
{
    auto view = emscripten::typed_memory_view(text.size(), reinterpret_cast<const unsigned char*>(text.data()));
    return val::global("Uint8Array").new_(view);   // a copy: the module's memory may move
}

/// Assembles `source` as zorvik-run assembles a model; the result object holds listing and hasErrors.
val AssembleInto(const std::string& source, bool& errors)
{
    std::unique_ptr<TMSLst> listing;
    errors = AssembleSource(source, MessageFileSource(kAssemblerMessages), listing);
    val result = val::object();
    result.set("listing", Bytes(listing->Text()));
    result.set("hasErrors", errors);
    return result;
}

val Assemble(const std::string& source)
{
    bool errors = false;
    return AssembleInto(source, errors);
}

/// Assembles and, when the model is clean, runs it. `width` is the host width in pixels (0: the default);
/// with `series` the run's series over time are recorded too, as CSV (what zorvik-run --series writes).
val Run(const std::string& source, int width, bool series)
{
    bool errors = false;
    val result = AssembleInto(source, errors);
    if (errors)
        return result;
    TPageHost host(width > 0 ? width : kDefaultWidth);
    double lastShown = emscripten_get_now();
    unsigned calls = 0;
    TSeriesRecorder recorder;
    auto progress = [&lastShown, &calls, &recorder, series](TRunState& run) {
        if (series)
            recorder.Sample(run);
        if ((++calls & 0x3FFF) == 0) {
            double now = emscripten_get_now();
            if (now - lastShown >= kProgressInterval) {
                lastShown = now;
                ReportProgress(run.AbsoluteClock, run.TerminationCount);
            }
        }
        return true;
    };
    RunSimulation(host, AssembledModel(), kSimulatorMessages, progress);
    const TRunState& run = RunState();
    std::unique_ptr<TMSLst> report = TakeReportLines();
    result.set("report", Bytes(report ? report->Text() : std::string()));
    result.set("tables", Bytes(ResultTablesJson(run.ResultPages.get())));
    val messages = val::array();
    for (const std::string& message : host.Messages)
        messages.call<void>("push", Bytes(message));
    result.set("messages", messages);
    result.set("errorNumber", run.ErrorNumber);
    if (series)
        result.set("series", Bytes(recorder.Csv()));
    // the model's graph: its warnings (zorvik-run --warnings) and the queueing theory beside the run
    const TModelGraph graph = BuildModelGraph(AssembledModel());
    val warnings = val::array();
    for (const TModelWarning& warning : ModelWarnings(graph, AssembledModel())) {
        val one = val::object();
        one.set("line", warning.Line);
        one.set("text", Bytes(warning.Text));
        warnings.call<void>("push", one);
    }
    result.set("warnings", warnings);
    result.set("theory", Bytes(TheoryText(AnalyseTheory(graph, AssembledModel(), &run))));
    return result;
}
/// Assembles and, when the model is clean, runs `replications` replications of it one after another, as
/// zorvik-run --replications does: the summary (MODEL.exp's text, under the model's file name `name`),
/// replication 1's report, and each replication stopped by an error with its error number.
val Experiment(const std::string& source, const std::string& name, int replications)
{
    bool errors = false;
    val result = AssembleInto(source, errors);
    if (errors || replications < 1)
        return result;
    TExperimentSettings settings;
    settings.MessagePath = kSimulatorMessages;
    settings.HostWidth = kDefaultWidth;
    const std::vector<TReplicationResult> results =
        RunReplications(AssembledModel(), settings, 1, replications, 1, ReportReplications);
    const TExperimentSummary summary = Summarize(name, results);
    result.set("summary", Bytes(SummaryText(summary)));
    result.set("report", Bytes(results.front().Report));
    val stopped = val::array();
    for (const auto& [replication, error] : summary.Errors) {
        val one = val::object();
        one.set("replication", replication);
        one.set("errorNumber", error);
        stopped.call<void>("push", one);
    }
    result.set("errors", stopped);
    result.set("completed", summary.Completed);
    return result;
}
}  // namespace

EMSCRIPTEN_BINDINGS(zorvik_engine)
{
    emscripten::function("assemble", &Assemble);
    emscripten::function("run", &Run);
    emscripten::function("experiment", &Experiment);
}

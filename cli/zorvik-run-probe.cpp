// zorvik-run-probe: --trace, --series and --snapshot-at over the inspection core.
#include "zorvik-run-probe.h"

#include "ProcessorTimeLimit.h"
#include "UProbe.h"
#include "USeries.h"
#include "uFileWrite.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <iostream>

namespace {

// Turns the inspection options into callbacks on a simulation run and writes what they gather as
// CSV and JSON. The parser fills the options first; Check must then read the snapshot time,
// because RunInspecting uses the number and not the text. During the run the trace, the series and
// the snapshot are held in memory, and the files are written after the simulation has returned.
// The JSON helpers build on one another, from a transaction to a chain to the whole state.
nlohmann::ordered_json TransactionJson(const TTransactionView& t)
{
    // JSON keys are text, so parameter numbers are converted. Starting from object() gives {} and
    // not null for a transaction without parameters.
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (const auto& [n, v] : t.Params)
        parameters[std::to_string(n)] = v;
    nlohmann::ordered_json j = {{"number", t.Number},     {"currentBlock", t.CurrentBlock},
                                {"nextBlock", t.NextBlock}, {"priority", t.Priority},
                                {"time", t.Time},          {"markTime", t.MarkTime},
                                {"parameters", parameters}};
    // active and why appear only when they apply, so a reader has to take a missing key as not
    // active or no reason.
    if (t.Active)
        j["active"] = true;
    if (!t.Why.empty())
        j["why"] = t.Why;
    return j;
}

nlohmann::ordered_json ChainJson(const std::vector<TTransactionView>& chain)
{
    // An empty chain has to come out as [], which an unset JSON value would not do.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TTransactionView& t : chain)
        list.push_back(TransactionJson(t));
    return list;
}

std::string SnapshotJson(const TSnapshot& s)
{
    nlohmann::ordered_json j;
    j["relativeClock"] = s.RelativeClock;
    j["absoluteClock"] = s.AbsoluteClock;
    j["terminationCount"] = s.TerminationCount;
    j["batch"] = s.Batch;
    j["active"] = s.Active;
    j["activeBlock"] = s.ActiveBlock;
    j["current"] = ChainJson(s.Current);
    j["future"] = ChainJson(s.Future);
    j["userChains"] = nlohmann::ordered_json::array();
    for (const TUserChainView& c : s.UserChains)
        j["userChains"].push_back({{"number", c.Number}, {"name", c.Name}, {"members", ChainJson(c.Members)}});
    j["facilities"] = nlohmann::ordered_json::array();
    for (const TFacilityView& f : s.Facilities)
        j["facilities"].push_back({{"number", f.Number}, {"name", f.Name}, {"busy", f.Busy}, {"holder", f.Holder},
                                   {"entries", f.Entries}, {"preempted", ChainJson(f.Preempted)}});
    j["storages"] = nlohmann::ordered_json::array();
    for (const TStorageView& r : s.Storages)
        j["storages"].push_back({{"number", r.Number}, {"name", r.Name}, {"contents", r.Contents},
                                 {"capacity", r.Capacity}, {"entries", r.Entries}, {"maxContents", r.MaxContents}});
    j["queues"] = nlohmann::ordered_json::array();
    for (const TQueueView& q : s.Queues)
        j["queues"].push_back({{"number", q.Number}, {"name", q.Name}, {"contents", q.Contents},
                               {"entries", q.Entries}, {"maxContents", q.MaxContents}});
    // Only the numbers of switches that are set are listed; one that is reset is simply absent.
    j["logicSwitchesSet"] = nlohmann::ordered_json::array();
    for (const auto& [n, v] : s.LogicSwitches)
        if (v)
            j["logicSwitchesSet"].push_back(n);
    j["savevalues"] = nlohmann::ordered_json::array();
    for (const auto& [n, v] : s.Savevalues)
        j["savevalues"].push_back({{"number", n}, {"value", v}});
    return j.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

std::vector<std::string> TInspectionOptions::Outputs() const
{
    // A path that was not given stays in the list as empty text, so the caller has to reckon with
    // empty entries.
    std::vector<std::string> outputs{TracePath, SeriesPath};
    if (SnapshotAt.size() == 2)
        outputs.push_back(SnapshotAt[1]);
    return outputs;
}

void AddInspectionOptions(CLI::App& app, TInspectionOptions& options)
{
    app.add_option("--trace", options.TracePath,
                   "write each block entry to FILE as CSV: clock, transaction, from block, to block, operation")
        ->option_text("FILE");
    // The parser refuses 0 and anything above ten million. As the trace is one text in memory
    // until the run ends, this limit also bounds its size.
    app.add_option("--trace-limit", options.TraceLimit, "at most N lines of trace (default 100000)")
        ->option_text("N")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{10'000'000}));
    app.add_option("--series", options.SeriesPath,
                   "write the queues, storages, facilities and savevalues over time to FILE.csv")
        ->option_text("FILE.csv");
    // Takes exactly two values, both kept as text, and no more, so that a model path after
    // FILE.json is not swallowed as a third.
    app.add_option("--snapshot-at", options.SnapshotAt,
                   "write the chains and entities as they are at absolute clock TIME to FILE.json")
        ->option_text("TIME FILE.json")
        ->expected(2)
        ->allow_extra_args(false);
}

std::string TInspectionOptions::Check()
{
    if (SnapshotAt.empty())
        return std::string();
    const std::string& time = SnapshotAt[0];
    // from_chars stops at the first character that does not fit: "100x" gives 100, but end is then
    // short of the text's end and the time is refused. "soon" and a number too large for 32 bits
    // give an error code, and "-4" is read but fails the test for a negative value.
    const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), SnapshotTime);
    if (error != std::errc() || end != time.data() + time.size() || SnapshotTime < 0)
        return "--snapshot-at: the time " + time + " is not a clock time (a whole number from 0)";
    return std::string();
}

std::string RunInspecting(const TInspectionOptions& options, TSimulatorHost& host, const TAssembledModel& model,
                          const std::string& messagePath)
{
    TSeriesRecorder recorder;
    // Asked as the run proceeds; false ends it. The processor time is tested first, so no sample
    // is taken once it is used up, and without --series the recorder is never called.
    const auto goOn = [&](TRunState& run) {
        return TProcessorTimeLimit::GoOn() && (options.SeriesPath.empty() || recorder.Sample(run));
    };
    std::optional<TSnapshot> snapshot;
    std::string trace;
    std::int64_t traced = 0;
    bool cut = false;
    // A series alone needs no inspector, since goOn does the sampling, and the plain RunSimulation
    // is enough.
    const bool inspect = !options.TracePath.empty() || !options.SnapshotAt.empty();
    TInspector inspector;
    if (!options.SnapshotAt.empty()) {
        inspector.Rules.AtClock = options.SnapshotTime;
        inspector.OnStop = [&](TRunState& run, const TStop&) {
            // The state has to be captured inside the callback, because the run moves on
            // afterwards.
            snapshot = inspector.Snapshot(run);
            return true;
        };
    }
    if (!options.TracePath.empty()) {
        trace = "clock,transaction,from,to,operation\r\n";
        inspector.OnEntry = [&](TRunState& run, std::int64_t number, std::int32_t from, std::int32_t to) {
            // With a limit of 5 the sixth entry sets cut, so a run of exactly five entries gives
            // no message. The run itself goes on to its end, only without new lines.
            if (traced >= options.TraceLimit) {
                cut = true;
                return;
            }
            ++traced;
            const TBlock* block = run.Store.Block(to);
            // A block that is not found gets type 0, which the range test below turns into an
            // empty operation field; the table is not indexed with it.
            const int type = block ? block->BlockType : 0;
            trace += std::to_string(run.AbsoluteClock) + "," + std::to_string(number) + "," + std::to_string(from) +
                     "," + std::to_string(to) + "," +
                     (type >= 1 && type <= kStatementTypeCount ? kStatementInfo[static_cast<size_t>(type)].Name : "") +
                     "\r\n";
        };
    }
    if (inspect)
        RunSimulationInspected(host, model, messagePath, inspector, goOn);
    else
        RunSimulation(host, model, messagePath, goOn);

    // The stop was never reached, for instance because the run finished or its processor time ran
    // out first. The final state is written in its place, and the message says so.
    if (!options.SnapshotAt.empty() && !snapshot) {
        snapshot = inspector.Snapshot(RunState());
        std::cerr << "zorvik-run: the run ended at clock " << snapshot->AbsoluteClock << ", before "
                  << options.SnapshotAt[0] << "; the snapshot shows its end\n";
    }
    if (cut)
        std::cerr << "zorvik-run: the trace stops after " << options.TraceLimit << " lines\n";
    std::string why;
    // An empty path means the file was not asked for. The first failure is kept and stops the
    // later writes, while files already written stay.
    const auto write = [&](const std::string& path, const std::string& bytes, const char* what) {
        if (path.empty() || !why.empty())
            return;
        const std::string failed = TryWriteFileReplacing(path, bytes);
        if (!failed.empty())
            why = std::string("cannot write the ") + what + " " + path + ": " + failed;
    };
    write(options.TracePath, trace, "trace");
    write(options.SeriesPath, recorder.Csv(), "series");
    if (snapshot)
        write(options.SnapshotAt[1], SnapshotJson(*snapshot), "snapshot");
    return why;
}

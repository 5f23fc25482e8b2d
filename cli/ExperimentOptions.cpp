// The experiment options of zorvik-run, and the JSON of a summary, which holds every replication's
// figures so that summaries of separate runs merge into the one of a single run.
#include "ExperimentOptions.h"

#include "uFileWrite.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using TJson = nlohmann::ordered_json;

namespace {

// the runner's exit statuses that an experiment gives
constexpr int ExitClean = 0;
// Given when at least one replication ended with an error, even though the summary and its files
// were written.
constexpr int ExitSimulationError = 2;
// Given when an output cannot be written or a part cannot be read or merged.
constexpr int ExitUsageOrFile = 3;

/// Names the model's source in the summary and in the JSON, so that parts made from copies of the
/// same file elsewhere merge, and parts of different models do not.
struct TModelIdentity {
    std::string Name;
    std::string Hash;
};

// The name drops the directories, so the same file in two folders gets one identity, while a
// single changed byte in the source gives another hash and keeps the parts from merging.
TModelIdentity IdentityOf(const std::string& modelPath, const std::string& source)
{
    std::uint64_t hash = 14695981039346656037ull;   // FNV-1a over the model's bytes
    // The bytes are taken as unsigned because a signed char above 0x7f would be sign-extended and
    // change the upper bits in the xor, giving different hashes on different platforms.
    for (unsigned char c : source) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits hold the 64 bits and the last place is for the terminating null. The zero
    // padding keeps every hash the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return {fs::path(modelPath).filename().string(), text};
}

// JSON has no way to write NaN or infinity, so such a value becomes null.
TJson Number(double x) { return std::isfinite(x) ? TJson(x) : TJson(nullptr); }

// ReadReplications takes back only the model, its hash, the stride and the replications. The
// "summary" object is for other readers, since a merge computes it anew from the figures. Keys
// renamed here must be renamed there too.
TJson SummaryJson(const TModelIdentity& model, const std::vector<TReplicationResult>& results,
                  const TExperimentSummary& summary)
{
    TJson replications = TJson::array();
    for (const TReplicationResult& r : results) {
        TJson figures = TJson::array();
        // A figure is a plain array of report, section, entity, statistic and value.
        // ReadReplications picks these by index 0 to 4, so the order must change in both places
        // together.
        for (const TFigure& f : r.Figures)
            figures.push_back({f.Key.Report, SectionKey(f.Key.Section), f.Key.Entity,
                               StatisticKey(f.Key.Statistic), Number(f.Value)});
        // The text of the report is not stored, only the count of reports, which later bounds the
        // report numbers of the figures.
        replications.push_back({{"replication", r.Number},
                                {"finished", r.Finished},
                                {"error", r.ErrorNumber},
                                {"reports", r.Reports},
                                {"mostDraws", r.MostDraws},
                                {"mostDrawsGenerator", r.MostDrawsGenerator},
                                {"drawsCounted", r.DrawsCounted},
                                {"figures", figures}});
    }
    TJson rows = TJson::array();
    // Without an interval, low and high are written as null rather than left out, so every row has
    // the same keys.
    for (const TSummaryRow& row : summary.Rows)
        rows.push_back({{"report", row.Key.Report},
                        {"section", SectionKey(row.Key.Section)},
                        {"entity", row.Key.Entity},
                        {"statistic", StatisticKey(row.Key.Statistic)},
                        {"n", row.Count},
                        {"mean", Number(row.Mean)},
                        {"sd", Number(row.StdDev)},
                        {"low", row.HasInterval ? Number(row.Low) : TJson(nullptr)},
                        {"high", row.HasInterval ? Number(row.High) : TJson(nullptr)}});
    TJson errors = TJson::array();
    for (const auto& [number, error] : summary.Errors)
        errors.push_back({{"replication", number}, {"error", error}});
    // "streamsApart" is true only if three things hold: the highest replication number is within
    // kDisjointReplications, no replication drew more than kStride numbers, and the draws were
    // counted at all.
    return {{"model", model.Name},
            {"modelHash", model.Hash},
            {"stride", kStride},
            {"summary",
             {{"replications", summary.Replications},
              {"completed", summary.Completed},
              {"errors", errors},
              {"notFinished", summary.NotFinished},
              {"mostDraws", summary.MostDraws},
              {"mostDrawsGenerator", summary.MostDrawsGenerator},
              {"mostDrawsReplication", summary.MostDrawsReplication},
              {"streamsApart", summary.HighestReplication <= kDisjointReplications &&
                                   summary.MostDraws <= kStride && summary.DrawsCounted},
              {"rows", rows}}},
            {"replications", replications}};
}

/// A part's replications; throws std::runtime_error saying what is wrong.
std::vector<TReplicationResult> ReadReplications(const TJson& part, TModelIdentity& model, bool first)
{
    // at() and get() throw on a missing key or a wrong type. Those exceptions derive from
    // std::exception, so SummarizeParts reports them like the errors thrown here by hand.
    const TModelIdentity mine{part.at("model").get<std::string>(), part.at("modelHash").get<std::string>()};
    if (part.at("stride").get<std::int64_t>() != kStride)
        throw std::runtime_error("made with other random streams (stride " + part.at("stride").dump() + ")");
    // The first part sets the model, and each later one must match it in both name and hash. The
    // caller must therefore pass the same model object for all parts.
    if (first)
        model = mine;
    else if (mine.Name != model.Name || mine.Hash != model.Hash)
        throw std::runtime_error("holds replications of another model (" + mine.Name + ") than " + model.Name);
    std::vector<TReplicationResult> results;
    for (const TJson& r : part.at("replications")) {
        TReplicationResult result;
        result.Number = r.at("replication").get<int>();
        if (result.Number < 1)
            throw std::runtime_error("names replication " + std::to_string(result.Number));
        result.Finished = r.at("finished").get<bool>();
        result.ErrorNumber = r.at("error").get<int>();
        result.Reports = r.at("reports").get<int>();
        result.MostDraws = r.at("mostDraws").get<std::int64_t>();
        result.MostDrawsGenerator = r.at("mostDrawsGenerator").get<std::string>();
        result.DrawsCounted = r.at("drawsCounted").get<bool>();
        // Made anew for each replication: the same figure is expected in several replications but
        // may stand only once in one of them.
        std::set<TFigureKey> seen;
        for (const TJson& f : r.at("figures")) {
            const auto section = SectionFromKey(f.at(1).get<std::string>());
            const auto statistic = StatisticFromKey(f.at(3).get<std::string>());
            // Both optionals are tested before they are dereferenced. A known section with a known
            // statistic is still refused if StatisticRank gives the pair a negative rank.
            if (!section || !statistic || StatisticRank(*section, *statistic) < 0)
                throw std::runtime_error("has an unknown figure " + f.dump());
            TFigure figure{{f.at(0).get<int>(), *section, f.at(2).get<std::int32_t>(), *statistic},
                           f.at(4).get<double>()};
            // With 2 reports, figures of report 1 and 2 are taken, and those of 0 or 3 are
            // refused. The insert comes last, and its false result means that the key was already
            // there.
            if (figure.Key.Report < 1 || figure.Key.Report > result.Reports || !seen.insert(figure.Key).second)
                throw std::runtime_error("has a figure out of place " + f.dump());
            result.Figures.push_back(figure);
        }
        results.push_back(std::move(result));
    }
    return results;
}

/// Writes an output of the experiment, never over the model itself.
bool WriteOrSay(const std::string& path, const std::string& bytes, const char* what,
                const std::string& modelPath = {})
{
    // The error code overloads keep the file checks from throwing. equivalent() compares the files
    // themselves, not the spelling of the paths, so a link to the model or a relative path to it
    // is caught too.
    std::error_code ec;
    if (!modelPath.empty() && fs::exists(path, ec) && fs::equivalent(path, modelPath, ec)) {
        std::cerr << "zorvik-run: " << path << " is the model itself; it would be overwritten\n";
        return false;
    }
    // An empty string means that the write succeeded; otherwise it holds the reason.
    const std::string why = TryWriteFileReplacing(path, bytes);
    if (!why.empty())
        std::cerr << "zorvik-run: cannot write the " << what << " " << path << ": " << why << "\n";
    return why.empty();
}

/// Prints the summary, writes the JSON if asked, and gives the exit status of the experiment.
int Finish(const TExperimentOptions& options, const TModelIdentity& model,
           const std::vector<TReplicationResult>& results, const TExperimentSummary& summary,
           const std::string& text, const std::string& modelPath = {})
{
    // The JSON goes first, so if it cannot be written the summary is not printed and the file
    // error becomes the exit status.
    if (!options.SummaryJson.empty() &&
        !WriteOrSay(options.SummaryJson, SummaryJson(model, results, summary).dump(1) + "\n", "summary", modelPath))
        return ExitUsageOrFile;
    std::cout << text << std::flush;
    // One failed replication out of ten is enough for status 2, though the summary has been
    // printed by then.
    return summary.Errors.empty() ? ExitClean : ExitSimulationError;
}

}  // namespace

// The parser keeps references to the fields of o and fills them while parsing, so o must outlive
// the parse.
void AddExperimentOptions(CLI::App& app, TExperimentOptions& o)
{
    auto* replications = app.add_option("--replications", o.Replications,
                                        "run N independent replications and write their summary to MODEL.exp")
                             ->option_text("N")
                             ->check(CLI::Range(1, 1'000'000));
    auto* one = app.add_option("--replication", o.Replication,
                               "run replication K alone (for --summarize later)")
                    ->option_text("K")
                    ->check(CLI::Range(1, 1'000'000'000))
                    ->excludes(replications);
    // Left out, Jobs keeps its initial value, and RunExperiment picks the number itself for any
    // value not above 0.
    auto* jobs = app.add_option("--jobs", o.Jobs, "replications run side by side (default: one per processor)")
                     ->option_text("J")
                     ->check(CLI::Range(1, 4096))
                     ->needs(replications);
    auto* keep = app.add_flag("--keep-reports", o.KeepReports, "write each replication's report as MODEL.r<k>.rez");
    app.add_option("--summary-json", o.SummaryJson,
                                "write the summary with every replication's figures to FILE as JSON")
                     ->option_text("FILE");
    // --summary-json is not excluded here, because a merge may write its result as JSON, which can
    // be merged again.
    auto* merge = app.add_option("--summarize", o.Summarize,
                                 "merge the JSON summaries of separate runs into one summary")
                      ->option_text("FILE...")
                      ->excludes(replications)
                      ->excludes(one)
                      ->excludes(jobs)
                      ->excludes(keep);
    // The lookup gives null where the app has no such option. Where it has one, it must be added
    // before this call, or the exclusions are not set.
    if (CLI::Option* tables = app.get_option_no_throw("--tables-json")) {
        replications->excludes(tables);
        one->excludes(tables);
        merge->excludes(tables);
    }
}

// Meant for after parsing; an empty string means no objection. These rules ask for any one of
// several options, whereas needs() in CLI11 would demand all of those named.
std::string ExperimentUsageError(const TExperimentOptions& o)
{
    const bool experiment = o.RunsModel() || !o.Summarize.empty();
    if (!o.SummaryJson.empty() && !experiment)
        return "--summary-json needs --replications, --replication or --summarize";
    if (o.KeepReports && !o.RunsModel())
        return "--keep-reports needs --replications or --replication";
    return {};
}

int RunExperiment(const TExperimentOptions& options, const std::string& modelPath, const std::string& source,
                  const TAssembledModel& model, const TExperimentSettings& given)
{
    TExperimentSettings settings = given;
    settings.KeepReports = options.KeepReports;
    // --replication 7 gives first 7 and count 1, while --replications 20 gives first 1 and count
    // 20.
    const bool alone = options.Replication > 0;
    const int first = alone ? options.Replication : 1;
    const int count = alone ? 1 : options.Replications;
    // hardware_concurrency() may return 0 when the number is unknown, and at least one job is
    // needed.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const int jobs = options.Jobs > 0 ? options.Jobs : static_cast<int>(processors);

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    TExperimentProgress progress;
    // The function stays empty for a single replication or when stderr is redirected. The carriage
    // return redraws the same line, and only the last call, with done equal to total, ends it.
    if (terminal && count > 1)
        progress = [](int done, int total) {
            std::cerr << "\rreplications: " << done << " of " << total << (done == total ? "\n" : "") << std::flush;
        };
    const TModelIdentity identity = IdentityOf(modelPath, source);
    const std::vector<TReplicationResult> results =
        RunReplications(model, settings, first, count, jobs, progress);
    const TExperimentSummary summary = Summarize(identity.Name, results);
    const std::string text = SummaryText(summary);
    // Errors go to stderr, so the summary on stdout stays free of them. The message text is added
    // only if one is found.
    for (const auto& [number, error] : summary.Errors) {
        std::cerr << "zorvik-run: replication " << number << " stopped with error " << error;
        if (auto message = ErrorText(settings.MessagePath, error); message && !message->empty())
            std::cerr << ": " << *message;
        std::cerr << "\n";
    }

    fs::path base(modelPath);
    if (modelPath == "-")
        return Finish(options, identity, results, summary, text);   // nothing beside a piped model
    // A lone replication leaves MODEL.exp and MODEL.rez as they are. In a full run the .rez takes
    // the report of the first replication, so results must not be empty. A model that itself ends
    // in .rez is refused by WriteOrSay.
    if (!alone) {
        if (!WriteOrSay(fs::path(base).replace_extension(".exp").string(), text, "summary", modelPath) ||
            !WriteOrSay(fs::path(base).replace_extension(".rez").string(), results.front().Report, "report", modelPath))
            return ExitUsageOrFile;
    }
    // For shop.gps, replication 3 goes to shop.r3.rez. Each name starts from a fresh copy of base,
    // because replace_extension changes the path it is called on.
    if (options.KeepReports)
        for (const TReplicationResult& r : results)
            if (!WriteOrSay(fs::path(base).replace_extension(".r" + std::to_string(r.Number) + ".rez").string(),
                            r.Report, "report", modelPath))
                return ExitUsageOrFile;
    return Finish(options, identity, results, summary, text, modelPath);
}

// All parts are read and checked before anything is written, so one bad part ends the merge
// without output.
int SummarizeParts(const TExperimentOptions& options)
{
    TModelIdentity model;
    std::vector<TReplicationResult> results;
    // Shared by all parts, so a replication found in two files, or a file named twice, is refused
    // instead of being counted double.
    std::set<int> numbers;
    for (const std::string& path : options.Summarize) {
        try {
            const TJson part = TJson::parse(ReadWholeFile(path));
            // The first part is known by its address in the list, not by its text, so the same
            // path given again later is not taken for the first.
            for (TReplicationResult& r : ReadReplications(part, model, &path == &options.Summarize.front())) {
                if (!numbers.insert(r.Number).second)
                    throw std::runtime_error("holds replication " + std::to_string(r.Number) + " again");
                results.push_back(std::move(r));
            }
        } catch (const EInOutError& e) {
            std::cerr << "zorvik-run: cannot read " << path << ": " << e.what() << "\n";
            return ExitUsageOrFile;
        } catch (const std::exception& e) {
            // Broken JSON, missing keys, wrong types and the refusals thrown above all end here,
            // with their own text as the reason.
            std::cerr << "zorvik-run: " << path << " is not a summary of zorvik-run: " << e.what() << "\n";
            return ExitUsageOrFile;
        }
    }
    // Parts holding 3, 1 and 2 come out as 1, 2, 3, so the order of the files on the command line
    // does not matter. The numbers are unique by now, so there are no ties.
    std::sort(results.begin(), results.end(),
              [](const TReplicationResult& a, const TReplicationResult& b) { return a.Number < b.Number; });
    const TExperimentSummary summary = Summarize(model.Name, results);
    // No model path is passed, as a merge knows only the model's name, so the check against
    // overwriting the model is skipped.
    return Finish(options, model, results, summary, SummaryText(summary));
}

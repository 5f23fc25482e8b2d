// zorvik-run: the batch runner; assembles and simulates a model, with its listing and report beside it.
#include "ExperimentOptions.h"
#include "ProcessorTimeLimit.h"
#include "RunInput.h"
#include "UAsm.h"
#include "UResultJson.h"
#include "USimulator.h"
#include "zorvik-run-graph.h"
#include "uFileWrite.h"
#include "uPlaces.h"
#include "zorvik-run-probe.h"

#include <CLI/CLI.hpp>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>

namespace fs = std::filesystem;

namespace {
// Scripts can rely on these values. When several outcomes apply, main lets ExitUsageOrFile win
// over ExitTimeout, and ExitTimeout over ExitSimulationError, so a timed-out run whose report
// could not be written exits with 3.
constexpr int ExitClean = 0;
constexpr int ExitAssemblerErrors = 1;
constexpr int ExitSimulationError = 2;
constexpr int ExitUsageOrFile = 3;
constexpr int ExitTimeout = 4;

/// The simulator's host on a terminal: the texts of the message boxes go to standard error.
class TConsoleHost : public TSimulatorHost {
public:
    explicit TConsoleHost(int width) : width_(width) {}
    void ShowMessage(const std::string& text) override
    {
        // A message box breaks its line at the carriage return; a terminal needs a line feed.
        std::string shown = text;
        for (char& c : shown)
            if (c == '\r')
                c = '\n';
        // Standard error keeps the messages apart from the report, which goes to standard output.
        // "A\rB" comes out as two lines, "A" and "B".
        std::cerr << shown << '\n' << std::flush;
    }
    void Beep() override {}
    // Comes from --width, which the parser holds to 1 to 1'000'000; it sets the default column
    // width of the result tables.
    int HostWidth() const override { return width_; }

private:
    int width_;
};

/// Replaces `path` only once the new contents are completely written.
bool WriteFileSafely(const fs::path& path, const std::string& bytes, std::string& why)
{
    // An empty reason means success. `why` is overwritten by each call, so a caller must print it
    // before the next write.
    why = TryWriteFileReplacing(path.string(), bytes);
    return why.empty();
}

/// True when `path` names the model file itself, which no output may replace.
bool IsTheModel(const fs::path& path, const std::string& model)
{
    // equivalent compares the files themselves and not their spelling, so a link or a relative
    // path to the model is caught too. An output that does not exist yet, or a failing query,
    // counts as a different file.
    std::error_code ec;
    return fs::exists(path, ec) && fs::equivalent(path, model, ec);
}
}  // namespace

// The order matters: every refusal comes before the first write, so a wrong command line leaves
// the old files as they were. After that a failed write is noted in `written` and the work goes
// on.
int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "");   // the report's reals use the user's decimal separator
    CLI::App app{"Assembles and simulates a GPSS model; writes MODEL.lst and MODEL.rez beside it.",
                 "zorvik-run"};
    bool check = false;
    std::string model;
    std::string tablesPath;
    int width = 800;
    bool reference = false;
    double timeout = 0;
    app.add_flag("--check", check, "only assemble the model");
    app.add_flag("--reference", reference,
                 "retry every blocked transaction at every pass of the scan and enter every block through its general "
                 "routine (slower; the same results)");
    app.add_option("--tables-json", tablesPath, "write the result tables to FILE as JSON")
        ->option_text("FILE");
    app.add_option("--width", width, "host width in pixels for the default column width")
        ->option_text("PIXELS")
        ->check(CLI::Range(1, 1'000'000));
    // PositiveNumber refuses 0, so further down `timeout > 0` means that the option was given.
    app.add_option("--timeout", timeout, "stop the run after SECONDS of processor time (exit status 4)")
        ->option_text("SECONDS")
        ->check(CLI::PositiveNumber);
    TGraphOptions graphOptions;
    AddGraphOptions(app, graphOptions);
    TExperimentOptions experiment;
    AddExperimentOptions(app, experiment);
    TInspectionOptions inspection;
    AddInspectionOptions(app, inspection);
    // Not marked as required, because --summarize works without a model; the missing MODEL is
    // caught by hand below.
    app.add_option("MODEL", model, "the model, MODEL.gps; - reads it from standard input and writes the "
                                   "listing and the report to standard output only");
    app.set_version_flag("--version", "zorvik-run " ZORVIK_VERSION);
    try {
        // CLI::Success derives from CLI::ParseError, so its handler must stand first, or --help
        // would end with status 3.
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {   // --help, --version
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called to print the message; the library's own exit code is dropped in favour of 3.
        app.exit(e);
        return ExitUsageOrFile;
    }
    if (!experiment.Summarize.empty())
        return SummarizeParts(experiment);
    // A missing MODEL is reported ahead of a wrong experiment option when both apply.
    if (const std::string wrong = ExperimentUsageError(experiment); !wrong.empty() || model.empty()) {
        std::cerr << "zorvik-run: " << (model.empty() ? "MODEL is required" : wrong) << "\n";
        return ExitUsageOrFile;
    }
    if (const std::string wrong = inspection.Check(); !wrong.empty() || (inspection.Any() && experiment.RunsModel())) {
        std::cerr << "zorvik-run: " << (wrong.empty() ? "--trace, --series and --snapshot-at look inside one run, not "
                                                        "an experiment" : wrong) << "\n";
        return ExitUsageOrFile;
    }

    if (timeout > 0 && experiment.RunsModel()) {
        std::cerr << "zorvik-run: --timeout bounds one run, not an experiment\n";
        return ExitUsageOrFile;
    }

    std::string why;
    // The optional keeps a model that was read but is empty apart from one that could not be read.
    const std::optional<std::string> source = ReadModelText(model, why);
    if (!source) {
        std::cerr << "zorvik-run: cannot read the model " << (model == "-" ? "from standard input" : model) << ": "
                  << why << "\n";
        return ExitUsageOrFile;
    }
    // A model from standard input leaves no files: its listing and report go to standard output.
    const bool piped = model == "-";
    // "shop.gps" gives "shop.lst" and "shop.rez". A model already called "kept.lst" gives its own
    // name back, which the loop below refuses.
    const fs::path listingPath = piped ? fs::path() : fs::path(model).replace_extension(".lst");
    const fs::path reportPath = piped ? fs::path() : fs::path(model).replace_extension(".rez");
    std::vector<fs::path> outputs{listingPath, reportPath, fs::path(tablesPath)};
    for (const std::string& output : inspection.Outputs())
        outputs.emplace_back(output);
    // An empty path stands for an output that was not asked for.
    for (const fs::path& output : outputs)
        if (!piped && !output.empty() && IsTheModel(output, model)) {
            std::cerr << "zorvik-run: " << output.string() << " is the model itself; it would be overwritten\n";
            return ExitUsageOrFile;
        }

    if (!CheckGraphOutputs(graphOptions, model))
        return ExitUsageOrFile;

    if (timeout > 0)
        TProcessorTimeLimit::Start(timeout);

    std::unique_ptr<TMSLst> listing;
    // The file names are appended directly, so dataDir must end with a separator.
    const std::string dataDir = FindDataDir(ExecutableDir());
    // The listing is filled in with or without errors and is used either way; the assembled model
    // is fetched later through AssembledModel().
    bool errors = AssembleSource(*source, MessageFileSource(dataDir + "GPSSASM.ERR"), listing);

    // A file that cannot be written is told at once; what it would have held still goes to standard output.
    bool written = true;
    if (piped) {
        std::cout << listing->Text() << std::flush;   // the report, if any, follows it
    } else if (!WriteFileSafely(listingPath, listing->Text(), why)) {
        std::cerr << "zorvik-run: cannot write the listing " << listingPath.string() << ": " << why << "\n";
        written = false;
    }
    if (errors) {
        // A piped model has already had its listing printed above, and must not get it twice.
        if (!piped)
            std::cout << listing->Text() << std::flush;
        return written ? ExitAssemblerErrors : ExitUsageOrFile;
    }
    PrintModelWarnings(graphOptions, AssembledModel());
    // The null run makes a diagram without counts. The call stands before `written`, so the
    // diagram is still attempted after a failed listing.
    if (check)
        return WriteGraphOutputs(graphOptions, AssembledModel(), nullptr) && written ? ExitClean : ExitUsageOrFile;

    if (experiment.RunsModel())
        return RunExperiment(experiment, model, *source, AssembledModel(), {dataDir + "GPSS.ERR", width, reference});
    TConsoleHost host(width);
    // Must be set before the run starts, since the simulator works on this shared state.
    RunState().Reference = reference;
    const std::string inspectionFailed =
        inspection.Any() ? RunInspecting(inspection, host, AssembledModel(), dataDir + "GPSS.ERR") : "";
    // the end message of a plain run waits for the files, so that a failure to write one comes before it
    if (!inspection.Any())
        RunModel(host, AssembledModel(), dataDir + "GPSS.ERR",
                 timeout > 0 ? std::function<bool(TRunState&)>([](TRunState&) { return TProcessorTimeLimit::GoOn(); })
                             : std::function<bool(TRunState&)>());
    const bool finished = !TProcessorTimeLimit::StoppedTheRun();
    // A reference to the shared state, not a copy, so it must be read before anything starts
    // another run.
    const TRunState& run = RunState();
    // Null when the run left no report. The text is then empty, and an empty .rez still replaces
    // the one from an earlier run.
    std::unique_ptr<TMSLst> report = TakeReportLines();
    const std::string reportText = report ? report->Text() : std::string();

    if (!piped && !WriteFileSafely(reportPath, reportText, why)) {
        std::cerr << "zorvik-run: cannot write the report " << reportPath.string() << ": " << why << "\n";
        written = false;
    }
    if (!tablesPath.empty() && !WriteFileSafely(tablesPath, ResultTablesJson(run.ResultPages.get()), why)) {
        std::cerr << "zorvik-run: cannot write the tables " << tablesPath << ": " << why << "\n";
        written = false;
    }
    if (!inspectionFailed.empty()) {
        std::cerr << "zorvik-run: " << inspectionFailed << "\n";
        written = false;
    }
    // Called whatever failed before, so that one bad path does not cost the user the other
    // outputs.
    if (!WriteGraphOutputs(graphOptions, AssembledModel(), &run))
        written = false;
    if (!finished)
        std::cerr << "zorvik-run: the run has used up its " << timeout
                  << " s of processor time; the report holds the batches finished before\n";
    if (!inspection.Any())
        host.ShowMessage(EndMessage(run, finished));
    // Printed even when the .rez could not be written, so the results of a long run are not lost.
    std::cout << reportText << std::flush;
    if (!written)
        return ExitUsageOrFile;
    if (!finished)
        return ExitTimeout;
    return run.ErrorNumber != 0 ? ExitSimulationError : ExitClean;
}

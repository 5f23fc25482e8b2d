// zorvik-run: the batch runner; assembles and simulates a model, with its listing and report beside it.
#include "UAsm.h"
#include "USimulator.h"
#include "uFileWrite.h"
#include "zorvik-run-inspect.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {
constexpr int ExitClean = 0;
constexpr int ExitAssemblerErrors = 1;
constexpr int ExitSimulationError = 2;
constexpr int ExitUsageOrFile = 3;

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
        std::cerr << shown << '\n' << std::flush;
    }
    void Beep() override {}
    int HostWidth() const override { return width_; }

private:
    int width_;
};

/// The result tables as a JSON array of {title, cols, rows, colWidth, cells}.
std::string TablesJson(const TResultPages* pages)
{
    nlohmann::ordered_json tables = nlohmann::ordered_json::array();
    if (pages)
        for (const TResultTable& table : *pages)
            tables.push_back({{"title", table.Title},
                              {"cols", table.Cols},
                              {"rows", table.Rows},
                              {"colWidth", table.ColWidth},
                              {"cells", table.Cells}});
    return tables.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

/// Replaces `path` only once the new contents are completely written.
bool WriteFileSafely(const fs::path& path, const std::string& bytes, std::string& why)
{
    why = TryWriteFileReplacing(path.string(), bytes);
    return why.empty();
}

/// True when `path` names the model file itself, which no output may replace.
bool IsTheModel(const fs::path& path, const std::string& model)
{
    std::error_code ec;
    return fs::exists(path, ec) && fs::equivalent(path, model, ec);
}
}  // namespace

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
    app.add_flag("--check", check, "only assemble the model");
    app.add_flag("--reference", reference,
                 "retry every blocked transaction at every pass of the scan (slower; the same results)");
    app.add_option("--tables-json", tablesPath, "write the result tables to FILE as JSON")
        ->option_text("FILE");
    app.add_option("--width", width, "host width in pixels for the default column width")
        ->option_text("PIXELS")
        ->check(CLI::Range(1, 1'000'000));
    TInspectionOptions inspection;
    AddInspectionOptions(app, inspection);
    app.add_option("MODEL", model, "the model, MODEL.gps")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return ExitUsageOrFile;
    }
    if (const std::string wrong = inspection.Check(); !wrong.empty()) {
        std::cerr << "zorvik-run: " << wrong << "\n";
        return ExitUsageOrFile;
    }

    std::error_code ec;
    bool exists = fs::exists(model, ec);
    std::ifstream probe(model, std::ios::binary);
    if (!probe || !fs::is_regular_file(model, ec)) {
        std::cerr << "zorvik-run: cannot read the model " << model << ": "
                  << (exists && probe ? "not a plain file" : std::strerror(errno)) << "\n";
        return ExitUsageOrFile;
    }
    probe.close();
    const fs::path listingPath = fs::path(model).replace_extension(".lst");
    const fs::path reportPath = fs::path(model).replace_extension(".rez");
    std::vector<fs::path> outputs{listingPath, reportPath, fs::path(tablesPath)};
    for (const std::string& output : inspection.Outputs())
        outputs.emplace_back(output);
    for (const fs::path& output : outputs)
        if (!output.empty() && IsTheModel(output, model)) {
            std::cerr << "zorvik-run: " << output.string() << " is the model itself; it would be overwritten\n";
            return ExitUsageOrFile;
        }

    std::unique_ptr<TMSLst> listing;
    fs::path messages = fs::path(ExecutableDir()) / "GPSSASM.ERR";
    bool errors = AssembleFile(model, messages.string(), listing);

    std::string why;
    if (!WriteFileSafely(listingPath, listing->Text(), why)) {
        std::cerr << "zorvik-run: cannot write the listing " << listingPath.string() << ": " << why << "\n";
        return ExitUsageOrFile;
    }
    if (errors) {
        std::cout << listing->Text() << std::flush;
        return ExitAssemblerErrors;
    }
    if (check)
        return ExitClean;

    TConsoleHost host(width);
    RunState().Reference = reference;
    const fs::path simulatorMessages = fs::path(ExecutableDir()) / "GPSS.ERR";
    const std::string inspectionFailed =
        inspection.Any() ? RunInspecting(inspection, host, AssembledModel(), simulatorMessages.string()) : "";
    if (!inspection.Any())
        RunSimulation(host, AssembledModel(), simulatorMessages.string());
    const TRunState& run = RunState();
    std::unique_ptr<TMSLst> report = TakeReportLines();
    const std::string reportText = report ? report->Text() : std::string();

    if (!WriteFileSafely(reportPath, reportText, why)) {
        std::cerr << "zorvik-run: cannot write the report " << reportPath.string() << ": " << why << "\n";
        return ExitUsageOrFile;
    }
    if (!tablesPath.empty() && !WriteFileSafely(tablesPath, TablesJson(run.ResultPages.get()), why)) {
        std::cerr << "zorvik-run: cannot write the tables " << tablesPath << ": " << why << "\n";
        return ExitUsageOrFile;
    }
    if (!inspectionFailed.empty()) {
        std::cerr << "zorvik-run: " << inspectionFailed << "\n";
        return ExitUsageOrFile;
    }
    std::cout << reportText << std::flush;
    return run.ErrorNumber != 0 ? ExitSimulationError : ExitClean;
}

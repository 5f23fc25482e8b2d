// zorvik-run: the batch runner; assembles and simulates a model, with its listing and report beside it.
#include "ProcessorTimeLimit.h"
#include "UAsm.h"
#include "USimulator.h"
#include "uFileWrite.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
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

/// Why the model cannot be read, in the runner's words; empty when it can.
std::string WhyNotReadable(const std::string& model)
{
    const TReadableFile file = OpenReadableFile(model);
    switch (file.Refusal) {
    case TReadRefusal::None: ::close(file.Fd); return {};
    case TReadRefusal::System: return std::strerror(file.Error);
    case TReadRefusal::NotPlain: return "not a plain file";
    case TReadRefusal::TooLarge: return "larger than " + std::to_string(kMaxReadBytes >> 20) + " MiB";
    }
    return {};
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
    double timeout = 0;
    app.add_flag("--check", check, "only assemble the model");
    app.add_flag("--reference", reference,
                 "retry every blocked transaction at every pass of the scan (slower; the same results)");
    app.add_option("--tables-json", tablesPath, "write the result tables to FILE as JSON")
        ->option_text("FILE");
    app.add_option("--width", width, "host width in pixels for the default column width")
        ->option_text("PIXELS")
        ->check(CLI::Range(1, 1'000'000));
    app.add_option("--timeout", timeout, "stop the run after SECONDS of processor time (exit status 4)")
        ->option_text("SECONDS")
        ->check(CLI::PositiveNumber);
    app.add_option("MODEL", model, "the model, MODEL.gps")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return ExitUsageOrFile;
    }

    if (const std::string why = WhyNotReadable(model); !why.empty()) {
        std::cerr << "zorvik-run: cannot read the model " << model << ": " << why << "\n";
        return ExitUsageOrFile;
    }
    if (timeout > 0)
        TProcessorTimeLimit::Start(timeout);
    const fs::path listingPath = fs::path(model).replace_extension(".lst");
    const fs::path reportPath = fs::path(model).replace_extension(".rez");
    for (const fs::path& output : {listingPath, reportPath, fs::path(tablesPath)})
        if (!output.empty() && IsTheModel(output, model)) {
            std::cerr << "zorvik-run: " << output.string() << " is the model itself; it would be overwritten\n";
            return ExitUsageOrFile;
        }

    std::unique_ptr<TMSLst> listing;
    fs::path messages = fs::path(ExecutableDir()) / "GPSSASM.ERR";
    bool errors = AssembleFile(model, messages.string(), listing);

    // A file that cannot be written is told at once; what it would have held still goes to standard output.
    bool written = true;
    std::string why;
    if (!WriteFileSafely(listingPath, listing->Text(), why)) {
        std::cerr << "zorvik-run: cannot write the listing " << listingPath.string() << ": " << why << "\n";
        written = false;
    }
    if (errors) {
        std::cout << listing->Text() << std::flush;
        return written ? ExitAssemblerErrors : ExitUsageOrFile;
    }
    if (check)
        return written ? ExitClean : ExitUsageOrFile;

    TConsoleHost host(width);
    RunState().Reference = reference;
    const fs::path simulatorMessages = fs::path(ExecutableDir()) / "GPSS.ERR";
    std::function<bool(TRunState&)> goOn;
    if (timeout > 0)
        goOn = [](TRunState&) { return !TProcessorTimeLimit::Expired(); };
    const bool finished = RunModel(host, AssembledModel(), simulatorMessages.string(), goOn);
    const TRunState& run = RunState();
    std::unique_ptr<TMSLst> report = TakeReportLines();
    const std::string reportText = report ? report->Text() : std::string();

    if (!WriteFileSafely(reportPath, reportText, why)) {
        std::cerr << "zorvik-run: cannot write the report " << reportPath.string() << ": " << why << "\n";
        written = false;
    }
    if (!tablesPath.empty() && !WriteFileSafely(tablesPath, TablesJson(run.ResultPages.get()), why)) {
        std::cerr << "zorvik-run: cannot write the tables " << tablesPath << ": " << why << "\n";
        written = false;
    }
    if (!finished)
        std::cerr << "zorvik-run: the run has used up its " << timeout
                  << " s of processor time; the report holds the batches finished before\n";
    host.ShowMessage(EndMessage(run, finished));
    std::cout << reportText << std::flush;
    if (!written)
        return ExitUsageOrFile;
    if (!finished)
        return ExitTimeout;
    return run.ErrorNumber != 0 ? ExitSimulationError : ExitClean;
}

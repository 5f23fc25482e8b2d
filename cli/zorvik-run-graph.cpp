// zorvik-run's diagram, theory and warnings: the model's graph written out beside the run.
#include "zorvik-run-graph.h"

#include "UModelGraph.h"
#include "UQueueTheory.h"
#include "uFileWrite.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

// Registers the graph options, refuses an output that is the model itself, prints warnings, and
// writes the diagram as SVG and the theory as JSON. CheckGraphOutputs belongs before any writing,
// because output files are replaced. PrintModelWarnings builds a graph for itself, while
// WriteGraphOutputs builds one and uses it for both files. The run may be null, and the diagram
// then carries no block counts.
void AddGraphOptions(CLI::App& app, TGraphOptions& options)
{
    app.add_option("--diagram", options.DiagramPath,
                   "write the model's block diagram to FILE as SVG (with the block counts after a run)")
        ->option_text("FILE");
    app.add_option("--theory", options.TheoryPath,
                   "write the queueing systems recognised in the model, theory beside the run, to FILE as JSON")
        ->option_text("FILE");
    app.add_flag("--warnings", options.Warnings, "print the model's warnings (unreachable blocks, ...) on standard error");
}

bool CheckGraphOutputs(const TGraphOptions& options, const std::string& model)
{
    for (const std::string& output : {options.DiagramPath, options.TheoryPath}) {
        std::error_code ec;
        // equivalent compares the files and not the spelling of the paths, so ./shop.gps and
        // shop.gps count as one. An output that does not exist yet cannot be the model, and the
        // error code keeps a failed lookup from throwing.
        if (!output.empty() && fs::exists(output, ec) && fs::equivalent(output, model, ec)) {
            std::cerr << "zorvik-run: " << output << " is the model itself; it would be overwritten\n";
            return false;
        }
    }
    return true;
}

void PrintModelWarnings(const TGraphOptions& options, const TAssembledModel& model)
{
    if (!options.Warnings)
        return;
    for (const TModelWarning& w : ModelWarnings(BuildModelGraph(model), model))
        std::cerr << "Upozorenje: " << w.Text << "\n";
    std::cerr << std::flush;
}

namespace {

nlohmann::ordered_json Number(double v)
{
    // JSON has no notation for infinity or NaN, so such a value becomes null.
    return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
}

std::string TheoryJson(const TTheoryReport& report)
{
    nlohmann::ordered_json systems = nlohmann::ordered_json::array();
    for (const TTheorySystem& s : report.Systems) {
        nlohmann::ordered_json figures = nlohmann::ordered_json::array();
        for (const TTheoryFigure& f : s.Figures) {
            nlohmann::ordered_json one = {{"name", f.Name}, {"theory", Number(f.Theory)}};
            // Both keys are present in every figure; null marks a missing run value or difference,
            // which a 0 would pass off as a result.
            one["run"] = f.HasRun ? Number(f.Run) : nullptr;
            one["relativeDifference"] = f.HasDifference ? Number(f.RelativeDifference) : nullptr;
            figures.push_back(one);
        }
        systems.push_back({{"kind", s.Kind},
                           {"resource", s.Resource},
                           {"queue", s.Queue},
                           {"servers", s.Servers},
                           {"loss", s.Loss},
                           {"arrivalRate", Number(s.ArrivalRate)},
                           {"serviceMean", Number(s.ServiceMean)},
                           {"serviceVariance", Number(s.ServiceVariance)},
                           {"stable", s.Theory.Stable},
                           {"why", s.Why},
                           {"figures", figures},
                           {"cautions", s.Cautions}});
    }
    nlohmann::ordered_json out = {{"ran", report.Ran},
                                  {"systems", systems},
                                  {"notRecognised", report.NotRecognised},
                                  {"exponential", kExponentialRule}};
    // With the replace handler a byte sequence that is not valid UTF-8 becomes a replacement
    // character; the default handler would throw and the whole file would be lost.
    return out.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool Write(const std::string& path, const std::string& bytes, const char* what)
{
    // An empty text means success, anything else is the reason, which goes into the message.
    const std::string why = TryWriteFileReplacing(path, bytes);
    if (why.empty())
        return true;
    std::cerr << "zorvik-run: cannot write the " << what << " " << path << ": " << why << "\n";
    return false;
}

}  // namespace

bool WriteGraphOutputs(const TGraphOptions& options, const TAssembledModel& model, const TRunState* run)
{
    // With neither file asked for, the graph is not built at all.
    if (options.DiagramPath.empty() && options.TheoryPath.empty())
        return true;
    const TModelGraph graph = BuildModelGraph(model);
    if (!options.DiagramPath.empty()) {
        const std::vector<TModelWarning> warnings = ModelWarnings(graph, model);
        std::vector<TBlockFigures> figures;
        if (run)
            figures = CollectBlockFigures(*run, static_cast<int>(graph.Nodes.size()));
        // Without a run a null pointer is passed, not an empty list of figures.
        const TDrawing drawing = DrawModelGraph(graph, run ? &figures : nullptr, &warnings);
        // A drawing error is only printed: the SVG is still written, and the result depends on the
        // file writes alone.
        if (!drawing.Error.empty())
            std::cerr << "zorvik-run: the diagram: " << drawing.Error << "\n";
        if (!Write(options.DiagramPath, DrawingSvg(drawing), "diagram"))
            return false;
    }
    // The theory comes second, so a diagram already written stays on disk when this write fails,
    // and after a failed diagram the theory is not tried.
    if (!options.TheoryPath.empty() &&
        !Write(options.TheoryPath, TheoryJson(AnalyseTheory(graph, model, run)), "theory"))
        return false;
    return true;
}

// The experiment options of zorvik-run: --replications, --jobs, --replication, --keep-reports,
// --summary-json and --summarize.
#pragma once

#include "UExperiment.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

struct TExperimentOptions {
    int Replications = 0;             ///< --replications N: an experiment of N
    int Replication = 0;              ///< --replication K: K alone
    int Jobs = 0;                     ///< --jobs J; 0: one per processor
    bool KeepReports = false;
    std::string SummaryJson;
    std::vector<std::string> Summarize;   ///< --summarize FILE...: merges earlier runs' JSON

    /// An experiment to run over the model (not a merge).
    bool RunsModel() const { return Replications > 0 || Replication > 0; }
};

/// Adds the options to the runner's command line, after --tables-json, which they exclude.
void AddExperimentOptions(CLI::App& app, TExperimentOptions& options);

/// What is wrong with the experiment options given together; empty when nothing is.
std::string ExperimentUsageError(const TExperimentOptions& options);

/// Runs the replications of an assembled model and writes the summary: MODEL.exp (--replications),
/// MODEL.rez with replication 1's report, the reports kept and the JSON asked for; prints the
/// summary. A model from standard input ("-") has no files beside it. Returns the runner's exit status.
int RunExperiment(const TExperimentOptions& options, const std::string& modelPath, const std::string& source,
                  const TAssembledModel& model, const TExperimentSettings& settings);

/// Merges the JSON of earlier runs into one summary, printed and written as asked.
int SummarizeParts(const TExperimentOptions& options);

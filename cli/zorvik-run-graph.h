// zorvik-run's options that come from the model's graph: --diagram, --theory and --warnings.
#pragma once

#include "UAsm.h"

#include <CLI/CLI.hpp>

#include <string>

struct TRunState;

struct TGraphOptions {
    std::string DiagramPath;   ///< --diagram FILE.svg
    std::string TheoryPath;    ///< --theory FILE.json
    bool Warnings = false;     ///< --warnings
};

void AddGraphOptions(CLI::App& app, TGraphOptions& options);

/// False, with the reason on standard error, when an output would replace the model itself.
bool CheckGraphOutputs(const TGraphOptions& options, const std::string& model);

/// After a clean assembly: the model's warnings on standard error, when asked for.
void PrintModelWarnings(const TGraphOptions& options, const TAssembledModel& model);

/// The diagram (with the run's counts when there was a run) and the theory; false, with the reason on
/// standard error, when a file cannot be written.
bool WriteGraphOutputs(const TGraphOptions& options, const TAssembledModel& model, const TRunState* run);

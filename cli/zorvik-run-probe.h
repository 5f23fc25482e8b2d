// zorvik-run-probe: the batch runner's options that look inside a run: a trace of its block
// entries, its series over time, and its state at a clock time.
#pragma once

#include "USimulator.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TInspectionOptions {
    std::string TracePath;
    std::int64_t TraceLimit = 100'000;
    std::string SeriesPath;
    std::vector<std::string> SnapshotAt;   ///< TIME FILE
    std::int32_t SnapshotTime = 0;         ///< TIME, once Check has read it

    bool Any() const { return !TracePath.empty() || !SeriesPath.empty() || !SnapshotAt.empty(); }
    /// The files the options write.
    std::vector<std::string> Outputs() const;
    /// Reads what the parser leaves as text; a usage error's text, or empty.
    std::string Check();
};

void AddInspectionOptions(CLI::App& app, TInspectionOptions& options);

/// RunSimulation with what the options ask for, whose files are written afterwards. Returns an
/// error text for a file that cannot be written, else empty.
std::string RunInspecting(const TInspectionOptions& options, TSimulatorHost& host, const TAssembledModel& model,
                          const std::string& messagePath);

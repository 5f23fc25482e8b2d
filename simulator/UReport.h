// UReport: the standard report of a batch and its result tables.
#pragma once

#include "USimulator.h"

#include <string>

/// Appends the batch's report to ReportLines and its result tables to ResultPages; writes nothing
/// when the run is stopped or the batch asked for no report.
void WriteReport(TRunState& run);

/// text preceded by (width - length + 1) spaces when it has at most `width` characters.
std::string PadLeft(const std::string& text, int width);

/// The run's result pages, created empty when the first table is needed.
TResultPages& EnsureResultPages(TRunState& run);

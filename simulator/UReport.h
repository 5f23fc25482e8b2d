// UReport: the standard report of a batch and its result tables.
#pragma once

#include "UReportFormat.h"   // PadLeft and the other field formats
#include "USimulator.h"

/// Appends the batch's report to ReportLines and its result tables to ResultPages; writes nothing
/// when the run is stopped or the batch asked for no report.
void WriteReport(TRunState& run);

/// The run's result pages, created empty when the first table is needed.
TResultPages& EnsureResultPages(TRunState& run);

// UReport: the standard report of a batch and its result tables.
#pragma once

#include "UReportFormat.h"   // PadLeft and the other field formats
#include "USimulator.h"

/// Appends the batch's report to ReportLines and its result tables to ResultPages; writes nothing
/// when the run is stopped or the batch asked for no report. True when it wrote the report.
bool WriteReport(TRunState& run);

/// The standard deviation that a table's report shows: 0 for fewer than two values.
double TableStandardDeviation(const TTableEntity& table);
/// The share of a queue's entries that did not wait, in per cent; 0 before the first entry.
double QueuePercentZeros(const TQueueEntity& queue);

/// The run's result pages, created empty when the first table is needed.
TResultPages& EnsureResultPages(TRunState& run);

// UResultJson: the result tables of a run as JSON, as zorvik-run writes them and the web page reads them.
#pragma once

#include "USimulator.h"

#include <string>

/// The result tables as a JSON array of {title, cols, rows, colWidth, cells}, ending in a line feed;
/// no tables give an empty array. Bytes that are not UTF-8 become U+FFFD.
std::string ResultTablesJson(const TResultPages* pages);

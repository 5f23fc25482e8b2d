// RunInput: the model text that zorvik-run reads, from a named file or from standard input ("-").
#pragma once

#include <optional>
#include <string>

/// Reads the model whole: standard input to its end for "-", otherwise the named plain file. On a
/// failure returns nothing and `why` holds the system's reason from the call that failed (or "not a
/// plain file").
std::optional<std::string> ReadModelText(const std::string& path, std::string& why);

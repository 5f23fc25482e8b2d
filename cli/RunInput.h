// RunInput: the model text that zorvik-run reads, from a named file or from standard input ("-").
#pragma once

#include <optional>
#include <string>

/// Reads the model whole: standard input to its end for "-", otherwise the named plain file, which is
/// looked at before it is read, so that a pipe or a device never blocks the run. Either is held to
/// kMaxReadBytes. On a failure returns nothing and `why` holds the system's reason from the call that
/// failed, "not a plain file" or "larger than 64 MiB".
std::optional<std::string> ReadModelText(const std::string& path, std::string& why);

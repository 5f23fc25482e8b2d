// uSafeFile: the one writer for every file the program saves; the old file stays whole until the new one is.
#pragma once

#include <string>
#include <string_view>

/// Replaces the file at path with bytes: writes a temporary file beside it, flushes it to disk and renames
/// it into place. On any failure the temporary file is removed and the old file is left as it was.
/// Returns an empty text on success, otherwise an error text naming the file and the system's reason.
[[nodiscard]] std::string SaveFileSafely(const std::string& path, std::string_view bytes);

// uFileWrite: the one way the program puts a file on disk, and the error every file failure raises.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

/// An input/output failure: ends the command that met it; the window's general handler shows it.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Writes bytes to path through a temporary file beside it that is renamed into place once complete,
/// so a failed write leaves the old file whole. Throws EInOutError on any failure.
void WriteFileReplacing(const std::string& path, std::string_view bytes);
/// The same without throwing: an empty text on success, otherwise the system's reason.
std::string TryWriteFileReplacing(const std::string& path, std::string_view bytes);

/// Reads a whole file. Throws EInOutError when it cannot be read.
std::string ReadWholeFile(const std::string& path);

/// Deletes path if it exists. Throws EInOutError when an existing file cannot be deleted.
void DeleteFileIfExists(const std::string& path);

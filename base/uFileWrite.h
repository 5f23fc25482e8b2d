// uFileWrite: the one way the program puts a file on disk, the one way it reads one, and the error every
// file failure raises.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

/// An input/output failure: ends the command that met it; the window's general handler shows it.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How a write treats a name that is a symbolic link.
enum class TLinkRule : std::uint8_t {
    /// A file the program derives from a name (listing, report, tables, settings, the list file): a link
    /// is followed only when every link on the way and the file it leads to belong to the user running
    /// the program; any other link, and one that leads nowhere, is replaced itself by the new file.
    Derived,
    /// A file the user saves by its own name: a link is replaced where it lies, the link staying.
    Chosen,
};

/// Writes bytes to path through a temporary file beside it that is renamed into place once complete,
/// so a failed write leaves the old file whole. Throws EInOutError on any failure.
void WriteFileReplacing(const std::string& path, std::string_view bytes, TLinkRule rule = TLinkRule::Derived);
/// The same without throwing: an empty text on success, otherwise the system's reason.
std::string TryWriteFileReplacing(const std::string& path, std::string_view bytes,
                                  TLinkRule rule = TLinkRule::Derived);
/// The name that a write of a derived file to `path` replaces: the file its links lead to when they and
/// it belong to the user running the program, otherwise `path` itself.
std::string DerivedWriteTarget(const std::string& path);
/// Syncs the folder that holds path, so that a rename into it is on the disk.
void SyncFolderOf(const std::string& path);
/// For tests: whether the writer tries an unnamed temporary file (O_TMPFILE) first, as it does unless told
/// otherwise; without it every write goes through a named temporary file.
void UseUnnamedTemporaries(bool use);

/// No model, diagram, list or settings file comes near this size; a bigger file is not read.
inline constexpr std::int64_t kMaxReadBytes = std::int64_t{64} << 20;

/// Why a file may not be read.
enum class TReadRefusal : std::uint8_t {
    None,
    System,     ///< it cannot be opened or read: Error holds the system's reason
    NotPlain,   ///< a folder, a pipe, a device: reading it could block or never end
    TooLarge,   ///< larger than kMaxReadBytes
};

/// A file opened for reading, or why it was not.
struct TReadableFile {
    int Fd = -1;                                  ///< the caller closes it
    TReadRefusal Refusal = TReadRefusal::None;
    int Error = 0;                                ///< Refusal System: the errno
};

/// Opens a plain file of at most kMaxReadBytes for reading; a pipe or a device is never waited on.
TReadableFile OpenReadableFile(const std::string& path);
/// Reads file.Fd to its end into bytes, at most kMaxReadBytes (TooLarge beyond); the refusal, if any,
/// is set in `file`. The caller closes the descriptor.
void ReadToEnd(TReadableFile& file, std::string& bytes);
/// The reason of a refusal as the window shows it.
std::string RefusalText(const TReadableFile& file);

/// Reads a whole plain file. Throws EInOutError when it cannot be read, is no plain file or is too large.
std::string ReadWholeFile(const std::string& path);

/// Deletes path if it exists. Throws EInOutError when an existing file cannot be deleted.
void DeleteFileIfExists(const std::string& path);

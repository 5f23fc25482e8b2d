// uPlaces: the program folder, share/zorvik and the user's folders, and which one holds what.
#include "uPlaces.h"

#include "uFileWrite.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Decides where the program reads and writes, then makes the writable folders ready.
// FindProgramPlaces takes the data folder from FindDataDir: when it is the program folder and
// writable, everything stays there, otherwise state and settings go to the user's folders.
// PrepareUserFolders works on that result. The folders in it end in "/", which the comparison of
// strings and the plain appending of names rely on.
std::string Folder(const fs::path& path)
{
    std::string dir = path.lexically_normal().string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

bool HoldsMessageFiles(const fs::path& dir)
{
    std::error_code ec;
    return fs::is_regular_file(dir / "GPSSASM.ERR", ec) && fs::is_regular_file(dir / "GPSS.ERR", ec);
}

void MakeFolder(const std::string& dir)
{
    std::error_code ec;
    // A folder that already exists is no error, so this can run at each start.
    fs::create_directories(dir, ec);
    if (ec)
        throw EInOutError("Ne moze da se napravi direktorijum \"" + dir + "\": " + ec.message());
}

constexpr std::string_view kTempPrefix = ".zorvik-";

// The temporary model of a window that has ended: a window leaves its model behind when the model
// had errors, and every window names its own, so without this they would pile up.
bool IsLeftByAnEndedWindow(const std::string& name, const std::string& own)
{
    // Something must stand between prefix and ending: ".zorvik-.gps" has 8 + 4 = 12 characters and
    // is turned away, so stol below never gets an empty string.
    if (name.size() <= kTempPrefix.size() + 4 || name.compare(0, kTempPrefix.size(), kTempPrefix) != 0 ||
        name.compare(name.size() - 4, 4, ".gps") != 0 || name == own)
        return false;
    const std::string digits = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - 4);
    // Nine digits give at most 999999999, which fits a 32-bit pid_t.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Signal 0 delivers nothing and only asks whether the process exists. A process of another
    // user fails with EPERM, not ESRCH, and its model is kept.
    return ::kill(static_cast<pid_t>(std::stol(digits)), 0) != 0 && errno == ESRCH;
}

}   // namespace

std::string FindDataDir(const std::string& programDir)
{
    const fs::path program(programDir);
    if (HoldsMessageFiles(program))
        return Folder(program);
    // Folder folds the "..": "prefix/bin" leads to "prefix/share/zorvik/".
    const fs::path shared = program / ".." / "share" / "zorvik";
    if (HoldsMessageFiles(shared))
        return Folder(shared);
    return Folder(program);
}

TProgramPlaces FindProgramPlaces(const std::string& programDir, const std::string& userDataDir,
                                 const std::string& userConfigDir, long pid)
{
    TProgramPlaces places;
    places.ProgramDir = Folder(programDir);
    places.DataDir = FindDataDir(programDir);
    places.OwnFolder = places.DataDir == places.ProgramDir && ::access(programDir.c_str(), W_OK) == 0;
    if (places.OwnFolder) {
        places.StateDir = places.ConfigDir = places.ProgramDir;
    } else {
        places.StateDir = Folder(userDataDir);
        places.ConfigDir = Folder(userConfigDir);
        places.TempBase = std::string(kTempPrefix) + std::to_string(pid);
    }
    return places;
}

void PrepareUserFolders(const TProgramPlaces& places)
{
    if (places.OwnFolder)
        return;
    MakeFolder(places.ConfigDir);
    std::error_code ec;
    // On a first start StateDir may not exist yet; with the error code the loop is then empty
    // instead of throwing.
    for (const auto& entry : fs::directory_iterator(places.StateDir, ec))
        if (IsLeftByAnEndedWindow(entry.path().filename().string(), places.TempBase + ".gps") &&
            entry.is_regular_file(ec))
            fs::remove(entry.path(), ec);
    const fs::path diagrams = fs::path(places.StateDir) / "BlokDijagram";
    // Asked before the folder is made, as afterwards it would exist on a first start too and no
    // examples would be copied.
    const bool first = !fs::exists(diagrams, ec);
    MakeFolder(diagrams.string());
    MakeFolder(places.StateDir + "BlokDijagrami");
    if (!first)
        return;
    // The examples are a start, not the program's own: a copy that fails leaves an empty folder.
    for (const auto& entry : fs::directory_iterator(fs::path(places.DataDir) / "BlokDijagram", ec))
        if (entry.is_regular_file(ec))
            fs::copy_file(entry.path(), diagrams / entry.path().filename(), fs::copy_options::skip_existing, ec);
}

// uPlaces: where the program finds its read-only data and keeps what it writes, in a program folder of
// its own (the build folder) or installed (bin/ with share/zorvik beside it, state in the user's folders).
#pragma once

#include <string>

struct TProgramPlaces {
    std::string ProgramDir;   ///< the executable's folder
    std::string DataDir;      ///< the message files, Slicice/ and BlokDijagram/
    std::string StateDir;     ///< the temporary model, "config.dat" and the diagram folders
    std::string ConfigDir;    ///< "ZORVIK.ini", the recent-models list
    std::string TempBase;     ///< the temporary model's name without ".gps"
    bool OwnFolder = true;    ///< everything in the program folder, as in the build folder
};

/// The folder that holds the message files: the program folder when it holds them, otherwise
/// share/zorvik beside the program's bin/; the program folder when neither does (the failures then
/// name it). Every folder ends in "/".
std::string FindDataDir(const std::string& programDir);

/// The places of a program in `programDir`. A program folder that holds its data and is writable keeps
/// everything, as the build folder does; otherwise the state goes to `userDataDir` and the list to
/// `userConfigDir`, and the temporary model's name carries the process number `pid`, so that two
/// windows never share it.
TProgramPlaces FindProgramPlaces(const std::string& programDir, const std::string& userDataDir,
                                 const std::string& userConfigDir, long pid);

/// Creates the user's folders of an installed program and, the first time, puts the example
/// diagrams into its diagram folder; removes the temporary models of windows that have ended. Throws
/// EInOutError when a folder cannot be made.
void PrepareUserFolders(const TProgramPlaces& places);

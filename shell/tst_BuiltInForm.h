// A test helper: the main window over the program's own assembler and simulator, whose program
// folder is a scratch folder holding the message files of the source tree.
#pragma once

#include "Main.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

/// Copies the message files from the source tree (ZORVIK_SOURCE_DIR) into `dir`; false when it
/// cannot.
inline bool CopyMessageFiles(const QTemporaryDir& dir)
{
    const QString source = qEnvironmentVariable("ZORVIK_SOURCE_DIR");
    if (source.isEmpty())
        return false;
    for (const char* file : {"GPSSASM.ERR", "GPSS.ERR"})
        if (!QFile::copy(source + "/data/" + file, dir.filePath(file)))
            return false;
    return true;
}

/// The main window over the built-in engine, with `dir` as its program folder.
inline std::unique_ptr<TAForm> BuiltInForm(const QTemporaryDir& dir)
{
    return std::make_unique<TAForm>(BuiltInEngine(), dir.path().toStdString() + "/");
}

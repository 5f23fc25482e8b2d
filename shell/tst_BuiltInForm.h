// A test helper: the main window over the program's own assembler and simulator, whose program
// folder is a scratch folder holding the message files of the source tree.
#pragma once

#include "Main.h"

#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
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

/// Opens the main window over the built-in engine in a new scratch program folder, which becomes the
/// start directory too, so that the list file "ZORVIK.ini" lies there and not in the build's program
/// folder; `oldCurrent` receives the directory to go back to. False when a step fails.
inline bool OpenBuiltInForm(std::unique_ptr<QTemporaryDir>& dir, std::unique_ptr<TAForm>& form,
                            QString& oldCurrent, QSize size = QSize(1000, 700))
{
    std::setlocale(LC_NUMERIC, "C");
    dir = std::make_unique<QTemporaryDir>();
    oldCurrent = QDir::currentPath();
    if (!dir->isValid() || !QDir::setCurrent(dir->path()) || !CopyMessageFiles(*dir))
        return false;
    form = BuiltInForm(*dir);
    form->resize(size);
    form->show();
    return QTest::qWaitForWindowExposed(form.get());
}

/// The control of the window named `name`; the test stops when there is none.
template <class T>
T* FindControl(const QObject& form, const char* name)
{
    T* child = form.findChild<T*>(name);
    if (!child)
        qFatal("no control %s", name);
    return child;
}

/// Closes what OpenBuiltInForm opened and goes back to the start directory of before.
inline void CloseBuiltInForm(std::unique_ptr<QTemporaryDir>& dir, std::unique_ptr<TAForm>& form,
                             const QString& oldCurrent)
{
    form.reset();
    QDir::setCurrent(oldCurrent);
    dir.reset();
}

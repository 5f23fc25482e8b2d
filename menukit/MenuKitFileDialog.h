// MenuKitFileDialog: file dialogs that read no file to show it and never start in a pseudo file system.
#pragma once

#include <QStringList>

class QAbstractFileIconProvider;
class QFileDialog;

/// Icons and types told by a file's status and name alone: the stock providers read a file's first
/// bytes to guess its type, which blocks for good on some files of /proc (kmsg).
QAbstractFileIconProvider& QuietIconProvider();

/// The first of the folders that is an ordinary existing folder, else the home folder.
QString SafeDialogFolder(const QStringList& folders);

/// True for a folder of a pseudo file system (/proc, /sys, /dev and the like).
bool IsPseudoDialogFolder(const QString& folder);

/// Gives the dialog the quiet icon provider.
void UseQuietIcons(QFileDialog& dialog);

/// Moves a dialog that shows a pseudo file system's folder (or none that exists) to
/// SafeDialogFolder(folders); any other folder stays.
void LeavePseudoFolder(QFileDialog& dialog, const QStringList& folders);

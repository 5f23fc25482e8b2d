// MenuKitDialogs: the questions, messages and dialogs of the menu kit, behind one seam.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// The user's answer to a question.
enum class TOdgovor { Yes, No, Cancel };

/// What the open and the save dialog are given.
struct TFileDialogSettings {
    QString Title;
    QString DefaultExt;  ///< appended to a typed name without extension; no leading dot needed
    QString Filter;      ///< "description|pattern|description|pattern...", patterns separated by ";"
};

/// Everything the menu kit asks the user or the application. The components call only this, so tests can
/// answer without modal windows.
class TMenuKitDialogs {
public:
    virtual ~TMenuKitDialogs() = default;

    /// A plain message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    /// A failure that ended a command: a file that could not be read or written, an error of the host.
    virtual void ShowError(const QString& text) = 0;
    /// A confirmation with Yes and No, and Cancel when withCancel. Closing the box answers Cancel, or No
    /// when there is no Cancel button.
    virtual TOdgovor Ask(const QString& text, bool withCancel) = 0;
    /// The open dialog for an existing file; no value when cancelled.
    virtual std::optional<QString> OpenFileName(const TFileDialogSettings& settings) = 0;
    /// The save dialog; askOverwrite: the dialog asks itself before an existing file is chosen.
    virtual std::optional<QString> SaveFileName(const TFileDialogSettings& settings, bool askOverwrite) = 0;
    /// The font dialog. It is kept between calls and shows its own last choice.
    virtual std::optional<QFont> ChooseFont() = 0;
    /// Asks the application to end.
    virtual void Terminate() = 0;
};

/// Runs a command of the menu: a failure thrown by it (or by the host's event) ends the command there and is
/// shown as an error. False when the command ended so.
bool RunGuarded(TMenuKitDialogs& dialogs, const std::function<void()>& command);

/// The Qt implementation: Qt's own (non-native) dialogs and message boxes.
TMenuKitDialogs& QtMenuKitDialogs();

/// The name filters of a "description|pattern" filter for a Qt file dialog. Patterns are matched
/// case-insensitively on the original's systems, so each is offered as written, in lower and in upper case.
QStringList QtNameFilters(const QString& filter);

/// The extension of a filter's first pattern when it is a plain "*.ext", in lower case; else empty.
QString FilterExtension(const QString& filter);

class QFileDialog;
class QMessageBox;
/// Qt has no Serbian translation of its own dialogs: a question's buttons get our texts ("Da", "Ne",
/// "Otkazi"), and a file dialog its labels and buttons.
void SerbianButtons(QMessageBox& box);
void SerbianLabels(QFileDialog& dialog);

/// A stored text as the window font draws it: the 7-bit national substitutes become the Serbian letters.
QString ShownText(const QString& text);

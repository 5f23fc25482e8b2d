// UFormDijagram: the block-diagram window. The user stacks block symbols, types their operands,
// saves and opens the diagram as a ".bd" file and translates it into GPSS text for the main
// window's editor. The window and its diagram last for the whole run of the program.
#pragma once

#include "UGrafickiSimboli.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QStyle>

#include <exception>
#include <functional>

class QFileDialog;
class QFrame;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class TFormDijagram : public QDialog {
    Q_OBJECT
public:
    explicit TFormDijagram(QWidget* parent = nullptr);
    /// The folder that holds "BlokDijagram" and "BlokDijagrami" for windows made afterwards; unless
    /// set, the program directory.
    static void SetFolderBase(const QString& folder);

    const QList<TSimbol*>& Symbols() const { return FSymbols; }
    QScrollArea* sbDijagram() const { return FsbDijagram; }

    /// Empties the drawing area: the symbols wait in the parking control.
    void ResetCanvas();
    /// Places every symbol on a new drawing area and brings the branch labels up to date.
    void ArrangeSymbols();
    /// Hands the diagram's GPSS text to the main window (TranslatedToGpss).
    void TranslateToGpss();
    /// Writes the diagram file; throws EInOutError.
    void SaveDiagram(const QString& fileName);
    /// Appends the symbols of a diagram file and returns how many lines described no symbol.
    /// Throws EInOutError; the symbols of the lines before a failing one stay appended. A file that
    /// would take the diagram past kMaxSymbols throws std::length_error and appends nothing.
    int LoadDiagram(const QString& fileName);
    /// Asked before a translation replaces the model's text (the main window's unsaved-changes
    /// question); false keeps the window open and the text as it is.
    void SetTranslationCheck(std::function<bool()> mayReplace) { FMayReplace = std::move(mayReplace); }

signals:
    /// The GPSS text of the diagram, line by line, to replace the main window's editor text.
    void TranslatedToGpss(const QStringList& lines);

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();

private:
    void FormCreate();
    void CreateToolbar();
    void CreateDialogs();
    QToolButton* AddSpeedButton(const char* name, QStyle::StandardPixmap icon, const QString& hint);
    QPushButton* AddBlockButton(const char* name, TSimbolKind kind, const char* picture);
    void AddSymbol(TSimbolKind kind);
    void ShowError(const std::exception& error);
    void ShowMessage(const QString& text);

    QList<TSimbol*> FSymbols;
    QWidget* ParkingControl = nullptr;
    QScrollArea* FsbDijagram = nullptr;
    QVBoxLayout* FLayout = nullptr;
    QFrame* panVrh = nullptr;
    QFileDialog* odOtvori = nullptr;
    QFileDialog* sdSnimi = nullptr;
    std::function<bool()> FMayReplace;
};

// MainWorkspace: the one open GPSS model with its listing, report and the Simulate command, over files,
// the assembler and the simulator. It holds no widgets: it reaches the main window through
// TWorkspaceView and the Program-menu component through TModelMenuState.
#pragma once

#include "MainWorkspaceRun.h"
#include "MainWorkspaceText.h"
#include "USimulator.h"
#include "uFile.h"
#include "uPlaces.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The pages of the main page control that the workspace brings to the front.
enum class TWorkspacePage { IzvorniKod = 0, Listing = 1, Rezultati = 2 };

/// The window font as "config.dat" keeps it: name (8-bit characters) and two style flags.
struct TWindowFont {
    std::string Name;
    bool Bold = false;
    bool Italic = false;
};

/// What the workspace asks of the main window.
class TWorkspaceView {
public:
    virtual ~TWorkspaceView() = default;

    /// Replaces the editor's whole text, which clears its modified indication.
    virtual void ShowSource(const TLines& lines) = 0;
    /// The editor's text as edited.
    virtual TLines EditedSource() const = 0;
    virtual void ShowListing(const TLines& lines) = 0;
    virtual void ShowReport(const TLines& lines) = 0;

    /// Brings a page to the front without moving the keyboard focus.
    virtual void ShowPage(TWorkspacePage page) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    /// Shows a plain message and returns when the user has closed it.
    virtual void ShowMessage(const std::string& text) = 0;

    /// The tables-and-charts page: list the titles of these tables (none: an empty list).
    virtual void RefillTableList(const TResultPages* pages) = 0;
    virtual void ClearChart() = 0;
    virtual void HideTableGrid() = 0;
    /// Selects the first table, if the list has one, and shows it with its first data kind.
    virtual void SelectFirstTable() = 0;

    virtual TWindowFont WindowFont() const = 0;
    virtual void SetWindowFont(const TWindowFont& font) = 0;

    /// Prints the report view under a print-job title.
    virtual void PrintReport(const std::string& jobTitle) = 0;
    /// Puts the whole report on the clipboard.
    virtual void CopyReport() = 0;

    /// The hidden host sheet on which the simulator lays out its result tables.
    virtual TSimulatorHost& ResultHost() = 0;

    // What a desktop window adds; a view without it runs the model on the caller's thread and takes
    // bytes for characters one to one.

    /// Runs `run` off the window's thread and returns once it has ended; the window stays live
    /// meanwhile, shows the watch's progress and lets the user stop the run.
    virtual void RunLive(const std::function<void()>& run, TRunWatch& /*watch*/) { run(); }
    /// The text of the status line.
    virtual void ShowStatus(const std::string& /*text*/) {}
    /// The encoding in which the source, listing and report become characters (ShowSource,
    /// ShowListing, ShowReport) and the editor's text becomes bytes again (EditedSource).
    virtual void SetTextEncoding(TTextEncoding /*encoding*/) {}
    /// Whether every character of the editor's text has a place in `encoding`.
    virtual bool SourceFits(TTextEncoding /*encoding*/) const { return true; }
    /// A question with the answers yes and no; true for yes.
    virtual bool AskYesNo(const std::string& /*question*/) { return false; }
};

/// The two values of the Program-menu component that the workspace reads and writes.
class TModelMenuState {
public:
    virtual ~TModelMenuState() = default;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    /// The model's full path without extension; empty for a new model.
    virtual std::string CurrentName() const = 0;
};

/// The assembler and simulator as the workspace uses them.
class TModelEngine {
public:
    virtual ~TModelEngine() = default;
    /// Assembles ".gps" of the current directory; true when the model has errors.
    virtual bool Assemble(std::unique_ptr<TMSLst>& listing) = 0;
    /// Simulates the model just assembled and hands over its report.
    virtual std::unique_ptr<TMSLst> Simulate(TSimulatorHost& host) = 0;
    /// The result tables of the last run; null when there are none.
    virtual const TResultPages* ResultPages() const = 0;
    virtual void DestroyResultPages() = 0;
    /// Simulate, telling `watch` how the run goes (its goOn, its errors); a run that the watch stops
    /// ends as an error stop ends one. An engine that cannot be watched just runs.
    virtual std::unique_ptr<TMSLst> SimulateWatched(TSimulatorHost& host, TRunWatch& /*watch*/)
    {
        return Simulate(host);
    }
    /// An installed program's files: the temporary source is `tempBase`.gps of the current directory
    /// and the message files lie in `dataDir`. Unless told, ".gps" and the current directory's.
    virtual void UseFiles(const std::string& tempBase, const std::string& dataDir)
    {
        (void)tempBase, (void)dataDir;
    }
};

/// The engine of the program itself: AssembleModel and RunSimulation.
TModelEngine& BuiltInEngine();


class TModelWorkspace {
public:
    TModelWorkspace(TWorkspaceView& view, TModelMenuState& menu, TModelEngine& engine = BuiltInEngine());

    /// Window creation: program directory, empty results, the window font from "config.dat".
    void StartUp(const std::string& programDir = ExecutableDir());
    /// The same for a program whose state may live elsewhere: what the program directory holds in
    /// its own folder goes to the places' StateDir.
    void StartUp(const TProgramPlaces& places);
    void NewModel();
    void LoadModel(const std::string& name);
    void SaveModel(const std::string& name);
    void Simulate();
    /// A key was released in the editor; editorModified is the editor's modified indication.
    void NoteEdit(bool editorModified);
    /// Another text replaces the model's (the diagram's translation): shown on the source page, it
    /// counts as an edit of the whole model, unsaved and with results that belong to the old text.
    void ReplaceSource(TLines lines);
    void PrintResults();
    void CopyResults();
    /// Writes the window font's name and style to "config.dat".
    void SaveWindowFont();
    static std::string CaptionFor(const std::string& name);

    /// A run goes: the model, its files and its result tables are the run's until it ends.
    bool Running() const { return running_; }
    /// Where the last error points in the source: the run's error when the last Simulate stopped on
    /// one, else the listing's.
    std::optional<TSourcePlace> ErrorPlace() const;
    /// The encoding the model is read and saved in.
    TTextEncoding Encoding() const { return encoding_; }

    const std::string& ProgramDir() const { return programDir_; }
    const TLines& SourceText() const { return sourceText_; }
    const TLines& ListingText() const { return listingText_; }
    const TLines& ReportText() const { return reportText_; }
    bool ResultsStale() const { return resultsStale_; }

private:
    std::string ConfigPath() const;
    void LoadWindowFont();
    void DiscardResultPages();
    void SetListing(TLines lines);
    void SetReport(TLines lines);
    void SetEncoding(TTextEncoding encoding);
    std::unique_ptr<TMSLst> RunWatched(TRunWatch& watch);
    void ReportRunEnd(const TRunWatch& watch);

    TWorkspaceView& view_;
    TModelMenuState& menu_;
    TModelEngine& engine_;
    std::string programDir_;
    std::string tempSource_ = ".gps";   // an empty base name followed by the extension
    TLines sourceText_;
    TLines listingText_;
    TLines reportText_;
    bool resultsStale_ = false;
    bool running_ = false;
    TTextEncoding encoding_ = TTextEncoding::Utf8;          ///< a new model is UTF-8
    TTextEncoding listingEncoding_ = TTextEncoding::Utf8;   ///< that of the listing's source
    std::optional<TSourcePlace> runError_;
};

/// Decodes "config.dat": false when the bytes do not hold a whole, sensible record.
bool ParseWindowFont(const std::string& bytes, TWindowFont& font);
std::string FormatWindowFont(const TWindowFont& font);

// Main: the program's main window TAForm: the source editor, the listing, the report, the result tables
// and charts and the help text, under the Program, block-diagram and Simulation menus.
#pragma once

#include "AutoMenu.h"
#include "MainWorkspace.h"
#include "UExperiment.h"

#include <QApplication>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QGraphicsItem;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class TFindDialog;
class TModelEditor;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QValueAxis;
class TInspection;
class TModelGraphPages;

/// Gives the printer a job prints on; null when there is none (the user has been told).
using TPrinterSource = std::function<std::unique_ptr<QPrinter>(QWidget* parent)>;

class TAForm : public QMainWindow, public TWorkspaceView, public TModelMenuState {
    Q_OBJECT
public:
    TAForm(TModelEngine& engine, const std::string& programDir);
    /// The same for a program whose state and list may live outside its folder.
    TAForm(TModelEngine& engine, const TProgramPlaces& places);
    ~TAForm() override;

    TModelWorkspace& Workspace() { return *workspace_; }
    /// Runs in steps, breakpoints, the chains and the series of a run.
    TInspection& Inspection() { return *inspection_; }

    // Hooks for the windows that come with their own component: each shows its window modally.
    void SetSplash(std::function<void()> showSplash) { showSplash_ = std::move(showSplash); }
    void SetAbout(std::function<void()> showAbout) { showAbout_ = std::move(showAbout); }
    void SetDiagramWindow(std::function<void()> showDiagram) { showDiagram_ = std::move(showDiagram); }
    /// The diagram window's translation replaces the editor's text and brings the source page up; the
    /// model then counts as edited.
    void ReplaceSourceText(const QString& text);
    /// The Program menu's unsaved-changes question, asked before the model's text is replaced: true
    /// when the replacement may go on (saved, discarded or nothing unsaved).
    bool MayReplaceSource();
    /// Opens a model named on the command line as the Program menu opens a recent one.
    void OpenModel(const QString& path);
    /// Where print jobs go; by default the system's default printer.
    void SetPrinterSource(TPrinterSource source) { printerSource_ = std::move(source); }

    /// Shows the window maximized and asks for the keyboard focus, which a desktop without a window manager
    /// never hands out by itself.
    void ShowMaximized();

    /// Runs a command; an input/output failure or any other exception ends it and is shown.
    void RunCommand(const std::function<void()>& command);

    // The Program menu's events.
    void AMNovi();
    void AMUcitaj(const QString& naziv);
    void AMSnimi(const QString& naziv);
    void AMKraj(QObject* Sender, bool& CanClose);
    void AMOProgramu(bool& dozvoli);

    // TModelMenuState: the Program-menu component's values.
    bool Modified() const override;
    void SetModified(bool modified) override;
    std::string CurrentName() const override;

public slots:
    void PageControlChange(int index);
    void UnosGPSSprogramaprekografickogblokdijagrama1Click();
    void Simuliraj1Click();
    void Stampajrezlutate1Click();
    void IskopirajrezultatenaClipboard1Click();
    void SacuvajRezultatePDF1Click();
    /// Stops the run that goes, as an error stop ends it.
    void Prekini1Click();
    /// Puts the cursor on the source line of the last error, from the listing or from the run.
    void IdiNaGresku1Click();
    // The tables-and-charts page.
    void TabelaCBChange();
    void VrstaCBChange();
    /// Simulacija -> Eksperiment...: replications of the edited model in the experiment dialog.
    void Eksperiment1Click();
    /// The summary becomes the table "Eksperiment" of the tables page, chosen and shown.
    void ShowExperiment(const TExperimentSummary& summary);
    void monoClick();
    void CB3dClick();
    void KopirajClick();
    void StampajClick();
    void SacuvajPDFClick();
    /// The grid's table as tab-separated text on the clipboard, and as a CSV file.
    void KopirajTabeluClick();
    void SacuvajCSVClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // TWorkspaceView
    void ShowSource(const TLines& lines) override;
    TLines EditedSource() const override;
    void ShowListing(const TLines& lines) override;
    void ShowReport(const TLines& lines) override;
    void ShowPage(TWorkspacePage page) override;
    void SetCaption(const std::string& caption) override;
    void ShowMessage(const std::string& text) override;
    void RefillTableList(const TResultPages* pages) override;
    void ClearChart() override;
    void HideTableGrid() override;
    void SelectFirstTable() override;
    TWindowFont WindowFont() const override;
    void SetWindowFont(const TWindowFont& font) override;
    void PrintReport(const std::string& jobTitle) override;
    void CopyReport() override;
    TSimulatorHost& ResultHost() override;
    void RunLive(const std::function<void()>& run, TRunWatch& watch) override;
    void ShowStatus(const std::string& text) override;
    void SetTextEncoding(TTextEncoding encoding) override;
    bool SourceFits(TTextEncoding encoding) const override;
    bool AskYesNo(const std::string& question) override;

    QString RawSource() const;
    void ShowProgress();
    void SetRunning(bool running);
    bool MayCloseWhileRunning();
    void UpdateCaption();
    void greskeLineChosen();
    void PrintChart(QPrinter& printer);
    /// A file name from the save dialog, with the given filter; empty when the user cancels.
    QString SaveName(const QString& title, const QString& filter);

    void FormCreate();
    void FormActivate();
    void FillWorkingArea();
    void kodKeyUp();

    void CreatePages();
    QWidget* CreateTablesPage();
    QWidget* CreateChartPage();
    void CreateChart();
    void CreateMenus();
    void CreateModelGraph();
    void CreateAM(const TProgramPlaces& places);
    void ConnectEvents();

    const TResultTable* SelectedTable() const;
    void FillGrid(const TResultTable& table);
    void RestyleChart();
    void Rebuild3dFaces();
    void AddBar(const QString& label, double value);
    void ClearBarLabels();
    std::unique_ptr<QPrinter> Printer();

    // the experiment's table and its chart of means with intervals (MainExperiment.cpp)
    void CreateExperimentMenu(QMenu* simulation);
    std::vector<std::string> ExperimentKinds() const;
    void FillExperimentChart();
    void ClearIntervals();
    void RebuildIntervals();

    class THostSheet;
    TModelEngine& engine_;
    std::unique_ptr<THostSheet> host_;
    TInspection* inspection_ = nullptr;   // a child of the window
    std::unique_ptr<TModelWorkspace> workspace_;
    std::function<void()> showSplash_, showAbout_, showDiagram_;
    TPrinterSource printerSource_;
    bool firstActivation_ = true;
    bool pageChangeByProgram_ = false;
    TTextEncoding encoding_ = TTextEncoding::Utf8;
    TRunWatch* watch_ = nullptr;    ///< the run that goes, if any
    bool closeAfterRun_ = false;    ///< the user asked to close while it went
    bool recentEnabled_ = true;     ///< the recent-models submenu before the run
    QString caption_ = "Zorvik";

    QTabWidget* PageControl = nullptr;
    TModelEditor* kod = nullptr;
    TModelGraphPages* modelGraph_ = nullptr;
    QPlainTextEdit* greske = nullptr;
    QTextEdit* Rezultati = nullptr;
    QPlainTextEdit* Pomoc = nullptr;
    QTabWidget* pcSenka = nullptr;
    QWidget* TabSenka = nullptr;
    QMenu* Program1 = nullptr;
    TAutoMenu* AM = nullptr;
    QAction* Simuliraj1 = nullptr;
    QAction* Stampajrezlutate1 = nullptr;
    QAction* IskopirajrezultatenaClipboard1 = nullptr;
    QAction* UnosGPSSprogramaprekografickogblokdijagrama1 = nullptr;
    QAction* SacuvajRezultatePDF1 = nullptr;
    QAction* Prekini1 = nullptr;
    QAction* IdiNaGresku1 = nullptr;
    QAction* Trazi1 = nullptr;
    QAction* Zameni1 = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    TFindDialog* finder_ = nullptr;

    QLabel* Label1 = nullptr;
    QComboBox* TabelaCB = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTableWidget* sgTabela = nullptr;
    QComboBox* VrstaCB = nullptr;
    QCheckBox* CB3d = nullptr;
    QCheckBox* mono = nullptr;
    QPushButton* Kopiraj = nullptr;
    QPushButton* Stampaj = nullptr;
    QPushButton* SacuvajPDF = nullptr;
    QPushButton* KopirajTabelu = nullptr;
    QPushButton* SacuvajCSV = nullptr;
    QChartView* chart = nullptr;
    QChart* chartModel_ = nullptr;
    QBarSeries* Series1 = nullptr;
    QBarCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QList<QGraphicsItem*> faces_;

    QAction* Eksperiment1 = nullptr;
    std::string dataDir_;                         ///< the message files, for the experiment's assembly
    std::optional<TExperimentSummary> experiment_;   ///< the last experiment's, until the results go
    TResultTable experimentTable_;
    std::vector<TSummaryRow> intervals_;          ///< the charted bars' rows, in the order of the bars
    QList<QGraphicsItem*> intervalItems_;
};

/// The data kinds a result table offers, in order, each with the column it charts.
struct TDataKind {
    const char* Text;
    int Column;
};
std::vector<TDataKind> DataKindsFor(const std::string& title);

/// Writes a file that Qt writes itself (a PDF) by way of a scratch file and the one file writer.
void WriteThroughTemporary(const QString& target, const std::function<void(const QString& path)>& write);
/// A printer that writes a PDF file.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path, const QString& title);

/// The fixed text of the help page.
QString HelpText();

/// The program's application object. Its general error handler shows what a command let through (an
/// input/output failure or any other exception), and the program keeps running.
class TZorvikApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// MainInspection: the main window's look inside a run: "Simulacija -> Korak po korak", breakpoints
// on the model's lines, the pages "Lanci" and "Kroz vreme", and the engine that runs in steps.
//
// A run in steps goes on the window's thread: at each stop it waits in an event loop of its own, as
// it waits in a message box, until a step command or Zaustavi answers; the window stays live
// meanwhile, and the commands that would start or replace a model are off.
#pragma once

#include "MainWorkspaceInspect.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QEventLoop;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class TChainsPage;
class TSeriesPage;

class TInspection : public QObject {
    Q_OBJECT
public:
    /// `simulate` runs the workspace's Simulate command, as the menu item does.
    TInspection(QMainWindow& window, TModelEngine& engine, std::function<void()> simulate);
    ~TInspection() override;

    /// The engine for the workspace: the given one, with runs in steps and recorded runs.
    TInspectingEngine& Engine() { return engine_; }
    /// Adds the menu items to the Simulation menu, and watches the pages and the editor.
    void Attach(QMenu& simulation, QTabWidget& pages, QPlainTextEdit& editor, QAction& simulate);

    // The commands, as the menu and the page's buttons give them.
    void StartStepping();
    void NextStep();
    void NextClockChange();
    /// Goes on to a clock time (none: to the next breakpoint), or to the end.
    void ContinueTo(std::optional<std::int32_t> time);
    void Continue();
    void StopRun();
    void FollowChosenTransaction();
    /// Sets or clears a breakpoint on a line of the model (1-based).
    void ToggleBreakpoint(int line);
    void ShowSeriesPage();

    bool WaitingAtStop() const { return loop_ != nullptr; }
    const QSet<int>& BreakpointLines() const { return breakpoints_; }
    TChainsPage* ChainsPage() const { return chains_; }
    TSeriesPage* SeriesPage() const { return series_; }

signals:
    /// A run in steps has stopped and waits for a command.
    void Stopped();

private:
    bool AtStop(TRunState& run, const TStop& stop);
    void Answer(bool goOn);
    void ShowPage(QWidget* page, const char* caption);
    void MarkLines(std::int32_t activeBlock);
    void SetStepping(bool stepping);
    void RunEnded();
    void NastaviDoClick();

    QMainWindow& window_;
    TInspectingEngine engine_;
    std::function<void()> simulate_;
    std::unique_ptr<TInspector> inspector_;
    QEventLoop* loop_ = nullptr;
    bool answer_ = true;
    QSet<int> breakpoints_;
    std::int32_t activeBlock_ = 0;    ///< the block whose line is marked

    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QAction* simulateAction_ = nullptr;
    TChainsPage* chains_ = nullptr;
    TSeriesPage* series_ = nullptr;
    QMenu* steps_ = nullptr;
    QAction* start_ = nullptr;
    QAction* next_ = nullptr;
    QAction* clock_ = nullptr;
    QAction* continueTo_ = nullptr;
    QAction* continue_ = nullptr;
    QAction* stop_ = nullptr;
    QAction* breakpoint_ = nullptr;
    QAction* seriesItem_ = nullptr;
};

// MainProbe: the main window's look inside a run: "Simulacija -> Korak po korak", breakpoints
// in the editor's line-number margin, the pages "Lanci" and "Kroz vreme", and the engine that runs
// in steps.
//
// A run in steps goes on the worker thread like any run. At a stop the run's thread takes the
// snapshot, hands it to the window's thread and waits until a step command, Zaustavi or the window's
// stop answers; the inspector's rules are changed only while it waits.
#pragma once

#include "MainWorkspaceProbe.h"

#include <QObject>
#include <QSet>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QTabWidget;
class QWidget;
class TChainsPage;
class TModelEditor;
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
    void Attach(QMenu& simulation, QTabWidget& pages, TModelEditor& editor, QAction& simulate);

    // The commands, as the menu and the page's buttons give them.
    void StartStepping();
    void NextStep();
    void NextClockChange();
    /// Goes on to a clock time (none: to the next breakpoint, or the end).
    void ContinueTo(std::optional<std::int32_t> time);
    void Continue();
    void StopRun();
    void FollowChosenTransaction();
    /// Sets or clears a breakpoint on a line of the model (1-based).
    void ToggleBreakpoint(int line);
    void ShowSeriesPage();

    /// Whether a run in steps waits at a stop for a command (the window's thread's view).
    bool WaitingAtStop() const { return shown_; }
    const QSet<int>& BreakpointLines() const { return breakpoints_; }
    TChainsPage* ChainsPage() const { return chains_; }
    TSeriesPage* SeriesPage() const { return series_; }

signals:
    /// A run in steps has stopped and waits for a command.
    void Stopped();

private:
    /// On the run's thread.
    bool AtStop(TRunState& run, const TStop& stop);
    void ShowStop(const TSnapshot& snapshot, const QString& text);
    /// Answers the stop: on with the rules as they are now set, or end the run.
    void Answer(bool goOn);
    void ShowPage(QWidget* page, const char* caption);
    void SyncBreakpoints();
    void SetActions();
    void RunEnded();
    void NastaviDoClick();

    QMainWindow& window_;
    TInspectingEngine engine_;
    std::function<void()> simulate_;
    std::unique_ptr<TInspector> inspector_;
    QSet<int> breakpoints_;
    bool shown_ = false;              ///< a stop is shown and waits for its answer

    std::mutex mutex_;
    std::condition_variable answered_;
    bool waiting_ = false;            ///< the run's thread waits for an answer
    bool answer_ = true;

    QTabWidget* pages_ = nullptr;
    TModelEditor* editor_ = nullptr;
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

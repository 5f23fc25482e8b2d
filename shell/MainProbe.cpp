// MainProbe: runs in steps, their stops handed between the run's thread and the window's, and
// the breakpoints in the editor's margin.
#include "MainProbe.h"

#include "MainChainsPage.h"
#include "MainEditor.h"
#include "MainSeriesPage.h"

#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>

// Steps through a simulation that runs on a thread of its own, while the window's thread shows the
// stops and answers them. AtStop, on the run's thread, takes a snapshot, posts ShowStop to the
// window and sleeps on a condition variable; a command changes the rules and calls Answer, which
// wakes it. mutex_ guards the handover in waiting_ and answer_, while shown_ belongs to the
// window's thread and tells whether the commands apply. simulate_ has to keep the window's events
// going and return only after the run, because the stops arrive as queued calls and RunEnded
// follows at once.
TInspection::TInspection(QMainWindow& window, TModelEngine& engine, std::function<void()> simulate)
    : QObject(&window), window_(window), engine_(engine), simulate_(std::move(simulate))
{
}

TInspection::~TInspection()
{
    Answer(false);
}

void TInspection::Attach(QMenu& simulation, QTabWidget& pages, TModelEditor& editor, QAction& simulate)
{
    pages_ = &pages;
    editor_ = &editor;
    // Children of the tab widget, but not tabs yet: ShowPage adds each one the first time it is
    // wanted.
    chains_ = new TChainsPage(&pages);
    series_ = new TSeriesPage(&pages);
    chains_->hide();
    series_->hide();

    steps_ = simulation.addMenu("Korak po korak");
    steps_->setObjectName("KorakPoKorak1");
    const auto item = [this](QAction*& action, const char* name, const char* text, auto handler) {
        action = steps_->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
    };
    item(start_, "ZapocniKorakPoKorak1", "Zapocni korak po korak", &TInspection::StartStepping);
    item(next_, "SledeciKorak1", "Sledeci korak", &TInspection::NextStep);
    item(clock_, "SledecaPromenaVremena1", "Sledeca promena vremena", &TInspection::NextClockChange);
    item(continueTo_, "NastaviDo1", "Nastavi do...", &TInspection::NastaviDoClick);
    item(continue_, "Nastavi1", "Nastavi", &TInspection::Continue);
    item(stop_, "Zaustavi1", "Zaustavi", &TInspection::StopRun);
    steps_->addSeparator();
    breakpoint_ = steps_->addAction("Tacka prekida na liniji kursora");
    breakpoint_->setObjectName("TackaPrekida1");
    connect(breakpoint_, &QAction::triggered, this,
            [this] { ToggleBreakpoint(editor_->textCursor().blockNumber() + 1); });
    seriesItem_ = simulation.addAction("Tok kroz vreme");
    seriesItem_->setObjectName("KrozVreme1");
    connect(seriesItem_, &QAction::triggered, this, &TInspection::ShowSeriesPage);

    connect(chains_->SledeciKorak, &QPushButton::clicked, this, &TInspection::NextStep);
    connect(chains_->SledecaPromena, &QPushButton::clicked, this, &TInspection::NextClockChange);
    connect(chains_->NastaviDo, &QPushButton::clicked, this, &TInspection::NastaviDoClick);
    connect(chains_->Nastavi, &QPushButton::clicked, this, &TInspection::Continue);
    connect(chains_->Zaustavi, &QPushButton::clicked, this, &TInspection::StopRun);
    connect(chains_->PratiTransakciju, &QPushButton::clicked, this, &TInspection::FollowChosenTransaction);
    connect(series_->SnimajTok, &QCheckBox::toggled, this, [this](bool on) { engine_.SetRecording(on); });
    connect(editor_, &TModelEditor::LineNumberClicked, this, &TInspection::ToggleBreakpoint);
    // an ordinary run's series are shown once it has ended
    connect(&simulate, &QAction::triggered, this, [this] {
        // Relies on the action's own handler having been connected earlier, since slots run in
        // that order.
        if (engine_.Recording())
            series_->ShowSeries(engine_.Series());
    });
    SetActions();
}

void TInspection::ShowPage(QWidget* page, const char* caption)
{
    if (pages_->indexOf(page) < 0)
        pages_->addTab(page, caption);
    pages_->setCurrentWidget(page);
}

void TInspection::ShowSeriesPage() { ShowPage(series_, "Kroz vreme"); }

// Three states come out of two fields: with no inspector only the start command is on, with a run
// between stops nothing here is on, and with a stop on the page the step commands are on.
void TInspection::SetActions()
{
    start_->setEnabled(!inspector_);
    for (QAction* a : {next_, clock_, continueTo_, continue_, stop_})
        a->setEnabled(shown_);
    chains_->SetWaiting(shown_);
}

void TInspection::StartStepping()
{
    // Events are handled while simulate_ is at work, so the command can come a second time.
    if (inspector_)
        return;   // a run in steps is going on
    inspector_ = std::make_unique<TInspector>();
    inspector_->Rules.EveryEntry = true;
    inspector_->OnStop = [this](TRunState& run, const TStop& stop) { return AtStop(run, stop); };
    engine_.StepNextRun(inspector_.get());
    // on the run's thread, before its first entry: nothing else reads the rules yet
    engine_.BeforeRun = [this] { SyncBreakpoints(); };
    ShowPage(chains_, "Lanci");
    SetActions();
    simulate_();
    engine_.StepNextRun(nullptr);   // the model had errors: no run took it
    // The callback reaches into inspector_, which RunEnded is about to reset.
    engine_.BeforeRun = nullptr;
    RunEnded();
}

void TInspection::SyncBreakpoints()
{
    // Built anew from the marked lines, so a cleared breakpoint drops out without being looked
    // for. BlockOnLine gives 0 for a line without a block, and that line is left out.
    inspector_->Rules.Breakpoints.clear();
    for (int line : breakpoints_)
        if (const std::int32_t block = engine_.BlockOnLine(line))
            inspector_->Rules.Breakpoints.insert(block);
}

void TInspection::RunEnded()
{
    if (inspector_ && RunState().Model)
        chains_->ShowEnd(inspector_->Snapshot(RunState()),
                         inspector_->Ended() ? "Simulacija je zaustavljena" : "Simulacija je zavrsena");
    // Frees the inspector only after the closing snapshot; its being null is also what lets
    // SetActions offer a new start.
    inspector_.reset();
    shown_ = false;
    SetActions();
    if (engine_.Recording())
        series_->ShowSeries(engine_.Series());
}

bool TInspection::AtStop(TRunState& run, const TStop& stop)
{
    // Once a stop has been asked for, the run ends here without waiting for the window.
    if (engine_.StopAsked())
        return false;
    // Taken while the run stands still and copied into the queued call, so the page works from the
    // copy and not from the live state.
    const TSnapshot snapshot = inspector_->Snapshot(run);
    const QString text = QString::fromLatin1(StopText(stop).c_str());
    std::unique_lock lock(mutex_);
    // Set under the lock before the call is posted, so ShowStop cannot find it still false and
    // drop a stop that really waits.
    waiting_ = true;
    QMetaObject::invokeMethod(this, [this, snapshot, text] { ShowStop(snapshot, text); }, Qt::QueuedConnection);
    // the window's stop, or its closing, asks the watch: it answers a stop that waits too
    while (waiting_)
        if (!answered_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !waiting_; }) &&
            engine_.StopAsked()) {
            // Reached when 100 ms went by unanswered and the engine has been asked to stop. The
            // short wait lets this thread notice such a request, which does not signal the
            // condition variable.
            waiting_ = false;
            answer_ = false;
        }
    return answer_;
}

void TInspection::ShowStop(const TSnapshot& snapshot, const QString& text)
{
    {
        // The lock is held for the check alone. Answer takes the same mutex, which is not
        // recursive, so a slot on Stopped that gave a command at once would deadlock if the lock
        // lasted to the end.
        std::lock_guard lock(mutex_);
        if (!waiting_)
            return;   // answered meanwhile
    }
    chains_->ShowStop(snapshot, text);
    pages_->setCurrentWidget(chains_);
    const std::int32_t block = snapshot.ActiveBlock;
    const auto line = engine_.BlockLines().find(block);
    // A stop without an active block, or with one that has no known line, leaves the editor where
    // it is.
    if (line != engine_.BlockLines().end())
        editor_->GoTo(line->second, 0);   // the current line's colour marks the active block's line
    // Goes before SetActions and the signal, because both the buttons and the commands depend on
    // it.
    shown_ = true;
    SetActions();
    emit Stopped();
}

void TInspection::Answer(bool goOn)
{
    std::lock_guard lock(mutex_);
    // AtStop may have ended the wait by itself after a stop request, and a late command must not
    // change that answer.
    if (!waiting_)
        return;
    if (inspector_)
        SyncBreakpoints();
    answer_ = goOn;
    waiting_ = false;
    shown_ = false;
    // The woken thread needs the mutex to leave its wait, so it moves on only when this method
    // returns.
    answered_.notify_all();
    // start_ is null until Attach has made the actions.
    if (start_)
        SetActions();
}

void TInspection::NextStep()
{
    if (!shown_)
        return;
    // The rules are written before Answer, since the run's thread reads them as soon as it is let
    // go.
    inspector_->Rules.EveryEntry = true;
    inspector_->Rules.ClockChange = false;
    Answer(true);
}

void TInspection::NextClockChange()
{
    if (!shown_)
        return;
    inspector_->Rules.EveryEntry = false;
    inspector_->Rules.ClockChange = true;
    Answer(true);
}

void TInspection::ContinueTo(std::optional<std::int32_t> time)
{
    if (!shown_)
        return;
    inspector_->Rules.EveryEntry = false;
    inspector_->Rules.ClockChange = false;
    // No time clears one set earlier, so Continue after "continue to 500" is no longer bound to
    // 500.
    inspector_->Rules.AtClock = time;
    Answer(true);
}

void TInspection::Continue() { ContinueTo(std::nullopt); }

void TInspection::StopRun() { Answer(false); }

void TInspection::FollowChosenTransaction()
{
    if (!shown_)
        return;
    inspector_->Rules.Transaction = chains_->ChosenTransaction();
    inspector_->Rules.EveryEntry = false;
    inspector_->Rules.ClockChange = false;
    Answer(true);
}

void TInspection::NastaviDoClick()
{
    if (!shown_)
        return;
    QInputDialog dialog(&window_);
    dialog.setWindowTitle("Nastavi do...");
    dialog.setLabelText("Vreme (apsolutno) do kog simulacija ide dalje;\nprazno: do sledece tacke prekida:");
    dialog.setOkButtonText("U redu");
    dialog.setCancelButtonText("Otkazi");
    // Cancelling leaves the stop waiting, with its commands still on.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString trimmed = dialog.textValue().trimmed();
    bool number = false;
    const int time = trimmed.toInt(&number);
    // "12x", "-1" and a value beyond int are refused without a change. Empty text also fails to
    // convert, but it is a valid choice and so is let through.
    if (!trimmed.isEmpty() && (!number || time < 0))
        return;
    // ContinueTo checks shown_ again, as the stop may have ended while the dialog was open.
    ContinueTo(trimmed.isEmpty() ? std::nullopt : std::optional<std::int32_t>(time));
}

void TInspection::ToggleBreakpoint(int line)
{
    if (line < 1)
        return;
    // Only the line set and the margin mark change here. The rules are left to SyncBreakpoints,
    // because the run's thread may be reading them between stops.
    const bool on = !breakpoints_.contains(line);
    if (on)
        breakpoints_.insert(line);
    else
        breakpoints_.remove(line);
    editor_->SetLineMarked(line, on);   // the run takes it at its next stop
}

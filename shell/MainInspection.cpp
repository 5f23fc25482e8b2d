// MainInspection: runs in steps on the window's thread, their stops, and the marks in the editor.
#include "MainInspection.h"

#include "MainChainsPage.h"
#include "MainSeriesPage.h"

#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>

// Steps through a simulation on the window's own thread and marks lines in the editor.
// StartStepping gives the engine a new inspector and calls simulate_; at a stop the inspector
// calls AtStop, which shows a snapshot and waits in a nested event loop. A step command writes the
// inspector's rules and calls Answer, which ends that loop and tells the run to go on or stop.
// loop_ is non-null just while a stop waits, so it guards the commands and decides which of them
// are enabled. Attach has to come first, since it sets the pages, editor and actions used by the
// rest.
TInspection::TInspection(QMainWindow& window, TModelEngine& engine, std::function<void()> simulate)
    : QObject(&window), window_(window), engine_(engine), simulate_(std::move(simulate))
{
}

TInspection::~TInspection()
{
    if (loop_)
        loop_->exit();
}

void TInspection::Attach(QMenu& simulation, QTabWidget& pages, QPlainTextEdit& editor, QAction& simulate)
{
    pages_ = &pages;
    editor_ = &editor;
    simulateAction_ = &simulate;
    chains_ = new TChainsPage;
    series_ = new TSeriesPage;
    chains_->hide();
    series_->hide();
    // Being children of the tab widget gives the pages an owner but no tab: indexOf finds nothing
    // until ShowPage adds them.
    chains_->setParent(&pages);
    series_->setParent(&pages);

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
    // an ordinary run's series are shown once it has ended
    connect(&simulate, &QAction::triggered, this, [this] {
        // Slots run in the order they were connected, so this sees the finished run only if the
        // action's own handler was connected before Attach.
        if (engine_.Recording())
            series_->ShowSeries(engine_.Series());
    });
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // The marks hold cursors that move with the text, while breakpoints_ keeps plain line
        // numbers, so after an edit the marks are laid again at those numbers. At a stop they
        // stay, to keep the active line in sight.
        if (!WaitingAtStop())
            MarkLines(0);
    });
    SetStepping(false);
}

void TInspection::ShowPage(QWidget* page, const char* caption)
{
    if (pages_->indexOf(page) < 0)
        pages_->addTab(page, caption);
    pages_->setCurrentWidget(page);
}

void TInspection::ShowSeriesPage() { ShowPage(series_, "Kroz vreme"); }

// A run in steps calls this with true three ways: before the first stop and after an answer loop_
// is null, so the step commands are off; inside AtStop loop_ is set, so they are on. RunEnded
// passes false and gives the menus back.
void TInspection::SetStepping(bool stepping)
{
    // nothing may start another run or replace the model while one waits at a stop
    start_->setEnabled(!stepping);
    simulateAction_->setEnabled(!stepping);
    // The Simulation menu stays enabled because it holds the step commands; its Simulate item is
    // therefore switched off by itself above.
    for (QAction* menu : window_.menuBar()->actions())
        if (menu->menu() && menu->menu()->objectName() != "Simulacija1")
            menu->setEnabled(!stepping);
    for (QAction* a : {next_, clock_, continueTo_, continue_, stop_})
        a->setEnabled(stepping && WaitingAtStop());
    chains_->SetWaiting(stepping && WaitingAtStop());
}

void TInspection::StartStepping()
{
    // The window stays live while simulate_ below has not yet returned, so this command can arrive
    // again in the middle of a run.
    if (inspector_)
        return;   // a run in steps is going on
    inspector_ = std::make_unique<TInspector>();
    inspector_->Rules.EveryEntry = true;
    inspector_->OnStop = [this](TRunState& run, const TStop& stop) { return AtStop(run, stop); };
    engine_.StepNextRun(inspector_.get());
    engine_.BeforeRun = [this] {
        // the breakpoints' lines, as the model just assembled numbers its blocks
        inspector_->Rules.Breakpoints.clear();
        // Line numbers become block numbers only through the assembled model's table. A line that
        // holds no block is passed over here but stays in breakpoints_ for a later run.
        for (int line : breakpoints_) {
            const auto it = engine_.LineBlocks().find(line);
            if (it != engine_.LineBlocks().end())
                inspector_->Rules.Breakpoints.insert(it->second);
        }
    };
    ShowPage(chains_, "Lanci");
    SetStepping(true);
    // Returns only when the run is over: its stops are served by event loops nested inside this
    // call.
    simulate_();
    engine_.StepNextRun(nullptr);   // the model had errors: no run took it
    // The callback uses inspector_, which RunEnded resets, so it must be gone before another run
    // begins.
    engine_.BeforeRun = nullptr;
    RunEnded();
}

void TInspection::RunEnded()
{
    // The closing snapshot and Ended() both need the inspector, so the page is filled before the
    // reset.
    const bool ran = inspector_ && RunState().Model;
    if (ran)
        chains_->ShowEnd(inspector_->Snapshot(RunState()),
                         inspector_->Ended() ? "Simulacija je zaustavljena" : "Simulacija je zavrsena");
    inspector_.reset();
    SetStepping(false);
    MarkLines(0);
    if (engine_.Recording())
        series_->ShowSeries(engine_.Series());
}

bool TInspection::AtStop(TRunState& run, const TStop& stop)
{
    const TSnapshot snapshot = inspector_->Snapshot(run);
    chains_->ShowStop(snapshot, QString::fromLatin1(StopText(stop).c_str()));
    pages_->setCurrentWidget(chains_);
    // With no active block (0) the stop's target is marked instead: ActiveBlock 0 and To 7 mark
    // the line of block 7.
    MarkLines(snapshot.ActiveBlock ? snapshot.ActiveBlock : stop.To);
    QEventLoop loop;
    // Set before SetStepping, which asks WaitingAtStop whether to enable the step commands.
    loop_ = &loop;
    answer_ = false;   // a loop left otherwise (the program ends) stops the run
    SetStepping(true);
    emit Stopped();
    loop.exec();
    // The loop is a local of this call; clearing the pointer makes later commands return early
    // instead of reaching a dead object.
    loop_ = nullptr;
    SetStepping(true);
    return answer_;
}

void TInspection::Answer(bool goOn)
{
    if (!loop_)
        return;
    answer_ = goOn;
    // quit() only asks the loop to end. The calling handler finishes first, then exec() returns in
    // AtStop and answer_ goes back to the run.
    loop_->quit();
}

void TInspection::NextStep()
{
    if (!loop_)
        return;
    inspector_->Rules.EveryEntry = true;
    inspector_->Rules.ClockChange = false;
    Answer(true);
}

void TInspection::NextClockChange()
{
    if (!loop_)
        return;
    inspector_->Rules.EveryEntry = false;
    inspector_->Rules.ClockChange = true;
    Answer(true);
}

void TInspection::ContinueTo(std::optional<std::int32_t> time)
{
    if (!loop_)
        return;
    inspector_->Rules.EveryEntry = false;
    inspector_->Rules.ClockChange = false;
    // Assigned even when empty, so a plain Continue also drops a time given at an earlier stop.
    // The breakpoints and a followed transaction are left as they are.
    inspector_->Rules.AtClock = time;
    Answer(true);
}

void TInspection::Continue() { ContinueTo(std::nullopt); }

void TInspection::StopRun() { Answer(false); }

void TInspection::FollowChosenTransaction()
{
    if (!loop_)
        return;
    const std::int64_t chosen = chains_->ChosenTransaction();
    inspector_->Rules.Transaction = chosen;
    // Both step rules go off, or the next entry or clock change could stop the run before the
    // chosen transaction does.
    inspector_->Rules.EveryEntry = false;
    inspector_->Rules.ClockChange = false;
    Answer(true);
}

void TInspection::NastaviDoClick()
{
    if (!loop_)
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(&window_, "Nastavi do...",
                                               "Vreme (apsolutno) do kog simulacija ide dalje;\n"
                                               "prazno: do sledece tacke prekida:",
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    const QString trimmed = text.trimmed();
    bool number = false;
    const int time = trimmed.toInt(&number);
    // toInt fails on empty text too, so that is tested apart. " 250 " gives 250 and empty text
    // gives no time, while "abc", "-5" or a number too big for int leaves the run waiting at its
    // stop.
    if (!trimmed.isEmpty() && (!number || time < 0))
        return;
    ContinueTo(trimmed.isEmpty() ? std::nullopt : std::optional<std::int32_t>(time));
}

void TInspection::ToggleBreakpoint(int line)
{
    if (line < 1)
        return;
    if (breakpoints_.contains(line))
        breakpoints_.remove(line);
    else
        breakpoints_.insert(line);
    // BeforeRun has already filled the rules of a run in progress, so the change is made in them
    // as well; the run shares this thread and needs no lock.
    if (inspector_) {
        const auto it = engine_.LineBlocks().find(line);
        if (it != engine_.LineBlocks().end()) {
            if (breakpoints_.contains(line))
                inspector_->Rules.Breakpoints.insert(it->second);
            else
                inspector_->Rules.Breakpoints.erase(it->second);
        }
    }
    // At a stop the active block is marked again, which also brings the cursor back to its line.
    MarkLines(loop_ ? activeBlock_ : 0);
}

void TInspection::MarkLines(std::int32_t activeBlock)
{
    // Kept so that ToggleBreakpoint can redraw the same active line; 0 means none.
    activeBlock_ = activeBlock;
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument* document = editor_->document();
    const auto mark = [&](int line, const QColor& colour) {
        // Lines count from 1, text blocks from 0. A breakpoint past the end of a shortened text
        // gives an invalid block and gets no mark.
        const QTextBlock block = document->findBlockByNumber(line - 1);
        if (!block.isValid())
            return;
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(block);
        s.format.setBackground(colour);
        s.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << s;
    };
    for (int line : breakpoints_)
        mark(line, QColor(255, 200, 200));
    // Comes after the breakpoints so that the active colour lies over theirs on a shared line. The
    // table runs from line to block, so finding a block's line means walking through it.
    if (activeBlock > 0)
        for (const auto& [line, block] : engine_.LineBlocks())
            if (block == activeBlock) {
                mark(line, QColor(255, 240, 130));
                editor_->setTextCursor(QTextCursor(document->findBlockByNumber(line - 1)));
                editor_->ensureCursorVisible();
            }
    // Replaces the editor's whole list of marks, which is why both kinds are gathered first.
    editor_->setExtraSelections(marks);
}

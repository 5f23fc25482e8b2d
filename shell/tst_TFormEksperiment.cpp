// The experiment in the main window: the dialog runs replications of the edited model, the summary
// becomes the table "Eksperiment", and its chart shows means with their intervals.
#include "fEksperiment.h"
#include "tst_BuiltInForm.h"
#include "tst_MessageAnswerer.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtTest>

#include <functional>

namespace {

// Arrivals come every 12 to 24 units and service takes 12 to 20, so the replications differ. LINE
// and CLERK are the two entities whose average times the chart test expects. Two tests replace the
// text "START 100" to get a long run, so that spelling must stay.
const char* const kShop =
    "* One-server shop\n"
    "TIMES    TABLE M1,10,5,8\n"
    "         SIMULATE\n"
    "         GENERATE 18,6\n"
    "         QUEUE LINE\n"
    "         SEIZE CLERK\n"
    "         DEPART LINE\n"
    "         ADVANCE 16,4\n"
    "         RELEASE CLERK\n"
    "         TABULATE TIMES\n"
    "         TERMINATE 1\n"
    "         START 100\n"
    "         END\n";

/// Answers the experiment dialog once it is open: `act` gets it, and is called again every 20 ms
/// until it returns true.
class TDialogDriver {
public:
    // Make the driver before triggering the menu item, which blocks while the dialog is open. What
    // `act` captures by reference must be declared before the driver, so that it outlives the
    // timer.
    explicit TDialogDriver(std::function<bool(TFormEksperiment&)> act) : act_(std::move(act))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<TFormEksperiment*>(QApplication::activeModalWidget());
            // The order matters: `act` is called only with a visible dialog, and only its true
            // result stops the timer.
            if (dialog && dialog->isVisible() && act_(*dialog))
                timer_.stop();
        });
        timer_.start();
    }

private:
    std::function<bool(TFormEksperiment&)> act_;
    QTimer timer_;
};

// Gives null when there is no child of that name and type.
template <typename T>
T* In(QWidget& w, const char* name)
{
    return w.findChild<T*>(name);
}

}  // namespace

// Each test starts with kShop in the editor and opens the experiment from the menu. A
// TDialogDriver works the modal dialog from its timer meanwhile, and the test then looks at the
// main window's table list, grid and chart after the dialog has closed. A run that shows message
// boxes needs a TMessageAnswerer instead, started before the action and stopped after it.
class tst_TFormEksperiment : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theDialogRunsTheEditedModelAndTheWindowShowsTheSummary();
    void theChartShowsTheMeansOfOneStatisticWithTheirIntervals();
    void stopEndsTheExperimentAndTheSummarySaysSo();
    void closingTheDialogWhileItRunsStopsTheWorkers();
    void aModelWithErrorsRunsNoExperiment();
    void aSimulationTakesTheExperimentsTableAway();

private:
    /// Opens the dialog from the menu, runs `count` replications on `jobs` workers, closes it
    /// when they are done.
    void RunExperiment(int count, int jobs);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TAForm> form_;
    QString oldCurrent_;
};

void tst_TFormEksperiment::init()
{
    QVERIFY(OpenBuiltInForm(dir_, form_, oldCurrent_));
    In<QPlainTextEdit>(*form_, "kod")->setPlainText(kShop);
}

void tst_TFormEksperiment::cleanup()
{
    CloseBuiltInForm(dir_, form_, oldCurrent_);
}

// The first tick fills in the fields and starts the workers; later ticks only look until the
// results are in and then close the dialog. Returns with the dialog closed and the summary in the
// main window.
void tst_TFormEksperiment::RunExperiment(int count, int jobs)
{
    bool started = false;
    TDialogDriver driver([&](TFormEksperiment& d) {
        if (!started) {
            In<QSpinBox>(d, "BrojReplikacija")->setValue(count);
            In<QSpinBox>(d, "BrojRadnika")->setValue(jobs);
            In<QPushButton>(d, "Pokreni")->click();
            started = true;
            return false;
        }
        // Both are asked: the workers must have ended and the summary must have been made, or the
        // dialog would be closed too early.
        if (d.Running() || !d.Summary())
            return false;
        In<QPushButton>(d, "Zatvori")->click();
        return true;
    });
    In<QAction>(*form_, "Eksperiment1")->trigger();
    // Fails if the dialog never opened, for instance because the model had errors.
    QVERIFY(started);
}

// Runs the same 8 replications once through the dialog and once by direct calls, and wants the
// same table cell by cell. This holds only if the results do not depend on how the replications
// are shared among 3 workers.
void tst_TFormEksperiment::theDialogRunsTheEditedModelAndTheWindowShowsTheSummary()
{
    RunExperiment(8, 3);
    auto* tables = In<QComboBox>(*form_, "TabelaCB");
    QCOMPARE(tables->currentText(), QString("Eksperiment"));
    QCOMPARE(tables->count(), 1);   // no run has made tables of its own

    // the grid holds the summary of the same replications worked out here
    const std::string source = QString(kShop).replace("\n", "\r\n").toStdString();
    std::unique_ptr<TMSLst> listing;
    // A false result means no errors here. It has to come before AssembledModel(), which takes no
    // argument and gives the model just assembled.
    QVERIFY(!AssembleSource(source, MessageFileSource(dir_->filePath("GPSSASM.ERR").toStdString()), listing));
    const TResultTable expected =
        SummaryTable(Summarize("x", RunReplications(AssembledModel(), {}, 1, 8, 1)), 800);
    auto* grid = In<QTableWidget>(*form_, "sgTabela");
    QVERIFY(grid->isVisible());
    QCOMPARE(grid->rowCount(), expected.Rows);
    QCOMPARE(grid->columnCount(), 7);
    // Cells are compared as text, so rounding and number format have to agree too. Row 0 holds the
    // headers, which is why the first statistic is looked for in row 1.
    for (int r = 0; r < expected.Rows; ++r)
        for (int c = 0; c < expected.Cols; ++c)
            QCOMPARE(grid->item(r, c)->text().toStdString(), expected.Cells[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    QCOMPARE(grid->item(0, 3)->text(), QString("Srednja vrednost"));
    QCOMPARE(grid->item(1, 0)->text(), QString("Sat"));
    QCOMPARE(grid->item(1, 2)->text(), QString("8"));
    QCOMPARE(In<QLabel>(*form_, "StatusLinija")->text(), QString("Eksperiment: zavrseno 8 od 8 replikacija"));
}

// Takes the intervals from the grid and looks for them again as drawn lines, so the table and the
// chart are checked against each other.
void tst_TFormEksperiment::theChartShowsTheMeansOfOneStatisticWithTheirIntervals()
{
    RunExperiment(6, 2);
    auto* kinds = In<QComboBox>(*form_, "VrstaCB");
    const int time = kinds->findText("Prosecno zadrzavanje");
    // Above 0 rather than not -1, because item 0 is the relative clock, as the next check shows.
    QVERIFY(time > 0);
    QCOMPARE(kinds->itemText(0), QString("Relativni sat"));
    kinds->setCurrentIndex(time);
    // Called directly, so the chart is redrawn here whichever signal of the list the form listens
    // to.
    form_->VrstaCBChange();
    auto* view = In<QChartView>(*form_, "chart");
    // value(0) gives null when the chart has no series, and the cast then gives null too.
    auto* bars = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().size(), 1);
    QBarSet* set = bars->barSets().first();
    QCOMPARE(set->count(), 2);   // the line's and the clerk's average time

    auto* grid = In<QTableWidget>(*form_, "sgTabela");
    std::vector<std::pair<double, double>> intervals;
    // Row 0 is the header. The size of `intervals` before the new pair is added is the number of
    // the bar that belongs to the row, so bars and rows must come in the same order.
    for (int r = 1; r < grid->rowCount(); ++r)
        if (grid->item(r, 1)->text() == "Prosecno zadrzavanje") {
            // the bar is the mean itself, the grid shows it to 3 decimals
            QVERIFY(std::abs(set->at(static_cast<int>(intervals.size())) - grid->item(r, 3)->text().toDouble()) <= 5e-4);
            intervals.emplace_back(grid->item(r, 5)->text().toDouble(), grid->item(r, 6)->text().toDouble());
        }
    QCOMPARE(intervals.size(), size_t{2});

    // each interval is drawn as a line with a cap at both ends, from its low to its high end
    QTRY_VERIFY(view->chart()->plotArea().height() > 0);
    QList<QGraphicsLineItem*> lines;
    // Only direct children of the chart are visited; the cast picks out the lines from its other
    // items.
    for (QGraphicsItem* item : view->chart()->childItems())
        if (auto* line = dynamic_cast<QGraphicsLineItem*>(item))
            lines << line;
    // Two intervals of three lines each: the upright one and its two caps.
    QCOMPARE(lines.size(), 6);
    for (int i = 0; i < 2; ++i) {
        // The upright line comes first in each group of three, so the two are at 0 and 3.
        const QLineF whisker = lines[3 * i]->line();
        // The x value of a bar is its index from 0, and the result is in chart coordinates, like
        // the lines themselves.
        const QPointF low = view->chart()->mapToPosition(QPointF(i, intervals[static_cast<size_t>(i)].first), bars);
        const QPointF high = view->chart()->mapToPosition(QPointF(i, intervals[static_cast<size_t>(i)].second), bars);
        QVERIFY(std::abs(whisker.p1().y() - low.y()) < 2);   // the grid rounds the ends to 3 decimals
        QVERIFY(std::abs(whisker.p2().y() - high.y()) < 2);
        // y grows downwards on the screen, so the low end has the larger y.
        QVERIFY(whisker.p1().y() > whisker.p2().y());
    }
    // another kind without intervals of the same number takes the old lines away
    kinds->setCurrentIndex(0);
    form_->VrstaCBChange();
    int after = 0;
    for (QGraphicsItem* item : view->chart()->childItems())
        after += dynamic_cast<QGraphicsLineItem*>(item) != nullptr;
    QCOMPARE(after, 3);   // one bar, the relative clock
}

// The model is made 1000 times longer and 100000 replications are asked for, so the stop surely
// comes before the end.
void tst_TFormEksperiment::stopEndsTheExperimentAndTheSummarySaysSo()
{
    In<QPlainTextEdit>(*form_, "kod")->setPlainText(QString(kShop).replace("START 100", "START 100000"));
    bool stopped = false, stopWhileRunning = false, startAgain = false;
    QString status;
    int progress = -1;
    TExperimentSummary summary;
    TDialogDriver driver([&](TFormEksperiment& d) {
        if (!stopped) {
            In<QSpinBox>(d, "BrojReplikacija")->setValue(100000);
            In<QSpinBox>(d, "BrojRadnika")->setValue(2);
            In<QPushButton>(d, "Pokreni")->click();
            // Read between the two clicks, while the experiment is on: only then is stopping
            // allowed and starting not.
            stopWhileRunning = In<QPushButton>(d, "Zaustavi")->isEnabled() && !In<QPushButton>(d, "Pokreni")->isEnabled();
            In<QPushButton>(d, "Zaustavi")->click();
            stopped = true;
            return false;
        }
        // Stopping is not immediate, so later ticks wait for the workers to end and for the
        // summary of what was done.
        if (d.Running() || !d.Summary())
            return false;
        status = In<QLabel>(d, "Stanje")->text();
        progress = In<QProgressBar>(d, "Napredak")->value();
        startAgain = In<QPushButton>(d, "Pokreni")->isEnabled();
        // Copied, since the dialog is closed on the next line and the checks come after that.
        summary = *d.Summary();
        In<QPushButton>(d, "Zatvori")->click();
        return true;
    });
    In<QAction>(*form_, "Eksperiment1")->trigger();
    QVERIFY(stopped);
    QVERIFY(stopWhileRunning);
    QVERIFY(startAgain);
    QVERIFY(!summary.NotFinished.empty());
    QVERIFY(summary.Completed < 100000);
    // The summary keeps the number asked for beside the smaller number completed.
    QCOMPARE(summary.Replications, 100000);
    QVERIFY2(status.contains("zaustavljene"), qPrintable(status));
    QVERIFY(progress < 100000);
    QCOMPARE(In<QComboBox>(*form_, "TabelaCB")->currentText(), QString("Eksperiment"));
}

// Everything happens in one tick: start, close, and look whether the workers still run. Running()
// must be false as soon as reject() returns, so closing has to wait for them.
void tst_TFormEksperiment::closingTheDialogWhileItRunsStopsTheWorkers()
{
    In<QPlainTextEdit>(*form_, "kod")->setPlainText(QString(kShop).replace("START 100", "START 100000"));
    bool ran = false, closed = false;
    TDialogDriver driver([&](TFormEksperiment& d) {
        In<QSpinBox>(d, "BrojReplikacija")->setValue(100000);
        In<QPushButton>(d, "Pokreni")->click();
        ran = d.Running();
        d.reject();
        closed = !d.Running();
        return true;
    });
    In<QAction>(*form_, "Eksperiment1")->trigger();
    QVERIFY(ran);
    QVERIFY(closed);
}

// SEIZE has no operand, so the model does not assemble. The user gets the message in place of the
// dialog, and no table is added.
void tst_TFormEksperiment::aModelWithErrorsRunsNoExperiment()
{
    In<QPlainTextEdit>(*form_, "kod")->setPlainText(" SEIZE\n END\n");
    TMessageAnswerer answerer;
    answerer.Start();
    In<QAction>(*form_, "Eksperiment1")->trigger();
    answerer.Stop();
    QCOMPARE(answerer.Messages, QStringList{"U modelu ima gresaka!!!"});
    QCOMPARE(In<QComboBox>(*form_, "TabelaCB")->count(), 0);
}

// A simulation replaces the list of tables with its own, so an old summary does not stay beside
// new results. An experiment after it keeps the run's tables and puts its own last and selected.
void tst_TFormEksperiment::aSimulationTakesTheExperimentsTableAway()
{
    RunExperiment(3, 1);
    // Index 0, as the experiment's table is the only one before a simulation.
    QCOMPARE(In<QComboBox>(*form_, "TabelaCB")->findText("Eksperiment"), 0);
    TMessageAnswerer answerer;
    answerer.Start();
    In<QAction>(*form_, "Simuliraj1")->trigger();
    answerer.Stop();
    auto* tables = In<QComboBox>(*form_, "TabelaCB");
    QCOMPARE(tables->findText("Eksperiment"), -1);
    QVERIFY(tables->count() > 0);   // the run's own
    // and the next experiment lists its table after the run's
    RunExperiment(2, 1);
    QCOMPARE(tables->findText("Eksperiment"), tables->count() - 1);
    QCOMPARE(tables->currentIndex(), tables->count() - 1);
}

QTEST_MAIN(tst_TFormEksperiment)
#include "tst_TFormEksperiment.moc"

// Seeing inside a run in the main window, over the program's own assembler and simulator: a run in
// steps of the one-server shop, its chains and why a customer waits, a breakpoint on a line, Stop,
// and the line over time with its CSV.
#include "Main.h"
#include "MainChainsPage.h"
#include "MainEditor.h"
#include "MainProbe.h"
#include "MainSeriesPage.h"
#include "tst_BuiltInForm.h"
#include "tst_MessageAnswerer.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtTest>

#include <functional>

// Runs models in the real window and reads its widgets at the points where a run pauses or ends.
// init opens a fresh window in a temporary directory for each test, and cleanup takes both down.
// The stepping tests load the shop example and pass Step a function that is called at each stop
// and must answer it, since the run stays waiting until then. The two plot tests switch recording
// on before an ordinary run, because the series they draw and save come from what that run
// recorded.
class tst_Probe : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aSteppedShopShowsItsChainsAndWhyACustomerWaits();
    void aBreakpointStopsTheRunAndZaustaviEndsIt();
    void theWindowsStopEndsARunThatWaitsAtAStop();
    void theLineOverTimeIsPlottedAndSavedAsCsv();
    void resetAndClearAreMarkedOnThePlot();

private:
    template <typename T>
    T* Child(const char* name)
    {
        // A misspelt or renamed control ends the whole test program here with its name, so callers
        // use the pointer without a check for null.
        T* child = form_->findChild<T*>(name);
        if (!child)
            qFatal("no child %s", name);
        return child;
    }
    void LoadShop();
    /// Runs in steps; `atStop` is called at each stop, with the number of the stop, and answers it
    /// through the inspection's commands.
    int Step(const std::function<void(int)>& atStop);
    QString Report() { return Child<QTextEdit>("Rezultati")->toPlainText(); }

    // Members are destroyed in reverse order, so the window goes before the temporary directory it
    // works in.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TAForm> form_;
    QString oldCurrent_;
    TMessageAnswerer answerer_;
};

void tst_Probe::init()
{
    // If this fails, the test function is skipped. The answerer starts afterwards, so its list
    // holds only what the test itself causes.
    QVERIFY(OpenBuiltInForm(dir_, form_, oldCurrent_, QSize(1100, 800)));
    answerer_.Start();
}

void tst_Probe::cleanup()
{
    // The timer is stopped first, so no tick looks for a box while the window is being taken down.
    answerer_.Stop();
    CloseBuiltInForm(dir_, form_, oldCurrent_);
}

void tst_Probe::LoadShop()
{
    QFile model(qEnvironmentVariable("ZORVIK_SOURCE_DIR") + "/examples/shop.gps");
    QVERIFY(model.open(QIODevice::ReadOnly));
    Child<QPlainTextEdit>("kod")->setPlainText(QString::fromLatin1(model.readAll()));
}

// Returns how many stops the run made. StartStepping comes back only when the run is over, so the
// count is complete by then; a function that leaves a stop unanswered would keep the test waiting
// here.
int tst_Probe::Step(const std::function<void(int)>& atStop)
{
    TInspection& inspection = form_->Inspection();
    int stops = 0;
    const QMetaObject::Connection c = connect(&inspection, &TInspection::Stopped, this, [&] {
        // answered from the stop's own event loop
        QTimer::singleShot(0, this, [&] {
            // Counted before the call, so the first stop is number 1.
            atStop(++stops);
            if (QTest::currentTestFailed())
                inspection.StopRun();   // a failed check leaves no run waiting
        });
    });
    inspection.StartStepping();
    // The connected function refers to stops and atStop, which end with this call; a later stop
    // must not reach it.
    disconnect(c);
    return stops;
}

void tst_Probe::aSteppedShopShowsItsChainsAndWhyACustomerWaits()
{
    LoadShop();
    Child<QAction>("Simuliraj1")->trigger();
    // The report of a run without stops is the standard that the stepped run has to match at the
    // end.
    const QString ordinary = Report();
    QVERIFY(ordinary.startsWith("ZORVIK/DRALO"));
    // Drops the end message of the ordinary run, so the list checked below belongs to the stepped
    // run alone.
    answerer_.Messages.clear();

    TInspection& inspection = form_->Inspection();
    QString why;
    int waitingAt = 0;
    QList<QTextEdit::ExtraSelection> marks;
    const int stops = Step([&](int n) {
        QVERIFY(inspection.WaitingAtStop());
        QCOMPARE(Child<QTabWidget>("PageControl")->currentWidget()->objectName(), QString("TabLanci"));
        QVERIFY(!Child<QAction>("Simuliraj1")->isEnabled());
        if (n == 1) {
            // the first customer has entered the QUEUE, line 6 of the model
            QVERIFY2(Child<QLabel>("StanjeLanaca")->text().contains("transakcija 1 je usla u blok 2"),
                     qPrintable(Child<QLabel>("StanjeLanaca")->text()));
            // Copied while the run stands at its first stop; the mark is compared after the run,
            // when the editor may show something else.
            marks = Child<QPlainTextEdit>("kod")->extraSelections();
            inspection.NextClockChange();
            return;
        }
        auto* current = Child<QTableWidget>("TekuciLanac");
        // Column 7 is searched for a transaction held before a SEIZE block. The loop ends at the
        // first such row, because waitingAt is then no longer 0.
        for (int row = 0; row < current->rowCount() && !waitingAt; ++row)
            if (current->item(row, 7)->text().startsWith("SEIZE")) {
                current->selectRow(row);
                why = Child<QLabel>("ZastoCeka")->text();
                waitingAt = n;
            }
        // Once the waiting customer is found the run goes on without further stops, which is why
        // the total must equal waitingAt.
        if (waitingAt)
            inspection.Continue();
        else
            inspection.NextClockChange();
    });
    // The value 0 would mean that no customer was ever seen waiting, and stop 1 returns before the
    // search, so a real find is at 2 or later.
    QVERIFY(waitingAt > 1);
    QCOMPARE(stops, waitingAt);
    QVERIFY2(why.contains(" ceka: SEIZE CLERK: uredjaj CLERK drzi transakcija "), qPrintable(why));
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks[0].cursor.blockNumber() + 1, 6);
    // continued to its end, the run gives the ordinary report
    QCOMPARE(Report(), ordinary);
    QCOMPARE(answerer_.Messages, QStringList{"Simulacija je uspesno zavrsena"});
    QVERIFY(!inspection.WaitingAtStop());
    QVERIFY(Child<QAction>("Simuliraj1")->isEnabled());
    QVERIFY(Child<QLabel>("StanjeLanaca")->text().startsWith("Simulacija je zavrsena"));
}

void tst_Probe::aBreakpointStopsTheRunAndZaustaviEndsIt()
{
    LoadShop();
    TInspection& inspection = form_->Inspection();
    inspection.ToggleBreakpoint(4);    // a definition: no block, never a stop
    // a click on the number of line 10, RELEASE CLERK (block 6), in the editor's margin
    auto* editor = Child<TModelEditor>("kod");
    const QTextBlock release = editor->document()->findBlockByNumber(9);
    const int y = editor->cursorRect(QTextCursor(release)).center().y();
    QTest::mouseClick(editor->LineNumberArea(), Qt::LeftButton, {}, QPoint(5, y));
    QCOMPARE(inspection.BreakpointLines(), (QSet<int>{10, 4}));
    QVERIFY(editor->LineMarked(10));
    QStringList seen;
    Step([&](int n) {
        // Keeps the text before the first full stop, which names the transaction and the block.
        seen << Child<QLabel>("StanjeLanaca")->text().section('.', 0, 0);
        if (n == 1)
            inspection.Continue();   // on to the breakpoint
        else
            inspection.StopRun();
    });
    QCOMPARE(seen, (QStringList{"transakcija 1 je usla u blok 2", "Tacka prekida: transakcija 1 je usla u blok 6"}));
    QCOMPARE(answerer_.Messages, QStringList{"Simulacija je prekinuta"});
    QVERIFY(Child<QLabel>("StanjeLanaca")->text().startsWith("Simulacija je zaustavljena"));
    QVERIFY(Child<QAction>("Simuliraj1")->isEnabled());
}

void tst_Probe::theWindowsStopEndsARunThatWaitsAtAStop()
{
    LoadShop();
    // Had the action not ended the run, a second stop would follow and the count would exceed 1.
    const int stops = Step([&](int) {
        QVERIFY(Child<QAction>("Prekini1")->isEnabled());
        Child<QAction>("Prekini1")->trigger();
    });
    QCOMPARE(stops, 1);
    QCOMPARE(answerer_.Messages, QStringList{"Simulacija je prekinuta"});
    QVERIFY(!form_->Inspection().WaitingAtStop());
    QVERIFY(Child<QAction>("Simuliraj1")->isEnabled());
}

void tst_Probe::theLineOverTimeIsPlottedAndSavedAsCsv()
{
    LoadShop();
    TInspection& inspection = form_->Inspection();
    Child<QAction>("KrozVreme1")->trigger();
    QCOMPARE(Child<QTabWidget>("PageControl")->currentWidget()->objectName(), QString("TabKrozVreme"));
    QVERIFY(!Child<QCheckBox>("SnimajTok")->isChecked());
    // Recording is off at the start and has to be on before the run, or the list of series would
    // have nothing to offer.
    Child<QCheckBox>("SnimajTok")->setChecked(true);
    Child<QAction>("Simuliraj1")->trigger();

    auto* list = Child<QListWidget>("IzborSerija");
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    QCOMPARE(names, (QStringList{"Red LINE (Q1)", "Uredjaj (zauzet) CLERK (F1)"}));
    list->item(0)->setCheckState(Qt::Checked);
    auto* chart = Child<QChartView>("GrafikQ1");
    const auto lines = chart->chart()->series();
    QCOMPARE(lines.size(), 1);
    const auto points = static_cast<QLineSeries*>(lines[0])->points();
    QVERIFY(points.size() > 20);
    // a step plot: every change is a vertical step
    for (int i = 1; i + 1 < points.size(); i += 2)
        QCOMPARE(points[i].x(), points[i + 1].x());

    const QString path = dir_->filePath("line.csv");
    // An empty result means that the file was written; otherwise it would carry a text to show.
    QCOMPARE(inspection.SeriesPage()->SaveCsv(path), QString());
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    QVERIFY(bytes.startsWith("entity,number,name,segment,clock,value\r\nQ,1,LINE,1,0,0\r\n"));
    // The file must hold the engine's own text byte for byte, with no conversion of line ends on
    // the way.
    QCOMPARE(bytes, QByteArray::fromStdString(inspection.Engine().Series()->Csv()));
}

void tst_Probe::resetAndClearAreMarkedOnThePlot()
{
    // Three STARTs make three stretches of the run, with RESET between the first two and CLEAR
    // between the last two, so exactly two marks are expected.
    Child<QPlainTextEdit>("kod")->setPlainText(" SIMULATE\n GENERATE 10\n QUEUE 1\n ADVANCE 15\n DEPART 1\n"
                                               " TERMINATE 1\n START 5\n RESET\n START 5\n CLEAR\n START 5\n END");
    Child<QCheckBox>("SnimajTok")->setChecked(true);
    Child<QAction>("Simuliraj1")->trigger();
    Child<QListWidget>("IzborSerija")->item(0)->setCheckState(Qt::Checked);
    QStringList named;
    // The plotted line itself has no name, so collecting the named series leaves just the marks,
    // in the order they occur.
    for (QAbstractSeries* series : Child<QChartView>("GrafikQ1")->chart()->series())
        if (!series->name().isEmpty())
            named << series->name();
    QCOMPARE(named, (QStringList{"RESET", "CLEAR"}));
    QVERIFY(Child<QChartView>("GrafikQ1")->chart()->legend()->isVisible());
}

QTEST_MAIN(tst_Probe)
#include "tst_Probe.moc"

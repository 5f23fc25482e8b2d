// Tests of the diagram and theory pages: menu items, clicks that find lines, warnings, zoom, saving.
#include "MainModelGraph.h"
#include "tst_BuiltInForm.h"
#include "tst_MessageAnswerer.h"

#include "UAsm.h"
#include "USimulator.h"

#include <QFile>
#include <QGraphicsView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <clocale>

namespace {

// Host for RunSimulation that drops messages and beeps, so the run started in init goes through
// without a dialog that a test would have to answer.
class TQuietHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string&) override {}
    void Beep() override {}
    int HostWidth() const override { return 800; }
};

// Returns true when the source assembled; AssembleSource itself reports errors with true, hence
// the negation. The result is not handed back: callers read it through AssembledModel(), so each
// call replaces the model that the next reader sees.
bool Assemble(const std::string& source)
{
    // AssembleSource needs somewhere to put its listing; it is dropped on return, as these tests
    // check only the model.
    std::unique_ptr<TMSLst> listing;
    return !AssembleSource(source, {}, listing);
}

// A one-server shop: the line grows at SEIZE; and a RELEASE of a facility nothing seizes
const char* const kShop =
    "EXP FUNCTION RN1,C24\n"
    "0,0/.1,.104/.2,.222/.3,.355/.4,.509/.5,.69/.6,.915/.7,1.2/.75,1.38\n"
    ".8,1.6/.84,1.83/.88,2.12/.9,2.3/.92,2.52/.94,2.81/.95,2.99/.96,3.2\n"
    ".97,3.5/.98,3.9/.99,4.6/.995,5.3/.998,6.2/.999,7/.9998,8\n"
    " SIMULATE\n"
    " GENERATE 100,FN$EXP\n"     // 1, line 6
    " QUEUE LIN\n"
    " SEIZE FAC\n"               // 3, line 8
    " DEPART LIN\n"
    " ADVANCE 90,FN$EXP\n"
    " RELEASE FAC\n"
    " TERMINATE 1\n"
    " GENERATE 90000\n"          // after the run has ended
    " RELEASE 9\n"               // 9, line 14
    " TERMINATE\n"
    " START 200\n"
    " END\n";

}  // namespace

// Except for the main window test, which opens a whole form, the tests drive one TModelGraphPages
// built by init around bare widgets, already showing an assembled and simulated kShop. Clicks and
// activated warnings report through a callback into lines_, which stands in for moving an editor's
// cursor.
class tst_TModelGraphPages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuItemsShowTheWindowWithItsTwoPages();
    void aClickOnABlockPutsTheEditorOnItsLine();
    void warningsStandBelowTheListingAndLeadToTheirLines();
    void theTheoryPageSetsTheRunBesideTheTheory();
    void zoomStaysWithinItsBoundsAndAWholeViewFits();
    void savesAsSvgAndAsPngAndSaysWhenItCannot();
    void aModelWithErrorsEmptiesThePages();
    void theMainWindowDrawsTheModelAfterEverySimulate();

private:
    // Parent of menu_ and listingPage_, so deleting it in cleanup deletes them too.
    QWidget* owner_ = nullptr;
    QMenu* menu_ = nullptr;
    QWidget* listingPage_ = nullptr;
    TModelGraphPages* pages_ = nullptr;
    // Source lines passed to the callback, in order of arrival; emptied by init before each test.
    std::vector<int> lines_;
};

void tst_TModelGraphPages::init()
{
    owner_ = new QWidget;
    owner_->resize(600, 400);
    menu_ = new QMenu(owner_);
    listingPage_ = new QWidget(owner_);
    auto* layout = new QVBoxLayout(listingPage_);
    layout->addWidget(new QPlainTextEdit);
    lines_.clear();
    pages_ = new TModelGraphPages(owner_, menu_, layout, [this](int line) { lines_.push_back(line); });
    QVERIFY(Assemble(kShop));
    TQuietHost host;
    // The run must precede ShowModel, which takes its results from RunState(). It ends after 200
    // departures, at arrivals about 100 apart roughly clock 20000, so the GENERATE 90000 branch
    // never starts and RELEASE 9 is never executed.
    RunSimulation(host, AssembledModel(), "GPSS.ERR");
    pages_->ShowModel(AssembledModel(), &RunState());
}

void tst_TModelGraphPages::cleanup()
{
    // The other pointers dangle from here until the next init assigns them again.
    delete owner_;
    owner_ = nullptr;
}

void tst_TModelGraphPages::menuItemsShowTheWindowWithItsTwoPages()
{
    const QList<QAction*> items = menu_->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QString("Dijagram modela"));
    QCOMPARE(items[1]->text(), QString("Teorija masovnog opsluzivanja"));
    QWidget* window = pages_->Window();
    QVERIFY(!window->isVisible());
    // The order of the menu items matches that of the tabs: the second item opens the window at
    // index 1, and the first, triggered later, only switches the page of the open window.
    items[1]->trigger();
    QVERIFY(window->isVisible());
    auto* tabs = window->findChild<QTabWidget*>("StraneDijagrama");
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QString("Dijagram modela"));
    QCOMPARE(tabs->tabText(1), QString("Teorija"));
    QCOMPARE(tabs->currentIndex(), 1);
    items[0]->trigger();
    QCOMPARE(tabs->currentIndex(), 0);
}

void tst_TModelGraphPages::aClickOnABlockPutsTheEditorOnItsLine()
{
    pages_->ShowWindow(0);
    TDiagramView* view = pages_->View();
    // The viewport scan below depends on the final size and layout, so the window must really be
    // on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(pages_->Window()));
    // find the SEIZE's symbol on the screen: the drawing's points map to the view through its scene
    const std::string svg = pages_->Svg();
    QVERIFY(svg.find("id=\"b3\" data-line=\"8\" data-kind=\"SEIZE\"") != std::string::npos);
    QPoint seize;
    // Tries every third pixel, row by row. A hit is stored as at least (6,6), so isNull() stays a
    // reliable sign of nothing found and also ends the outer loop.
    for (int y = 0; y < view->viewport()->height() && seize.isNull(); y += 3)
        for (int x = 0; x < view->viewport()->width(); x += 3)
            if (view->BlockAtViewPoint(QPoint(x, y)) == 3) {
                // The first hit lies on the symbol's upper edge; six pixels further in keeps the
                // click clear of the outline.
                seize = QPoint(x + 6, y + 6);
                break;
            }
    QVERIFY2(!seize.isNull(), "the SEIZE is in view");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, seize);
    // The callback gets the source line, 8, and not the block number, 3.
    QCOMPARE(lines_, std::vector<int>{8});
    // a drag pans and finds nothing
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, seize);
    QTest::mouseMove(view->viewport(), seize + QPoint(40, 40));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, seize + QPoint(40, 40));
    QCOMPARE(lines_.size(), size_t(1));
    // outside every block nothing happens
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(lines_.size(), size_t(1));
}

void tst_TModelGraphPages::warningsStandBelowTheListingAndLeadToTheirLines()
{
    auto* list = listingPage_->findChild<QListWidget*>("Upozorenja");
    QVERIFY(list);
    // isHidden() and not isVisible(): owner_ is never shown, so isVisible() would be false
    // whatever the list's own state.
    QVERIFY(!list->isHidden());
    QCOMPARE(list->count(), 1);
    QVERIFY2(list->item(0)->text().startsWith("Upozorenje: Blok 9 (RELEASE 9, red 14)"), qPrintable(list->item(0)->text()));
    // Emitting the signal directly avoids depending on which click or key activates an item on the
    // platform.
    emit list->itemActivated(list->item(0));
    QCOMPARE(lines_, std::vector<int>{14});
    // the warned block is marked in the drawing: its outline in the warning colour
    const std::string svg = pages_->Svg();
    const size_t block = svg.find("id=\"b9\"");
    QVERIFY(block != std::string::npos);
    // The first closing tag after the block's id bounds its group. If the colour is missing, find
    // gives npos, the largest size_t, and the comparison fails as it should.
    QVERIFY(svg.find("stroke=\"#e07000\"", block) < svg.find("</g>", block));
}

void tst_TModelGraphPages::theTheoryPageSetsTheRunBesideTheTheory()
{
    auto* theory = pages_->Window()->findChild<QPlainTextEdit*>("Teorija");
    QVERIFY(theory);
    const QString text = theory->toPlainText();
    // kShop fits the M/M/1 pattern with exponential arrivals of mean 100 and service of mean 90, a
    // load of 0.9; the heading names the facility and queue found in the model.
    QVERIFY2(text.startsWith("M/M/1: F FAC, Q LIN"), qPrintable(text));
    QVERIFY(text.contains("teorija"));
    QVERIFY(text.contains("simulacija"));
    QVERIFY(text.contains("srednja duzina reda"));
    QVERIFY(text.contains("Paznja: kratka simulacija"));
}

void tst_TModelGraphPages::zoomStaysWithinItsBoundsAndAWholeViewFits()
{
    TDiagramView* view = pages_->View();
    const double start = view->Zoom();
    view->ZoomBy(1.25);
    QVERIFY(view->Zoom() > start);
    for (int i = 0; i < 40; ++i)
        view->ZoomBy(1.25);
    // Forty steps of 1.25 would multiply the zoom by about 7500, so only a limit can keep it at 8
    // or below; the eighty steps of 0.8 push against the lower bound in the same way.
    QVERIFY(view->Zoom() <= 8);
    for (int i = 0; i < 80; ++i)
        view->ZoomBy(0.8);
    QVERIFY(view->Zoom() >= 0.1);
    view->FitWhole();
    QVERIFY(view->Zoom() <= 1);
}

void tst_TModelGraphPages::savesAsSvgAndAsPngAndSaysWhenItCannot()
{
    QTemporaryDir dir;
    const QString svgName = dir.filePath("model.svg"), pngName = dir.filePath("model.png");
    QVERIFY(pages_->SaveDiagram(svgName));
    QFile svg(svgName);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QCOMPARE(svg.readAll().toStdString(), pages_->Svg());
    QVERIFY(pages_->SaveDiagram(pngName));
    QFile png(pngName);
    QVERIFY(png.open(QIODevice::ReadOnly));
    // The eight bytes are the PNG signature, proving that the extension chose the format.
    QVERIFY(png.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
    QImage image(pngName);
    QVERIFY(image.width() > 200 && image.height() > 400);

    // the save dialog's answer: a name without an extension takes the chosen kind's
    pages_->SetSaveName([&](QWidget*, QString& filter) {
        // The filter is passed by reference and carries the chosen kind back; the name returned
        // has no extension, so .png can only come from this filter.
        filter = "PNG slika (*.png)";
        return dir.filePath("chosen");
    });
    auto* save = pages_->Window()->findChild<QPushButton*>("SacuvajDijagram");
    QVERIFY(save);
    save->click();
    QVERIFY(QFile::exists(dir.filePath("chosen.png")));

    // a folder that is not there: the user is told, nothing is written
    QTimer::singleShot(0, [] {
        // SaveDiagram blocks while its message box is open. The timer, queued beforehand, fires in
        // the box's own event loop and closes it, letting the call return false.
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    QVERIFY(!pages_->SaveDiagram(dir.filePath("no/such/folder/model.svg")));
}

void tst_TModelGraphPages::aModelWithErrorsEmptiesThePages()
{
    // Only listing lines are passed, so the pages must tell from their text whether the model had
    // errors.
    pages_->SimulateDone({"   1|   SEIZE  1", "Error detected"});
    QVERIFY(pages_->Svg().empty());
    auto* list = listingPage_->findChild<QListWidget*>("Upozorenja");
    QVERIFY(list->isHidden());
    QCOMPARE(list->count(), 0);
    auto* theory = pages_->Window()->findChild<QPlainTextEdit*>("Teorija");
    QVERIFY(theory->toPlainText().startsWith("U modelu ima gresaka"));
    // a clean one draws the model that was assembled last
    QVERIFY(Assemble(kShop));
    // No model is passed here either; the drawing comes from the one Assemble has just left
    // behind.
    pages_->SimulateDone({"No errors detected"});
    QVERIFY(pages_->Svg().find("data-kind=\"SEIZE\"") != std::string::npos);
}

void tst_TModelGraphPages::theMainWindowDrawsTheModelAfterEverySimulate()
{
    // Declared before the form so that, if a check returns early, the form is destroyed while its
    // folder still exists.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TAForm> form;
    QString oldCurrent;
    QVERIFY(OpenBuiltInForm(dir, form, oldCurrent));
    TMessageAnswerer answerer;
    answerer.Start();
    auto* kod = form->findChild<QPlainTextEdit*>("kod");
    // Looked up under the form, because init has also built a separate set of pages with the same
    // object names.
    auto* window = form->findChild<QWidget*>("DijagramModela");
    QVERIFY(kod && window);
    auto* theory = window->findChild<QPlainTextEdit*>("Teorija");
    auto* warnings = form->findChild<QListWidget*>("Upozorenja");
    QVERIFY(theory && warnings);
    // the five pages of the page control stay as they are
    QCOMPARE(form->findChild<QTabWidget*>("PageControl")->count(), 5);

    kod->setPlainText(QString::fromLatin1(kShop));
    form->findChild<QAction*>("Simuliraj1")->trigger();
    QTRY_VERIFY2(answerer.Messages.contains("Simulacija je uspesno zavrsena"),
                 qPrintable(answerer.Messages.join("|") + form->findChild<QPlainTextEdit*>("greske")->toPlainText().right(200)));
    // Waited for separately, since the end message may be answered before the pages are filled.
    QTRY_VERIFY(theory->toPlainText().startsWith("M/M/1: F FAC, Q LIN"));
    QCOMPARE(warnings->count(), 1);
    QVERIFY(!warnings->isHidden());

    // another model in the editor: the pages no longer show the old one
    form->AMNovi();
    QVERIFY(!theory->toPlainText().startsWith("M/M/1"));
    QCOMPARE(warnings->count(), 0);
    answerer.Stop();
    CloseBuiltInForm(dir, form, oldCurrent);
}

QTEST_MAIN(tst_TModelGraphPages)
#include "tst_TModelGraphPages.moc"

// The main window under the offscreen platform, over an engine that stands in for the assembler and the
// simulator, with a temporary program directory.
#include "Main.h"
#include "tst_BuiltInForm.h"

#include "TFakeMenuDialogs.h"
#include "uFileWrite.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QGraphicsPolygonItem>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <QtTest>
#include <clocale>

namespace {

// Works the main window as a user would, with keys, clicks and menu actions, and reads the result
// back from its widgets. init builds a new window for each test over TFakeEngine, whose fixed
// tables, packed by Table, are the source of most expected bars, labels and grid cells. A timer
// answers modal boxes and file dialogs from inside their own event loops and keeps the box texts
// in messages_; without it a test would hang at the first box. Most tests type a model, simulate,
// choose a table and then read the chart, in that order, because a run fills the lists.
TResultTable Table(std::string title, std::vector<std::vector<std::string>> cells, int colWidth = 90)
{
    TResultTable t;
    t.Title = std::move(title);
    t.Rows = static_cast<int>(cells.size());
    // The first row, the headers, sets the width for the whole table. With no rows the width is 0,
    // and cells[0] is not touched.
    t.Cols = t.Rows ? static_cast<int>(cells[0].size()) : 0;
    t.ColWidth = colWidth;
    // Moved last, since the row and column counts above are read from the same cells.
    t.Cells = std::move(cells);
    return t;
}

/// Stands in for the assembler and the simulator: reads ".gps" where the assembler would, treats a
/// line "ERR" as an error, and gives every run the same three result tables.
class TFakeEngine : public TModelEngine {
public:
    // Returns true when the model has errors, so false is the good outcome. The text ERR anywhere
    // in the source counts as an error; the listing is filled in both cases, with every source
    // line numbered from 1.
    bool Assemble(std::unique_ptr<TMSLst>& listing) override
    {
        // A relative name, so it is looked up in the current directory, which init sets to the
        // test's temporary directory.
        std::string text = ReadWholeFile(".gps");
        listing = std::make_unique<TMSLst>();
        int n = 0;
        for (const std::string& line : SplitLines(text))
            listing->WriteLn("    " + std::to_string(++n) + "  " + line);
        bool errors = text.find("ERR") != std::string::npos;
        listing->WriteLn(errors ? "Error detected" : "No errors detected");
        return errors;
    }
    // Shows its end message before it makes the pages and the report, so the box is open, and
    // answered by the timer, while the window is still inside the run.
    std::unique_ptr<TMSLst> Simulate(TSimulatorHost& host) override
    {
        // Kept so that a test can compare the width the window offered to the simulator with the
        // real width of its central widget.
        hostWidth = host.HostWidth();
        host.ShowMessage("Simulation finished");
        pages = std::make_unique<TResultPages>();
        // Ten observations in all: 4 up to 10, 5 up to 20 and 1 above, so the percentages are 40,
        // 50 and 10 and the cumulative ones 40, 90 and 100. The header is row 0 and the label of
        // each bar stands in column 0.
        pages->push_back(Table("Tabela1", {{"Gornja granica", "Frekvencija", "Procenat od ukupnog broja",
                                            "Kumulativni procenat", "Kumulativni ostatak", "Multiple of mean",
                                            "Odstupanje od sr.vr."},
                                           {"10", "4", "40", "40", "60", "0.5", "-1.2"},
                                           {"20", "5", "50", "90", "10", "1", "0.3"},
                                           {"Overflow", "1", "10", "100", "", "", ""}}));
        // The row of queue 2 is wholly empty, which tests a gap between bars. For queue 1, 4
        // entries without delay out of 17 are 23.529 percent.
        pages->push_back(Table("Redovi", {{"Red", "Maksimalni sadrzaj", "Prosecni sadrzaj", "Ukupno ulazaka",
                                           "Broj ulazaka bez zadrzavanja", "Procenat ul. baz zadrzavanja",
                                           "Prosecno zadrzavanje", "Trenutni sadrzaj"},
                                          {"1", "3", "1.25", "17", "4", "23.529", "6.5", "0"},
                                          {"", "", "", "", "", "", "", ""},
                                          {"3", "1", "0.5", "9", "9", "100", "0", "1"}}));
        // The word abc stands where a number belongs, in the entries of facility 2 only, so the
        // first kind of data still charts and the second one fails at its second bar.
        pages->push_back(Table("Uredjaji", {{"Uredjaj", "Prosecna iskoriscenost", "Broj ulazaka",
                                             "Prosecno zadrzavanje", "Brojac zauzimanja uredjaja",
                                             "Brojac prijempcija"},
                                            {"1", "0.75", "12", "3", "0", "0"},
                                            {"2", "0.5", "abc", "4", "0", "0"},
                                            {"3", "0.25", "7", "5", "0", "0"}}));
        auto report = std::make_unique<TMSLst>();
        report->WriteLn("ZORVIK/DRALO Ver. 4.0, Simulating results");
        report->WriteLn();
        report->WriteLn("Relative clock          100  Absolute clock          100");
        return report;
    }
    // Null before the first run and again after DestroyResultPages, since the pages exist only
    // between the two.
    const TResultPages* ResultPages() const override { return pages.get(); }
    void DestroyResultPages() override { pages.reset(); }

    std::unique_ptr<TResultPages> pages;
    int hostWidth = 0;
};

}   // namespace

class tst_TAForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsCarryTheirComponentNames();
    void menusHaveTheirItemsAndNoShortcuts();
    void fontsOfTheirOwnDoNotFollowTheWindowFont();
    void configDatSetsTheWindowFontAtStart();
    void simulateFillsListingReportTablesAndChart();
    void simulateWithErrorsShowsTheListingAndTheEarlierTables();
    void queuesChartTheirTotalEntries();
    void histogramTablesChartTheirColumnsAndTheOverflowLabel();
    void theValueAxisFitsTheHighestBar();
    void theGridShowsLongColumnHeadersWhole();
    void anEmptiedChartShowsNoBarLabels();
    void clickingATabFocusesItsTextControl_data();
    void clickingATabFocusesItsTextControl();
    void pageChangesByCommandsMoveNoFocus();
    void editingMarksTheModelModified();
    void serbianLettersSurviveInTheModelsEncoding();
    void newAndLoadKeepTheLastGridButEmptyTheLists();
    void threeDimensionalFacesFollowTheCheckBox();
    void monochromeDrawsNoColour();
    void copyPutsTheChartOnTheClipboardOnWhite();
    void printsTheChartToPdf();
    void copiesTheReportAsRichAndPlainText();
    void printsTheReportWithItsJobTitle();
    void printingWithoutReportSaysSo();
    void aValueThatIsNoNumberIsReportedAndTheBarsBeforeItStay();
    void aFailingCommandIsReportedAndTheProgramGoesOn();
    void closingTheWindowWritesConfigDatThenAsks();
    void theProgramMenuIsTheMenuComponent();
    void recentModelsAreKeptAcrossRuns();
    void exitWritesConfigDatAndEndsTheProgram();
    void aboutShowsTheAboutWindowOnly();
    void simulatingAnExampleShowsItsTablesAndCharts();
    void withoutAPrinterPrintingSaysSo();
    void theSplashComesOnTheFirstActivationOnly();
    void aboutAndDiagramItemsOpenTheirWindows();
    void theGeneralHandlerShowsWhatACommandLetThrough();

private:
    TAForm& Form() { return *form_; }
    template <class T> T* Child(const char* name) { return FindControl<T>(*form_, name); }
    void Type(const QString& text);
    void Simulate();
    void ChooseTable(int index);
    // Brings the chart into view for tests that grab its pixels or click the buttons beside it.
    // Both page controls must be switched, the outer to the tables page and the inner to the
    // chart; the short wait lets layout and painting finish.
    void ShowChartPage()
    {
        Child<QTabWidget>("PageControl")->setCurrentIndex(3);
        Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QTest::qWait(50);
    }
    /// The chart's bar series, found by its name among the chart's series.
    QBarSeries* Series1()
    {
        for (QAbstractSeries* series : Child<QChartView>("chart")->chart()->series())
            if (series->objectName() == "Series1")
                return qobject_cast<QBarSeries*>(series);
        qFatal("no series Series1");
    }
    QStringList BarLabels();
    QList<qreal> BarValues();
    int FaceCount();
    QString PdfText(const QString& path);
    std::unique_ptr<QPrinter> PdfPrinter(const QString& path);

    /// Answers every modal box as it opens: records its text, presses `answer`.
    void StartAnswering();

    std::unique_ptr<QTemporaryDir> dir_;
    QString oldCurrent_;
    // Declared before the window because the window is given a reference to it; members are
    // destroyed in reverse order, so the engine outlives the window here too.
    std::unique_ptr<TFakeEngine> engine_;
    std::unique_ptr<TAForm> form_;
    QTimer answerer_;
    QStringList messages_;
    // The button pressed in every message box until a test changes it. A box that has no such
    // button gets its first one.
    QMessageBox::StandardButton answer_ = QMessageBox::Ok;
    QString pdfPath_;
    QString fileAnswer_;   ///< typed into a file dialog
};

void tst_TAForm::init()
{
    // Fixes the decimal point for C number parsing. QApplication takes the locale from the
    // environment on Unix, and under one with a decimal comma a cell such as 0.75 would be read
    // only up to its point.
    std::setlocale(LC_NUMERIC, "C");
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    oldCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));   // the start directory: "ZORVIK.ini" lies there
    engine_ = std::make_unique<TFakeEngine>();
    // The program directory is passed with its closing slash, and it is the same folder as the
    // current directory, so config.dat and ZORVIK.ini both land in the temporary directory.
    form_ = std::make_unique<TAForm>(*engine_, dir_->path().toStdString() + "/");
    form_->resize(1000, 700);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    messages_.clear();
    answer_ = QMessageBox::Ok;
    pdfPath_ = dir_->filePath("out.pdf");
    // The path is read when printing starts, not here. With this source the print commands write a
    // PDF that the tests can read, and need no printer.
    form_->SetPrinterSource([this](QWidget*) { return PdfPrinter(pdfPath_); });
    StartAnswering();
}

void tst_TAForm::cleanup()
{
    answerer_.stop();
    answerer_.disconnect();
    // The window goes before the engine it refers to. The current directory is then moved away
    // before the temporary one is deleted, since some systems refuse to remove a directory in use.
    form_.reset();
    engine_.reset();
    QDir::setCurrent(oldCurrent_);
    dir_.reset();
}

// Polls every 20 ms for the active modal window. Timers go on firing in the event loop of a modal
// box, so a box opened deep inside a command is answered while that command waits for it.
void tst_TAForm::StartAnswering()
{
    answerer_.setInterval(20);
    connect(&answerer_, &QTimer::timeout, this, [this] {
        // A file dialog is handled apart from message boxes: the prepared name is typed into its
        // name field and Return accepts it. Its text is not added to messages_.
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            files && files->isVisible()) {
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            name->setText(fileAnswer_);
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Recorded before the click, because the click ends the box and lets the waiting command
        // go on.
        messages_ << box->text();
        QAbstractButton* button = box->button(answer_);
        // For example, a plain notice with just an OK button still closes while answer_ is Yes or
        // No.
        if (!button)
            button = box->buttons().first();
        button->click();
    });
    answerer_.start();
}

std::unique_ptr<QPrinter> tst_TAForm::PdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

// Extracts the text with the external pdftotext tool, keeping the layout so that labels side by
// side stay on one line. A failure is returned as text, not raised, so the caller's check fails
// and prints the reason.
QString tst_TAForm::PdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0)
        return "pdftotext failed: " + pdftotext.readAllStandardError();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Types at the cursor's present place, so a second call goes on where the first ended. Line breaks
// are sent as the Return key: "\nERR" splits into an empty line and ERR, which presses Return and
// then types three letters.
void tst_TAForm::Type(const QString& text)
{
    auto* kod = Child<QPlainTextEdit>("kod");
    kod->setFocus();
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(kod, Qt::Key_Return);
        QTest::keyClicks(kod, lines[i]);
    }
}

void tst_TAForm::Simulate() { Child<QAction>("Simuliraj1")->trigger(); }

// Chooses by keyboard, as a user does, so the window reacts to the change by itself. Home goes to
// the first entry and each Down one further: index 2 ends at the third table.
void tst_TAForm::ChooseTable(int index)
{
    auto* combo = Child<QComboBox>("TabelaCB");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

// Reads the labels as a user sees them. The categories of a bar axis have to be distinct, so
// labels may carry zero-width spaces that show nothing on screen; they are removed before the
// comparison.
QStringList tst_TAForm::BarLabels()
{
    auto* axis = qobject_cast<QBarCategoryAxis*>(Child<QChartView>("chart")->chart()->axes(Qt::Horizontal).first());
    QStringList labels = axis->categories();
    for (QString& label : labels)
        label.remove(QChar(0x200B));
    return labels;
}

// An emptied chart has no bar set, and taking the first of none would fail, so it is reported as
// an empty list. Otherwise the values come in the order of the bars.
QList<qreal> tst_TAForm::BarValues()
{
    auto* series = Series1();
    QList<qreal> values;
    if (series->count() == 0)
        return values;
    QBarSet* set = series->barSets().first();
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

// Counts the polygons in the chart's scene, which are the slanted faces that give the bars their
// depth. Flat drawing has none of them.
int tst_TAForm::FaceCount()
{
    int n = 0;
    for (QGraphicsItem* item : Child<QChartView>("chart")->scene()->items())
        if (dynamic_cast<QGraphicsPolygonItem*>(item))
            ++n;
    return n;
}

void tst_TAForm::controlsCarryTheirComponentNames()
{
    QCOMPARE(Form().windowTitle(), QString("Zorvik"));
    auto* pages = Child<QTabWidget>("PageControl");
    QCOMPARE(pages->count(), 5);
    const char* captions[] = {"Izvorni kod", "Listing", "Rezultati", "Tabele i grafikoni", "Uputstvo"};
    const char* names[] = {"TabKod", "TabGreske", "TabRezultati", "TabGraph", "TabPomoc"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(pages->tabText(i), QString(captions[i]));
        QCOMPARE(pages->widget(i)->objectName(), QString(names[i]));
    }
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(!Child<QPlainTextEdit>("kod")->isReadOnly());
    QVERIFY(Child<QPlainTextEdit>("greske")->isReadOnly());
    QVERIFY(Child<QTextEdit>("Rezultati")->isReadOnly());
    QVERIFY(Child<QPlainTextEdit>("Pomoc")->toPlainText().startsWith("Zorvik - pomoćne informacije"));
    QVERIFY(Child<QPlainTextEdit>("Pomoc")->toPlainText().contains("Postupak rada je sledeći :"));
    QVERIFY(Child<QPlainTextEdit>("Pomoc")->toPlainText().contains("Objašnjenje stavki menija:"));
    QVERIFY(!Child<QTabWidget>("pcSenka")->isVisible());
    // This page control stays hidden yet must keep the full width of the window, since its size
    // tells the simulator how wide its tables may be.
    QCOMPARE(Child<QTabWidget>("pcSenka")->width(), Form().centralWidget()->width());
    QVERIFY(Child<QWidget>("TabSenka"));
    QCOMPARE(Child<QLabel>("Label1")->text(), QString("Odaberite tabelu:"));
    QVERIFY(!Child<QComboBox>("TabelaCB")->isEditable());
    auto* inner = Child<QTabWidget>("PageControl1");
    QCOMPARE(inner->tabText(0), QString("Tabelarni prikaz"));
    QCOMPARE(inner->tabText(1), QString("Grafikon"));
    // The grid stays hidden until a first run has given it something to show.
    QVERIFY(Child<QTableWidget>("sgTabela")->isHidden());
    QVERIFY(Child<QCheckBox>("CB3d")->isChecked());
    QCOMPARE(Child<QCheckBox>("CB3d")->text(), QString("3D"));
    QVERIFY(!Child<QCheckBox>("mono")->isChecked());
    QCOMPARE(Child<QCheckBox>("mono")->text(), QString("Monohromatski"));
    QCOMPARE(Child<QPushButton>("Kopiraj")->text(), QString("Kopiraj na \"clipboard\""));
    QCOMPARE(Child<QPushButton>("Stampaj")->text(), QString("Stampaj"));
    QVERIFY(Child<QComboBox>("VrstaCB"));
    QVERIFY(Child<QChartView>("chart")->chart()->title().isEmpty());
    QVERIFY(Child<QChartView>("chart")->chart()->legend()->isVisible());   // it names the data kind charted
}

void tst_TAForm::menusHaveTheirItemsAndNoShortcuts()
{
    QStringList menus;
    for (QAction* a : Form().menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{"&Program", "Blok dijagram", "&Simulacija", "&Uredi"}));
    QStringList simulation;
    for (QAction* a : Child<QMenu>("Simulacija1")->actions())
        simulation << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(simulation,
             (QStringList{"&Zapocni simulaciju", "-", "Stampaj rezultate", "Kopiraj rezultate na \"clipboard\"",
                          "Sacuvaj rezultate kao PDF...", "-", "Prekini simulaciju", "Idi na gresku", "-",
                          "Eksperiment...", "Korak po korak", "Tok kroz vreme"}));
    QCOMPARE(Child<QMenu>("Graficki1")->actions().first()->text(),
             QString("Unos GPSS programa preko grafickog blok dijagrama"));
    QStringList program;
    for (QAction* a : Child<QMenu>("Program1")->actions())
        program << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(program, (QStringList{"Novi", "&Ucitaj", "Ponovo ucitaj ...", "&Snimi", "Snimi pod &drugim nazivom",
                                   "-", "Font", "O programu", "&Kraj"}));
    // The everyday keys, on the menus' own items so that they run the same commands; no other item has one.
    const QMap<QString, QKeySequence> keys{{"Auto_Stavka1", QKeySequence("Ctrl+N")},
                                           {"Auto_Stavka2", QKeySequence("Ctrl+O")},
                                           {"Auto_Stavka4", QKeySequence("Ctrl+S")},
                                           {"Simuliraj1", QKeySequence("F9")},
                                           {"Prekini1", QKeySequence("Esc")},
                                           {"IdiNaGresku1", QKeySequence("F8")},
                                           {"Trazi1", QKeySequence("Ctrl+F")},
                                           {"Zameni1", QKeySequence("Ctrl+H")}};
    // Goes through every action in the window, not just the listed ones. A name missing from the
    // map gives an empty key sequence, so an unexpected shortcut fails as surely as a wrong one.
    for (QAction* a : Form().findChildren<QAction*>())
        QVERIFY2(a->shortcut() == keys.value(a->objectName()), qPrintable(a->objectName()));
}

void tst_TAForm::fontsOfTheirOwnDoNotFollowTheWindowFont()
{
    QCOMPARE(Form().font().family(), QString("Ottawa YU"));
    QCOMPARE(Form().font().pixelSize(), 14);
    QCOMPARE(Child<QPlainTextEdit>("kod")->font().family(), QString("Courier New"));
    QCOMPARE(Child<QPlainTextEdit>("kod")->font().pixelSize(), 12);
    QCOMPARE(Child<QTextEdit>("Rezultati")->font().pixelSize(), 13);
    QCOMPARE(Child<QPlainTextEdit>("Pomoc")->font().family(), QString("Arial"));
    QCOMPARE(Child<QPlainTextEdit>("Pomoc")->font().pixelSize(), 15);

    // Family, size, weight and slant all differ from the defaults, so each of them would show up
    // in a control that wrongly follows the window.
    QFont chosen("Liberation Serif");
    chosen.setPixelSize(20);
    chosen.setBold(true);
    chosen.setItalic(true);
    // Qt hands the window's font down to children for every attribute they have not set
    // themselves. The tab bar and the table list follow it; the controls checked after them have
    // to resist.
    Form().setFont(chosen);
    QCOMPARE(Child<QTabWidget>("PageControl")->tabBar()->font().family(), QString("Liberation Serif"));
    QCOMPARE(Child<QComboBox>("TabelaCB")->font().family(), QString("Liberation Serif"));
    QCOMPARE(Child<QPlainTextEdit>("kod")->font().family(), QString("Courier New"));
    QCOMPARE(Child<QLabel>("Label1")->font().family(), QString("Ottawa YU"));
    QCOMPARE(Child<QTabWidget>("PageControl1")->font().family(), QString("Ottawa YU"));
    QCOMPARE(Child<QComboBox>("VrstaCB")->font().family(), QString("Ottawa YU"));
    // nor its style: the editor stays upright and regular under a bold italic window font
    for (const char* name : {"kod", "greske", "Rezultati", "Pomoc", "Label1", "PageControl1", "VrstaCB"}) {
        const QFont own = Child<QWidget>(name)->font();
        QVERIFY2(!own.bold() && !own.italic(), name);
    }
}

void tst_TAForm::configDatSetsTheWindowFontAtStart()
{
    // The layout is a four-byte length with the low byte first, the name, then one byte for bold
    // and one for italic. Here that is 4 + 16 + 2 = 22 bytes; the length is passed because the
    // text contains zero bytes that would otherwise end it.
    WriteFileReplacing(dir_->filePath("config.dat").toStdString(), std::string("\x10\0\0\0Liberation Serif\x00\x01", 22));
    TAForm other(*engine_, dir_->path().toStdString() + "/");
    QCOMPARE(other.font().family(), QString("Liberation Serif"));
    QVERIFY(other.font().italic());
    QVERIFY(!other.font().bold());
    // The file holds no size, so the window keeps its own 14 pixels.
    QCOMPARE(other.font().pixelSize(), 14);

    // Exit writes what the window shows now.
    bool canClose = true;
    QFont bold = other.font();
    bold.setBold(true);
    other.setFont(bold);
    // Called directly with the second window, which is never shown. The bold set just before must
    // appear as the changed byte after the name in the file compared below.
    other.AMKraj(&other, canClose);
    QVERIFY(canClose);
    QCOMPARE(QByteArray::fromStdString(ReadWholeFile(dir_->filePath("config.dat").toStdString())),
             QByteArray("\x10\0\0\0Liberation Serif\x01\x01", 22));
}

void tst_TAForm::simulateFillsListingReportTablesAndChart()
{
    Type("        GENERATE 10\n        TERMINATE 1");
    Simulate();
    QCOMPARE(messages_, QStringList{"Simulation finished"});
    QCOMPARE(engine_->hostWidth, Form().centralWidget()->width());
    // A run without errors removes the assembler's input file again. After an error it stays, as
    // the next test checks.
    QVERIFY(!QFile::exists(dir_->filePath(".gps")));
    QCOMPARE(Child<QPlainTextEdit>("greske")->toPlainText(),
             QString("    1          GENERATE 10\n    2          TERMINATE 1\nNo errors detected\n"));
    auto* report = Child<QTextEdit>("Rezultati");
    QVERIFY(report->toPlainText().startsWith("ZORVIK/DRALO Ver. 4.0, Simulating results"));
    QVERIFY(report->document()->firstBlock().blockFormat().textIndent() > 30);
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 2);

    auto* tables = Child<QComboBox>("TabelaCB");
    QCOMPARE(tables->count(), 3);
    QCOMPARE(tables->itemText(0), QString("Tabela1"));
    QCOMPARE(tables->currentIndex(), 0);
    auto* grid = Child<QTableWidget>("sgTabela");
    QVERIFY(!grid->isHidden());
    // The headers are an ordinary first row of the grid, so three rows of data make four.
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->columnCount(), 7);
    // The default width that Table gives when the engine names none.
    QCOMPARE(grid->columnWidth(3), 90);
    QCOMPARE(grid->item(0, 1)->text(), QString("Frekvencija"));
    QCOMPARE(grid->item(3, 0)->text(), QString("Overflow"));
    QVERIFY(!(grid->item(1, 1)->flags() & Qt::ItemIsEditable));
    auto* kinds = Child<QComboBox>("VrstaCB");
    QCOMPARE(kinds->count(), 3);
    QCOMPARE(kinds->currentText(), QString("Frekvencije"));
    // The labels are column 0 and the values column 1 of the rows under the header, Overflow
    // included.
    QCOMPARE(BarLabels(), (QStringList{"10", "20", "Overflow"}));
    QCOMPARE(BarValues(), (QList<qreal>{4, 5, 1}));
    QCOMPARE(Series1()->barSets().first()->color(), QColor(0, 0, 255));
    QCOMPARE(Series1()->name(), QString("Frekvencije"));
}

void tst_TAForm::simulateWithErrorsShowsTheListingAndTheEarlierTables()
{
    Type("        GENERATE 10");
    Simulate();
    // Moves off the first table, so that the choice after the failed run shows whether the list
    // was set back.
    ChooseTable(1);
    Type("\nERR");
    messages_.clear();
    Simulate();
    // The failed model never reaches the simulator, so its end message is absent and this is the
    // one text recorded.
    QCOMPARE(messages_, QStringList{"U modelu ima gresaka!!!"});
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 1);
    QVERIFY(Child<QPlainTextEdit>("greske")->toPlainText().contains("Error detected"));
    QVERIFY(Child<QTextEdit>("Rezultati")->toPlainText().isEmpty());
    QVERIFY(QFile::exists(dir_->filePath(".gps")));
    // The result pages of the earlier run are still there: the list offers the same three tables,
    // set back to the first, and the chart shows that one. The old report, by contrast, has been
    // emptied.
    QCOMPARE(Child<QComboBox>("TabelaCB")->count(), 3);
    QCOMPARE(Child<QComboBox>("TabelaCB")->currentText(), QString("Tabela1"));
    QCOMPARE(BarLabels(), (QStringList{"10", "20", "Overflow"}));
}

void tst_TAForm::queuesChartTheirTotalEntries()
{
    Type("        GENERATE 10");
    Simulate();
    ChooseTable(1);
    QTRY_COMPARE(Child<QComboBox>("TabelaCB")->currentText(), QString("Redovi"));
    auto* kinds = Child<QComboBox>("VrstaCB");
    QStringList listed;
    for (int i = 0; i < kinds->count(); ++i)
        listed << kinds->itemText(i);
    QCOMPARE(listed, (QStringList{"Broj ulazaka", "Broj ulazaka bez zadrzavanja", "Prosecni sadrzaj",
                                  "Prosecno zadrzavanje"}));
    // Queue 2 does not exist: its empty row is a bar of 0 without a label.
    QCOMPARE(BarLabels(), (QStringList{"1", "", "3"}));
    QCOMPARE(BarValues(), (QList<qreal>{17, 0, 9}));
    kinds->setFocus();
    // End selects the last kind, the mean delay in column 6. Its values are 6.5, an empty cell and
    // 0, and the empty cell counts as 0.
    QTest::keyClick(kinds, Qt::Key_End);
    QCOMPARE(kinds->currentText(), QString("Prosecno zadrzavanje"));
    QCOMPARE(BarValues(), (QList<qreal>{6.5, 0, 0}));
    QCOMPARE(Series1()->name(), QString("Prosecno zadrzavanje"));
}

void tst_TAForm::histogramTablesChartTheirColumnsAndTheOverflowLabel()
{
    struct Case { int kind; QList<qreal> values; };
    // Each case pairs a position in the list of kinds with the column it must chart: 0 the
    // frequencies, 1 the percentages, 2 the cumulative percentages.
    const Case cases[] = {{0, {4, 5, 1}}, {1, {40, 50, 10}}, {2, {40, 90, 100}}};
    Type("        GENERATE 10");
    Simulate();
    auto* kinds = Child<QComboBox>("VrstaCB");
    kinds->setFocus();
    for (const Case& c : cases) {
        // Every round starts from the first entry, so the number of Down keys equals the kind
        // whatever the round before left selected.
        QTest::keyClick(kinds, Qt::Key_Home);
        for (int i = 0; i < c.kind; ++i)
            QTest::keyClick(kinds, Qt::Key_Down);
        QCOMPARE(BarValues(), c.values);
        QCOMPARE(BarLabels(), (QStringList{"10", "20", "Overflow"}));
    }
    // Titles of histogram tables match by their beginning, so any number may follow. Case counts,
    // and a fixed title must match whole: a trailing space in "Redovi " gives no kinds at all.
    QCOMPARE(DataKindsFor("Tabela12").size(), size_t(3));
    QCOMPARE(DataKindsFor("tabela1").size(), size_t(0));
    QCOMPARE(DataKindsFor("Redovi ").size(), size_t(0));
    // The third kind of a storage table reads column 4, and the fourth kind of a user chain table
    // reads column 5; the order in the list is not the order of the columns.
    QCOMPARE(DataKindsFor("Skladista")[2].Column, 4);
    QCOMPARE(DataKindsFor("Korisnicki redovi")[3].Column, 5);
}

void tst_TAForm::theValueAxisFitsTheHighestBar()
{
    struct Case { int table, kind; qreal highest; };
    // frequencies, cumulative percentages, queue entries, facility utilisation
    const Case cases[] = {{0, 0, 5}, {0, 2, 100}, {1, 0, 17}, {2, 0, 0.75}};
    Type("        GENERATE 10");
    Simulate();
    auto* kinds = Child<QComboBox>("VrstaCB");
    auto* axis = qobject_cast<QValueAxis*>(Child<QChartView>("chart")->chart()->axes(Qt::Vertical).first());
    QVERIFY(axis);
    for (const Case& c : cases) {
        ChooseTable(c.table);
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_Home);
        for (int i = 0; i < c.kind; ++i)
            QTest::keyClick(kinds, Qt::Key_Down);
        const QString row = QString("table %1, kind %2: axis up to %3").arg(c.table).arg(c.kind).arg(axis->max());
        QVERIFY2(axis->max() > c.highest, qPrintable(row));
        // For a highest bar of 17 the axis must end above 17 and at 22.1 at most; for 0.75 it must
        // end no higher than 0.975, so small values need an axis of their own scale.
        QVERIFY2(axis->max() <= c.highest * 1.3, qPrintable(row));   // no half-empty chart
        QVERIFY2(axis->tickCount() >= 4, qPrintable(row));
    }
}

void tst_TAForm::theGridShowsLongColumnHeadersWhole()
{
    Type("        GENERATE 10");
    Simulate();
    ChooseTable(1);   // "Redovi", its headers wider than 90 pixels
    auto* grid = Child<QTableWidget>("sgTabela");
    QCOMPARE(grid->item(0, 5)->text(), QString("Procenat ul. baz zadrzavanja"));
    const QFontMetrics metrics(grid->font());
    // A cell leaves a margin of the focus frame plus one pixel on each side of its text. Without
    // taking both off the column width, the wrapping measured here would be too generous and a cut
    // header could pass.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString header = grid->item(0, c)->text();
        // Measures the height the header needs when wrapped at words in the width really
        // available. The 1000 is just a height large enough not to limit the result.
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, grid->columnWidth(c) - margins, 1000), Qt::TextWordWrap, header);
        QVERIFY2(needed.height() <= grid->rowHeight(0), qPrintable(header));
    }
    QVERIFY(grid->rowHeight(0) > grid->rowHeight(1));   // only the header row grew
}

void tst_TAForm::anEmptiedChartShowsNoBarLabels()
{
    auto* view = Child<QChartView>("chart");
    // Dark pixels in the strip under the plot area, where the bar labels stand.
    auto labelInk = [view] {
        const QRectF area = view->chart()->plotArea();
        const QImage image = view->grab().toImage();
        int dark = 0;
        for (int y = int(area.bottom()) + 6; y < std::min(image.height(), int(area.bottom()) + 30); ++y)
            for (int x = int(area.left()) + 6; x < int(area.right()) - 6; ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    Type("        GENERATE 10");
    Simulate();
    ShowChartPage();
    // Proves first that the strip does show ink with labels present; without this the zero after
    // the chart is emptied would mean nothing.
    QTRY_VERIFY(labelInk() > 20);   // "10", "20" and "Overflow"
    Form().AMNovi();
    QTRY_COMPARE(labelInk(), 0);
}

void tst_TAForm::serbianLettersSurviveInTheModelsEncoding()
{
    auto* kod = Child<QPlainTextEdit>("kod");
    // An unreadable file gives the marker text, so a missing file cannot be taken for an empty
    // one.
    auto bytesOf = [this](const char* name) {
        QFile file(dir_->filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    // A new model: typed and pasted letters are saved in UTF-8 and read back the same.
    Type("* ");
    // The letter is not one that the key helpers can type, so the event is built by hand: no known
    // key, only the text it produces.
    QKeyEvent scaron(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x0161)));   // a Serbian keyboard's š
    QApplication::sendEvent(kod, &scaron);
    Type("alter");
    QApplication::clipboard()->setText(QString::fromUtf8(" A\u0161B\u0111C\u017ED"));
    kod->paste();
    QCOMPARE(kod->toPlainText(), QString::fromUtf8("* \u0161alter A\u0161B\u0111C\u017ED"));
    Form().AMSnimi(dir_->filePath("novi"));
    // A new model is written as UTF-8 without a byte-order mark, each line ending in CR LF. The
    // literal is split after the escapes because a following letter such as a or B would be read
    // as a further hexadecimal digit.
    QCOMPARE(bytesOf("novi.gps"), QByteArray("* \xc5\xa1" "alter A\xc5\xa1" "B\xc4\x91" "C\xc5\xbe" "D\r\n"));
    Form().AMNovi();
    Form().AMUcitaj(dir_->filePath("novi"));
    QCOMPARE(kod->toPlainText(), QString::fromUtf8("* \u0161alter A\u0161B\u0111C\u017ED"));

    struct Case {
        const char* what;
        QByteArray file;      ///< as written on another system
        QString shown;        ///< in the editor
        QString typed;        ///< added at the end of the first line
        QMessageBox::StandardButton answer;   ///< to the question whether to save in UTF-8
        QByteArray saved;     ///< none: the file stays as it was
    };
    // In the first case the typed letter goes out as the single byte 8E, beside the old bytes
    // unchanged. In the third, one letter outside the code page turns the whole file to UTF-8, so
    // the old byte 9A becomes C5 A1 as well.
    const Case cases[] = {
        {"Windows-1250 stays Windows-1250", "* \x9a\xf0\xe8\xe6\x9e\r\n END\r\n", QString::fromUtf8("* šđčćž\n END"),
         QString::fromUtf8(" Ž"), QMessageBox::Ok, "* \x9a\xf0\xe8\xe6\x9e \x8e\r\n END\r\n"},
        {"an undefined byte of Windows-1250 keeps its value", "* \x81\x98\r\n", QString("* \u0081\u0098"), " x",
         QMessageBox::Ok, "* \x81\x98 x\r\n"},
        {"a letter Windows-1250 has no place for, saved in UTF-8 when the user agrees", "* \x9a\r\n",
         QString::fromUtf8("* š"), QString::fromUtf8(" ж"), QMessageBox::Yes, "* \xc5\xa1 \xd0\xb6\r\n"},
        {"the same refused: nothing is saved", "* \x9a\r\n", QString::fromUtf8("* š"), QString::fromUtf8(" ж"),
         QMessageBox::No, {}},
    };
    for (const Case& c : cases) {
        WriteFileReplacing(dir_->filePath("stari.gps").toStdString(), c.file.toStdString());
        Form().AMUcitaj(dir_->filePath("stari"));
        QVERIFY2(kod->toPlainText() == c.shown, c.what);
        // Edits through a cursor of its own on the document, so the place does not depend on where
        // the editor's cursor stands after loading.
        QTextCursor end(kod->document()->firstBlock());
        end.movePosition(QTextCursor::EndOfBlock);
        end.insertText(c.typed);
        messages_.clear();
        answer_ = c.answer;
        // Run as a command so that a refused save ends in a message box, which the answerer
        // records, and does not break off the test.
        Form().RunCommand([&] { Form().AMSnimi(dir_->filePath("stari")); });
        // Set back before the next round, whose load and save must not be answered with this
        // case's button.
        answer_ = QMessageBox::Ok;
        // A null value means that the file must still hold its original bytes. Null is not the
        // same as empty here: an empty one would demand an empty file.
        QVERIFY2(bytesOf("stari.gps") == (c.saved.isNull() ? c.file : c.saved), c.what);
        if (c.answer == QMessageBox::Ok)
            QVERIFY2(messages_.isEmpty(), c.what);
        else
            QVERIFY2(messages_.first().contains("UTF-8"), c.what);
        if (c.answer == QMessageBox::No)
            QCOMPARE(messages_.last(), QString("Model nije snimljen."));
    }
}

void tst_TAForm::clickingATabFocusesItsTextControl_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Listing") << 1 << "greske";
    QTest::newRow("Rezultati") << 2 << "Rezultati";
    // An empty name stands for a page without a text control to receive the focus, where the tab
    // bar keeps it.
    QTest::newRow("Tabele i grafikoni") << 3 << "";
    QTest::newRow("Uputstvo") << 4 << "";
}

void tst_TAForm::clickingATabFocusesItsTextControl()
{
    QFETCH(int, page);
    QFETCH(QString, focused);
    auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "(none)"; };
    QTabBar* tabs = Child<QTabWidget>("PageControl")->tabBar();
    // The first page is already current at the start, and clicking it would change nothing. Going
    // to another page and back makes the click on it a real change.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QCOMPARE(focusName(), QString("kod"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), page);
    if (!focused.isEmpty())
        QCOMPARE(focusName(), focused);
    else   // the focus stays on the tabs
        QCOMPARE(QApplication::focusWidget(), tabs);
}

void tst_TAForm::pageChangesByCommandsMoveNoFocus()
{
    Type("        GENERATE 10");
    Simulate();
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 2);
    // The run moved the view to the report by itself. Only a click by the user on a tab may move
    // the focus into the text.
    QVERIFY(QApplication::focusWidget() != Child<QTextEdit>("Rezultati"));
    QVERIFY(QApplication::focusWidget() != Child<QPlainTextEdit>("greske"));
}

void tst_TAForm::editingMarksTheModelModified()
{
    QVERIFY(!Form().Modified());
    auto* kod = Child<QPlainTextEdit>("kod");
    kod->setFocus();
    // A cursor key in an untouched, empty model changes no text and must not count as an edit.
    QTest::keyClick(kod, Qt::Key_Right);
    QVERIFY(!Form().Modified());
    QTest::keyClick(kod, Qt::Key_Tab);
    QCOMPARE(kod->toPlainText(), QString("\t"));
    QVERIFY(Form().Modified());
    // An edit also marks the results as belonging to an older text.
    QVERIFY(Form().Workspace().ResultsStale());
    Form().SetModified(false);
    QTest::keyClick(kod, Qt::Key_Left);   // a cursor key after an edit marks it again
    QVERIFY(Form().Modified());
}

void tst_TAForm::newAndLoadKeepTheLastGridButEmptyTheLists()
{
    Type("        GENERATE 10");
    Simulate();
    QString model = dir_->filePath("banka");
    // Saving empties both lists and the chart, while the grid and the report stay in view. The
    // title takes the name without its folder and extension.
    Form().AMSnimi(model);
    QCOMPARE(Child<QComboBox>("TabelaCB")->count(), 0);
    QCOMPARE(Child<QComboBox>("VrstaCB")->count(), 0);
    QVERIFY(BarValues().isEmpty());
    QVERIFY(!Child<QTableWidget>("sgTabela")->isHidden());
    QVERIFY(!Child<QTextEdit>("Rezultati")->toPlainText().isEmpty());
    QCOMPARE(Form().windowTitle(), QString("Zorvik : banka"));

    Form().AMNovi();
    QCOMPARE(Form().windowTitle(), QString("Zorvik"));
    QVERIFY(Child<QPlainTextEdit>("kod")->toPlainText().isEmpty());
    QVERIFY(!Child<QTableWidget>("sgTabela")->isHidden());

    // Listing and report come back as well, read from what was saved with the model. The tables
    // are not restored, so their list stays empty until the next run.
    Form().AMUcitaj(model);
    QCOMPARE(Child<QPlainTextEdit>("kod")->toPlainText(), QString("        GENERATE 10"));
    QVERIFY(Child<QPlainTextEdit>("greske")->toPlainText().contains("No errors detected"));
    QVERIFY(Child<QTextEdit>("Rezultati")->toPlainText().contains("Relative clock"));
    QCOMPARE(Child<QComboBox>("TabelaCB")->count(), 0);
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 0);
    QCOMPARE(Form().windowTitle(), QString("Zorvik : banka"));

    // Names keep the file system's characters.
    QVERIFY(QDir(dir_->path()).mkdir(QString::fromUtf8("čvor")));
    QString named = dir_->filePath(QString::fromUtf8("čvor/šalter"));
    Form().AMSnimi(named);
    QVERIFY(QFile::exists(named + ".gps"));
    Form().AMNovi();
    Form().AMUcitaj(named);
    QCOMPARE(Child<QPlainTextEdit>("kod")->toPlainText(), QString("        GENERATE 10"));
    QCOMPARE(Form().windowTitle(), QString::fromUtf8("Zorvik : šalter"));

    Form().AMUcitaj(dir_->filePath("nema"));
    // The whole list for this test: one message from the run and one for the missing file. Saving,
    // clearing and the good loads must show none.
    QCOMPARE(messages_, (QStringList{"Simulation finished", "Izabrana datoteka ne postoji!"}));
}

void tst_TAForm::threeDimensionalFacesFollowTheCheckBox()
{
    Type("        GENERATE 10");
    Simulate();
    // Three bars: a top and a side face each, and the left wall (hatched over a white ground).
    QTRY_COMPARE(FaceCount(), 3 * 2 + 2);
    auto* cb3d = Child<QCheckBox>("CB3d");
    QTest::keyClick(cb3d, Qt::Key_Space);
    QVERIFY(!cb3d->isChecked());
    QCOMPARE(FaceCount(), 0);
    // A table chosen while the box is off must not bring the faces back. Its three bars are 17, 0
    // and 9, and the count of 8 below shows that the bar of height 0 has its two faces as well.
    ChooseTable(1);   // a new table is drawn flat too: the switch belongs to the chart
    QCOMPARE(BarValues(), (QList<qreal>{17, 0, 9}));
    QCOMPARE(FaceCount(), 0);
    QTest::keyClick(cb3d, Qt::Key_Space);
    QTRY_COMPARE(FaceCount(), 3 * 2 + 2);
    // The top face of a bar sits on the bar: its lower edge is the bar's top in scene coordinates.
    QChart* chart = Child<QChartView>("chart")->chart();
    // The place of the value 17 over the first category, that is, the top of the first bar in the
    // table of queues.
    QPointF top = chart->mapToPosition(QPointF(0, 17), Series1());
    bool found = false;
    for (QGraphicsItem* item : Child<QChartView>("chart")->scene()->items())
        if (auto* face = dynamic_cast<QGraphicsPolygonItem*>(item))
            for (const QPointF& p : face->polygon())
                found = found || (qAbs(p.y() - top.y()) < 0.5 && qAbs(p.x() - top.x()) < 20);
    QVERIFY(found);
}

void tst_TAForm::monochromeDrawsNoColour()
{
    Type("        GENERATE 10");
    Simulate();
    auto countBlue = [this] {
        QImage image = Child<QChartView>("chart")->grab().toImage();
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                // In a grey the three channels are equal, so a pixel counts as coloured when blue
                // or green exceeds red by more than 60. Smoothed edges of black text stay below
                // that.
                if (c.blue() > c.red() + 60 || c.green() > c.red() + 60)
                    ++blue;
            }
        return blue;
    };
    ShowChartPage();
    // Colour must be seen before the switch, or the zero afterwards would also pass for a chart
    // that drew nothing. The last check shows that the colour returns.
    QTRY_VERIFY(countBlue() > 500);
    QTest::keyClick(Child<QCheckBox>("mono"), Qt::Key_Space);
    QVERIFY(Child<QCheckBox>("mono")->isChecked());
    QTRY_COMPARE(countBlue(), 0);
    QTest::keyClick(Child<QCheckBox>("mono"), Qt::Key_Space);
    QTRY_VERIFY(countBlue() > 500);
}

void tst_TAForm::copyPutsTheChartOnTheClipboardOnWhite()
{
    Type("        GENERATE 10");
    Simulate();
    ShowChartPage();
    // Cleared first, so that a picture left by an earlier test cannot satisfy the checks.
    QApplication::clipboard()->clear();
    QTest::mouseClick(Child<QPushButton>("Kopiraj"), Qt::LeftButton);
    QImage image = QApplication::clipboard()->image();
    QCOMPARE(image.size(), Child<QChartView>("chart")->size());
    // A pixel near the corner lies outside the plot, where the picture must be white and not the
    // background of the window.
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += image.pixelColor(x, y) == QColor(0, 0, 255);
    QVERIFY(blue > 200);
}

void tst_TAForm::printsTheChartToPdf()
{
    Type("        GENERATE 10");
    Simulate();
    // The table of queues, with 17 entries as its highest value and an empty label in the middle.
    ChooseTable(1);
    ShowChartPage();
    QTest::mouseClick(Child<QPushButton>("Stampaj"), Qt::LeftButton);
    QString text = PdfText(pdfPath_);
    // The bar labels 1, (empty) and 3 under the bars, and the value axis up to 20 above 17.
    QVERIFY2(text.contains(QRegularExpression("\\b1\\s+3\\b")), qPrintable(text));
    QVERIFY2(text.contains("20"), qPrintable(text));
}

void tst_TAForm::copiesTheReportAsRichAndPlainText()
{
    Type("        GENERATE 10");
    Simulate();
    QApplication::clipboard()->clear();
    Child<QAction>("IskopirajrezultatenaClipboard1")->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data->text().startsWith("ZORVIK/DRALO Ver. 4.0, Simulating results"));
    QVERIFY(data->text().contains("Relative clock          100"));
    QVERIFY(data->hasHtml());
    QVERIFY(data->html().contains("Relative clock"));
    // Whatever way the text was gathered, the user must not find the report selected afterwards.
    QVERIFY(!Child<QTextEdit>("Rezultati")->textCursor().hasSelection());
}

void tst_TAForm::printsTheReportWithItsJobTitle()
{
    Type("        GENERATE 10");
    Simulate();
    // The answerer types this into the file dialog that opens, extension included; the name the
    // window keeps has none.
    fileAnswer_ = dir_->filePath("banka.gps");
    Child<QAction>("Auto_Stavka4")->trigger();   // Save without a name asks for one
    QTRY_COMPARE(Form().CurrentName(), dir_->filePath("banka").toStdString());
    // The report of the last run is saved beside the model under the same name.
    QVERIFY(QFile::exists(dir_->filePath("banka.rez")));
    Child<QAction>("Stampajrezlutate1")->trigger();
    QString text = PdfText(pdfPath_);
    // The gaps are matched loosely, because the text taken from a PDF keeps the order of the words
    // but not their exact spacing.
    QVERIFY2(text.contains(QRegularExpression("Relative clock\\s+100\\s+Absolute clock\\s+100")), qPrintable(text));
    QProcess info;
    // The job title is not part of the printed page, so it is read from the document's properties
    // with the external pdfinfo tool.
    info.start("pdfinfo", {pdfPath_});
    QVERIFY(info.waitForFinished(20000));
    QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains("Rezultati simulacije : (" + dir_->filePath("banka") + ")"), qPrintable(out));
}

void tst_TAForm::printingWithoutReportSaysSo()
{
    Child<QAction>("Stampajrezlutate1")->trigger();
    QCOMPARE(messages_, QStringList{"Nema rezultata koji bi mogli da se stampaju!"});
    // The check comes before the printer is used, so not even an empty document is made.
    QVERIFY(!QFile::exists(pdfPath_));
}

void tst_TAForm::aValueThatIsNoNumberIsReportedAndTheBarsBeforeItStay()
{
    Type("        GENERATE 10");
    Simulate();
    messages_.clear();
    ChooseTable(2);
    QCOMPARE(Child<QComboBox>("TabelaCB")->currentText(), QString("Uredjaji"));
    QCOMPARE(BarValues(), (QList<qreal>{0.75, 0.5, 0.25}));   // "Prosecna iskoriscenost" holds numbers
    auto* kinds = Child<QComboBox>("VrstaCB");
    kinds->setFocus();
    QTest::keyClick(kinds, Qt::Key_Down);       // "Broj ulazaka" of facility 2 is "abc"
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.first().contains("abc"), qPrintable(messages_.first()));
    // Bars are added row by row until the bad cell stops the work: 12 is already in the chart, abc
    // raises the message, and the 7 of facility 3 is not reached. Its label list stops at the same
    // place.
    QCOMPARE(BarValues(), QList<qreal>{12});
    QCOMPARE(BarLabels(), QStringList{"1"});
    QVERIFY(Form().isVisible());
}

void tst_TAForm::aFailingCommandIsReportedAndTheProgramGoesOn()
{
    // A model file that is a folder cannot be read: the load ends with the error shown.
    QDir(dir_->path()).mkdir("odd.gps");
    Type("my model");
    Form().RunCommand([this] { Form().AMUcitaj(dir_->filePath("odd")); });
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.first().contains("odd.gps"), qPrintable(messages_.first()));
    // The text in the editor is replaced only after the file has been read, so a failed load loses
    // nothing.
    QCOMPARE(Child<QPlainTextEdit>("kod")->toPlainText(), QString("my model"));
    // The same through the menu: Save under a folder that does not exist.
    messages_.clear();
    Form().RunCommand([this] { Form().AMSnimi(dir_->filePath("no/such/folder/m")); });
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.first().contains("m.gps"));
}

void tst_TAForm::closingTheWindowWritesConfigDatThenAsks()
{
    // Without an unsaved edit there would be no question to answer with Cancel.
    Type("edited");
    QVERIFY(Form().Modified());
    answer_ = QMessageBox::Cancel;
    QVERIFY(!Form().close());
    QVERIFY(Form().isVisible());
    // The font is written before the question, so the file exists although the window stayed open.
    QVERIFY(QFile::exists(dir_->filePath("config.dat")));
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.first().startsWith(QString::fromUtf8("Dosadašnji podaci su bili modifikovani!")));
}

void tst_TAForm::theProgramMenuIsTheMenuComponent()
{
    auto* am = Child<TAutoMenu>("AM");
    QCOMPARE(am->Meni(), Child<QMenu>("Program1"));
    QVERIFY(am->Ukljuci_precicu());
    QCOMPARE(am->FajlPrecice(), QString("ZORVIK.ini"));
    QCOMPARE(am->Filter(), QString("GPSS models(*.gps)|*.GPS"));
    QVERIFY(!am->Naziv_sa_ekstenzijom());
    QVERIFY(am->Auto_promena_fonta());
    QCOMPARE(am->Max_velicina_fonta(), 25);
    QCOMPARE(am->Ako_Nema_Precice(), TPrecica::TANP_Ignorisi);
    QVERIFY(am->Naziv_programa().isEmpty());
    // The name set in the component has no folder; the list is placed in the program directory,
    // the temporary one here.
    QCOMPARE(am->Precica()->Naziv_Fajla(), dir_->filePath("ZORVIK.ini"));
    QVERIFY(!Child<QAction>("Auto_Stavka3")->isEnabled());   // no earlier models yet

    // the editor's edits mark the component's flag, which the workspace and the window read
    Type("x");
    QVERIFY(am->Modified());
    QVERIFY(Form().Modified());
    // Takes the place of the component's own boxes. The answers are queued beforehand and the
    // questions recorded, so the timer has nothing to do for them.
    TFakeMenuDialogs dialogs;
    am->SetDialogs(&dialogs);
    dialogs.Answers << TOdgovor::No;
    Child<QAction>("Auto_Stavka1")->trigger();   // New, after No to the question
    QCOMPARE(dialogs.Questions.size(), 1);
    QVERIFY(Child<QPlainTextEdit>("kod")->toPlainText().isEmpty());
    QVERIFY(!am->Modified());
    QCOMPARE(Form().windowTitle(), QString("Zorvik"));
    // The replacement is a local object and the window outlives it, so it is taken out before the
    // function ends.
    am->SetDialogs(nullptr);
}

void tst_TAForm::recentModelsAreKeptAcrossRuns()
{
    TFakeMenuDialogs dialogs;
    Child<TAutoMenu>("AM")->SetDialogs(&dialogs);
    Type("        GENERATE 10");
    dialogs.FileNames << dir_->filePath("banka.gps");
    // Saving under a new name puts the model into the list of recent ones.
    Child<QAction>("Auto_Stavka5")->trigger();
    QVERIFY(QFile::exists(dir_->filePath("banka.gps")));
    QCOMPARE(Form().windowTitle(), QString("Zorvik : banka"));
    form_.reset();   // the program ends: the list reaches its file
    // One path a line between the two bracketed lines, without the extension and in the system's
    // local encoding.
    QCOMPARE(QByteArray::fromStdString(ReadWholeFile(dir_->filePath("ZORVIK.ini").toStdString())),
             "[Spisak precica]\r\n" + dir_->filePath("banka").toLocal8Bit() + "\r\n[Kraj spiska precica]\r\n");

    // A second window over the same directory stands for the next start of the program; it knows
    // the model solely from the file.
    form_ = std::make_unique<TAForm>(*engine_, dir_->path().toStdString() + "/");
    auto* recent = Child<TAutoMenu>("AM")->PonovoMeni();
    QVERIFY(Child<QAction>("Auto_Stavka3")->isEnabled());
    QCOMPARE(recent->actions().size(), 1);
    // The entries are numbered from 1.
    QCOMPARE(recent->actions()[0]->text(), "1: " + dir_->filePath("banka"));
    recent->actions()[0]->trigger();
    QCOMPARE(Child<QPlainTextEdit>("kod")->toPlainText(), QString("        GENERATE 10"));
    QCOMPARE(Form().CurrentName(), dir_->filePath("banka").toStdString());
    QCOMPARE(Form().windowTitle(), QString("Zorvik : banka"));
}

void tst_TAForm::exitWritesConfigDatAndEndsTheProgram()
{
    TFakeMenuDialogs dialogs;
    Child<TAutoMenu>("AM")->SetDialogs(&dialogs);
    QVERIFY(!QFile::exists(dir_->filePath("config.dat")));
    Child<QAction>("Auto_Stavka9")->trigger();
    QVERIFY(QFile::exists(dir_->filePath("config.dat")));
    QVERIFY(dialogs.Questions.isEmpty());   // nothing unsaved
    // The replacement counts the request to end the program and does not carry it out, so the test
    // can go on and look at the window.
    QCOMPARE(dialogs.Terminations, 1);
    QVERIFY(Form().isVisible());   // the window goes only with the application
    Child<TAutoMenu>("AM")->SetDialogs(nullptr);
}

void tst_TAForm::aboutShowsTheAboutWindowOnly()
{
    TFakeMenuDialogs dialogs;
    Child<TAutoMenu>("AM")->SetDialogs(&dialogs);
    Child<TAutoMenu>("AM")->SetNaziv_programa("Zorvik");   // even with a text of its own, the host decides
    int shown = 0;
    Form().SetAbout([&] { ++shown; });
    Child<QAction>("Auto_Stavka8")->trigger();
    QCOMPARE(shown, 1);
    QVERIFY(dialogs.Messages.isEmpty());
    Child<TAutoMenu>("AM")->SetDialogs(nullptr);
}

void tst_TAForm::simulatingAnExampleShowsItsTablesAndCharts()
{
    // The program's own assembler and simulator over an example model.
    QVERIFY(CopyMessageFiles(*dir_));
    // The window over the fake engine is destroyed here. The answerer still serves, since it looks
    // for the application's active modal window and not for one window's.
    form_ = BuiltInForm(*dir_);
    form_->resize(1000, 700);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QFile model(qEnvironmentVariable("ZORVIK_SOURCE_DIR") + "/examples/transit.gps");
    QVERIFY(model.open(QIODevice::ReadOnly));
    Child<QPlainTextEdit>("kod")->setPlainText(QString::fromLatin1(model.readAll()));

    Simulate();
    QCOMPARE(messages_.size(), 1);   // the simulator's end message
    QVERIFY(Child<QPlainTextEdit>("greske")->toPlainText().contains("No errors detected"));
    QVERIFY(Child<QTextEdit>("Rezultati")->toPlainText().startsWith("ZORVIK/DRALO Ver. 4.0, Simulating results"));
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 2);
    QStringList tables;
    for (int i = 0; i < Child<QComboBox>("TabelaCB")->count(); ++i)
        tables << Child<QComboBox>("TabelaCB")->itemText(i);
    QCOMPARE(tables, (QStringList{"Tabela1", "Redovi", "Uredjaji"}));
    QCOMPARE(BarLabels(), (QStringList{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "Overflow"}));
    // The eleven frequencies add up to 500, the number of observations in the table.
    QCOMPARE(BarValues(), (QList<qreal>{7, 138, 149, 78, 44, 41, 18, 1, 2, 8, 14}));
    // The grid's columns share the host sheet's width.
    QCOMPARE(Child<QTableWidget>("sgTabela")->columnWidth(0), Form().centralWidget()->width() / 7 - 3);

    ChooseTable(1);
    QCOMPARE(Child<QComboBox>("VrstaCB")->currentText(), QString("Broj ulazaka"));
    QCOMPARE(BarLabels(), QStringList{"1"});
    QCOMPARE(BarValues(), QList<qreal>{505});
}

void tst_TAForm::withoutAPrinterPrintingSaysSo()
{
    // The message can appear only where the system lists no printer.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer");
    // An empty source takes away the PDF printer set by init, so the window turns to the printers
    // of the system.
    Form().SetPrinterSource({});
    Type("        GENERATE 10");
    Simulate();
    messages_.clear();
    Child<QAction>("Stampajrezlutate1")->trigger();
    QTest::mouseClick(Child<QPushButton>("Stampaj"), Qt::LeftButton);
    // Two commands, the report from the menu and the chart from its button, give one message each.
    QCOMPARE(messages_, (QStringList{"Nije instaliran nijedan stampac!", "Nije instaliran nijedan stampac!"}));
}

void tst_TAForm::theSplashComesOnTheFirstActivationOnly()
{
    // A separate window, because the one from init has been shown and activated before a splash
    // could be set.
    TAForm other(*engine_, dir_->path().toStdString() + "/");
    int shown = 0;
    QPoint during;
    // Notes the window's position from inside the splash, which is the one moment when it is moved
    // away.
    other.SetSplash([&] { ++shown, during = other.pos(); });
    other.move(52, 223);
    other.show();
    other.activateWindow();
    QTRY_COMPARE(shown, 1);
    QCOMPARE(during, QPoint(2000, 2000));   // kept off the screen while the splash shows
    QCOMPARE(other.pos(), QPoint(52, 223));
    // Activation has to leave the window and come back for a second one to happen; activating a
    // window that is already active would prove nothing.
    Form().activateWindow();
    QTRY_VERIFY(Form().isActiveWindow());
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    QCOMPARE(shown, 1);
}

void tst_TAForm::aboutAndDiagramItemsOpenTheirWindows()
{
    int about = 0, diagram = 0;
    Form().SetAbout([&] { ++about; });
    // Stands for the diagram window: it hands over a finished translation, as that window does
    // when the user accepts it.
    Form().SetDiagramWindow([&] {
        ++diagram;
        Form().ReplaceSourceText(" SIMULATE\n GENERATE 10\n END");
    });
    Child<QAction>("Auto_Stavka8")->trigger();
    QCOMPARE(about, 1);
    QVERIFY(messages_.isEmpty());   // the menu shows no text of its own
    // Leaves the source page first, so that its being current afterwards is the work of the
    // command.
    Child<QTabWidget>("PageControl")->setCurrentIndex(2);
    Child<QAction>("UnosGPSSprogramaprekografickogblokdijagrama1")->trigger();
    QCOMPARE(diagram, 1);
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 0);
    // The translation is the model's text at once, an edit not yet saved.
    QCOMPARE(Form().Workspace().SourceText(), (TLines{" SIMULATE", " GENERATE 10", " END"}));
    QVERIFY(Form().Modified());
    QVERIFY(Form().Workspace().ResultsStale());
    // A run takes its source from the same text and must hand it back unchanged, line for line.
    Simulate();
    QCOMPARE(Form().Workspace().SourceText(), (TLines{" SIMULATE", " GENERATE 10", " END"}));
}

namespace {

/// Fails the way a command might: an input/output error thrown out of an event.
class TFailingObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Only the posted user event throws; other events, such as those Qt sends to the object by
        // itself, are handled as usual.
        if (e->type() == QEvent::User)
            throw EInOutError("Datoteka ne moze da se upise: \"m.gps\": No space left on device");
        return QObject::event(e);
    }
};

}   // namespace

void tst_TAForm::theGeneralHandlerShowsWhatACommandLetThrough()
{
    // A plain application object has no handler for exceptions, and the one thrown below would
    // then leave the event loop and end the test program.
    QVERIFY(dynamic_cast<TZorvikApplication*>(QCoreApplication::instance()));
    TFailingObject failing;
    // Posted, not sent, so that it is delivered from the event loop through the application
    // object. Qt owns and deletes a posted event.
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_COMPARE(messages_.size(), 1);
    QVERIFY(messages_.first().contains("No space left on device"));
    // The program goes on: the next command runs as usual.
    Child<QAction>("Stampajrezlutate1")->trigger();
    QCOMPARE(messages_.last(), QString("Nema rezultata koji bi mogli da se stampaju!"));
}

// The tests run under the program's own application object, so its general error handler is in place.
int main(int argc, char** argv)
{
    // Must exist before the test object, which holds a timer and goes on to make windows. The
    // usual test macro would create a plain QApplication in its place.
    TZorvikApplication app(argc, argv);
    tst_TAForm test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_TAForm.moc"

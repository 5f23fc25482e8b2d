// The main window's everyday desk over the program's own assembler and simulator: a run on the worker
// thread with its status line and its stop, errors to jump to, the editor's margin and colours, Find
// and Replace, and results saved as PDF and CSV.
#include "Main.h"
#include "MainEditor.h"
#include "MainWorkspaceSyntax.h"
#include "MenuKitDialogs.h"
#include "tst_BuiltInForm.h"

#include "uFileWrite.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QtCharts/QChartView>
#include <QtTest>

#include <clocale>
#include <functional>
#include <memory>

// Drives a whole TAForm through its named controls and checks what a user would see: message
// boxes, status line, tabs, editor and saved files. Boxes and file dialogs block the call that
// opens them, so the repeating timer answerer_ records and answers them from inside their event
// loops. A second timer, during_, lets a test look at a simulation before Simulate() has returned.
// A test sets answer_ or fileAnswer_ before the action that asks. init() gives each test a fresh
// form, and cleanup() silences both timers before that form goes.
class tst_TAFormDesk : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aStoppedRunEndsWithTheReportOfTheBatchesFinished();
    void closingDuringARunAsksToStopItFirst();
    void theStatusLineShowsTheRunsFiguresAtEachMessage();
    void aRunErrorNamesItsBlockAndLineAndF8GoesThere();
    void theListingsErrorLineLeadsToTheSource_data();
    void theListingsErrorLineLeadsToTheSource();
    void theEditorColoursEachKindOfWord();
    void theMarginNamesTheLineClickedAndMarksLines();
    void theCaptionMarksUnsavedWork();
    void findAndReplaceChangeTheModel();
    void theReportAndTheChartAreSavedAsPdf();
    void theGridIsCopiedAsTabsAndSavedAsCsv();
    void aLoneBarTakesAThirdOfThePlotAtMost();
    void questionsAndFileDialogsSpeakSerbian();
    void buttonCaptionsKeepClearOfTheirBorders();

private:
    // Looks the control up by object name at every call, so no pointer outlives the form of one
    // test.
    template <class T> T* Child(const char* name) { return FindControl<T>(*form_, name); }
    // Document block n is then source line n counted from 0, which the tests on errors, colours
    // and the margin build on.
    void SetSource(const QString& text) { Child<QPlainTextEdit>("kod")->setPlainText(text); }
    // Returns only after the run has ended and its boxes have been answered, so messages_ can be
    // compared on the next line.
    void Simulate() { Child<QAction>("Simuliraj1")->trigger(); }
    QString Status() { return Child<QLabel>("StatusLinija")->text(); }
    QString PdfText(const QString& path);
    /// Runs `check` once while the run goes, when `ready` first holds; it is asked every 10 ms.
    void WhileRunning(std::function<bool()> ready, std::function<void()> check);

    std::unique_ptr<QTemporaryDir> dir_;
    QString oldCurrent_;
    std::unique_ptr<TAForm> form_;
    QTimer answerer_;
    // Texts of the answered message boxes, in the order they appeared.
    QStringList messages_;
    // Runs parallel to messages_: entry i is the status line as it stood while box i was still
    // open.
    QStringList statusAtMessage_;
    QStringList buttons_;   ///< of every box answered
    QStringList labels_;    ///< of every file dialog answered
    // The button to press in a message box; a box that lacks it gets its first button pressed
    // instead.
    QMessageBox::StandardButton answer_ = QMessageBox::Ok;
    // Typed into the next file dialog. init() does not reset it, so a test that opens such a
    // dialog sets it first.
    QString fileAnswer_;
    QTimer during_;
};

// Qt Test runs all the tests on one object, so the records and the answer left by the test before
// are reset here.
void tst_TAFormDesk::init()
{
    QVERIFY(OpenBuiltInForm(dir_, form_, oldCurrent_));
    messages_.clear();
    statusAtMessage_.clear();
    buttons_.clear();
    labels_.clear();
    answer_ = QMessageBox::Ok;
    answerer_.setInterval(20);
    // The timer ticks inside the event loop of a modal dialog too, which is the only way to reach
    // a dialog while the test itself waits in the call that opened it.
    connect(&answerer_, &QTimer::timeout, this, [this] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); files && files->isVisible()) {
            // The labels have to be read before Return closes the dialog. The order here, look in,
            // file name, accept, reject, is the one the test of the Serbian captions compares.
            labels_ << files->labelText(QFileDialog::LookIn) << files->labelText(QFileDialog::FileName)
                    << files->labelText(QFileDialog::Accept) << files->labelText(QFileDialog::Reject);
            // This is the name field of Qt's own file dialog; a native dialog has no such child.
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            name->setText(fileAnswer_);
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box can be the active modal widget shortly before it is shown; the tick then does
        // nothing and the next one tries again.
        if (!box || !box->isVisible())
            return;
        // Everything is recorded before the click, because the click closes the box and lets the
        // form go on to its next status text.
        messages_ << box->text();
        statusAtMessage_ << Status();
        for (QAbstractButton* b : box->buttons())
            buttons_ << b->text();
        // button() gives null when the box has no such button. With answer_ at No, a box that has
        // only OK is closed by its OK.
        QAbstractButton* button = box->button(answer_);
        (button ? button : box->buttons().first())->click();
    });
    answerer_.start();
}

// The timers stop before the form is closed, so no tick can look for controls on a form that is
// gone. Disconnecting matters as well: init() connects a new lambda each time, and the old ones
// would otherwise pile up on the same timer.
void tst_TAFormDesk::cleanup()
{
    during_.stop();
    during_.disconnect();
    answerer_.stop();
    answerer_.disconnect();
    CloseBuiltInForm(dir_, form_, oldCurrent_);
}

// Call it before Simulate(): it only arms the timer and returns, and the ticks come while
// Simulate() is waiting for the run. The lambdas may capture the test's locals by reference, since
// they are called only during a run and the test is then still inside Simulate().
void tst_TAFormDesk::WhileRunning(std::function<bool()> ready, std::function<void()> check)
{
    during_.stop();
    during_.disconnect();
    during_.setInterval(10);
    connect(&during_, &QTimer::timeout, this, [this, ready, check] {
        // The test for a run comes first, so `ready` is never asked about a status line left from
        // before or after it.
        if (!form_->Workspace().Running() || !ready())
            return;
        // Stopped before the check, because the check may open a modal box, and its event loop
        // would let this timer fire again and repeat the check.
        during_.stop();
        check();
    });
    during_.start();
}

// Gives the text of a PDF as the pdftotext program lays it out; the last argument "-" sends it to
// standard output. A failure comes back as text too, so the caller's search fails and prints the
// reason.
QString tst_TAFormDesk::PdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    // False also when the program could not be started or needed more than 20 seconds.
    if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0)
        return "pdftotext failed: " + pdftotext.readAllStandardError();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The first batch ends after 5 terminations; the second asks for 999999999, so it is still going
// when Esc arrives. The final report may therefore hold the first batch alone.
void tst_TAFormDesk::aStoppedRunEndsWithTheReportOfTheBatchesFinished()
{
    const QString model = " SIMULATE\n GENERATE 10\n TERMINATE 1\n START 5\n RESET\n GENERATE 1\n"
                          " TERMINATE 1\n START 999999999\n END";
    SetSource(model);
    bool sawRun = false;
    // Waiting for the second batch guarantees that the first is complete and has figures to
    // report.
    WhileRunning([this] { return Status().contains("serija 2 od 2"); }, [&] {
        // the window is live and what would change the model waits
        sawRun = true;
        QVERIFY(Child<QPlainTextEdit>("kod")->isReadOnly());
        QVERIFY(!Child<QAction>("Simuliraj1")->isEnabled());
        QVERIFY(!Child<QAction>("Auto_Stavka1")->isEnabled());
        QVERIFY(!Child<QAction>("Auto_Stavka4")->isEnabled());
        QVERIFY(!Child<QAction>("UnosGPSSprogramaprekografickogblokdijagrama1")->isEnabled());
        QVERIFY(!Child<QComboBox>("TabelaCB")->isEnabled());
        QVERIFY(!Child<QAction>("Zameni1")->isEnabled());
        QVERIFY(Child<QProgressBar>("NapredakSimulacije")->isVisible());
        // Painting the whole window in the middle of a run shows that drawing does not wait for
        // the worker.
        QVERIFY(!form_->grab().isNull());
        // Esc, as the user stops it
        QTest::keyClick(form_.get(), Qt::Key_Escape);
    });
    Simulate();
    // Without this the test would pass unnoticed if the run had ended before the check was called,
    // since the checks inside would never have been made.
    QVERIFY(sawRun);
    QCOMPARE(messages_, QStringList{"Simulacija je prekinuta"});
    const QString report = Child<QTextEdit>("Rezultati")->toPlainText();
    // One transaction every 10 units and 5 terminations put the clock at 5 x 10 = 50. A second
    // "Relative clock" would mean that the unfinished batch was reported as well.
    QCOMPARE(report.count("Relative clock"), 1);
    QVERIFY2(report.contains("Relative clock           50"), qPrintable(report));
    // Only the beginning is compared, because the figures after it depend on the moment the stop
    // took effect.
    QVERIFY2(Status().startsWith("Simulacija je prekinuta na zahtev korisnika: serija 2"), qPrintable(Status()));
    // nothing of the model is lost, and the window takes commands again
    QCOMPARE(Child<QPlainTextEdit>("kod")->toPlainText(), model);
    QVERIFY(!Child<QPlainTextEdit>("kod")->isReadOnly());
    QVERIFY(Child<QAction>("Simuliraj1")->isEnabled());
    QVERIFY(!Child<QAction>("Prekini1")->isEnabled());
    QVERIFY(Child<QAction>("Auto_Stavka1")->isEnabled());
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 2);
}

// No is the answer to the closing question. The same answer_ is tried on the end message, where
// the first button serves if there is no No.
void tst_TAFormDesk::closingDuringARunAsksToStopItFirst()
{
    SetSource(" SIMULATE\n GENERATE 1\n TERMINATE 1\n START 999999999\n END");
    answer_ = QMessageBox::No;
    bool asked = false;
    WhileRunning([this] { return Status().contains("serija 1"); }, [&] {
        asked = true;
        // close() asks in a modal box and so blocks inside the during_ handler; answerer_ still
        // ticks there and answers it.
        form_->close();   // No: the run goes on
        QVERIFY(form_->Workspace().Running());
        QVERIFY(form_->isVisible());
        // The run has to be ended here, or Simulate() below would wait for 999999999 terminations.
        Child<QAction>("Prekini1")->trigger();
    });
    Simulate();
    QVERIFY(asked);
    // The question comes first and the end message second; refusing to close adds no message of
    // its own.
    QCOMPARE(messages_.size(), 2);
    QVERIFY2(messages_[0].contains("Simulacija je u toku"), qPrintable(messages_[0]));
    QCOMPARE(messages_[1], QString("Simulacija je prekinuta"));
    QVERIFY(form_->isVisible());
}

// Arrivals at 10, 20, 30, 40 and 50 end the batch at clock 50 with 5 of 5. Those figures must
// still stand while the end message is open, and give way to the closing text only after it is
// answered.
void tst_TAFormDesk::theStatusLineShowsTheRunsFiguresAtEachMessage()
{
    SetSource(" SIMULATE\n GENERATE 10\n TERMINATE 1\n START 5\n END");
    Simulate();
    QCOMPARE(messages_, QStringList{"Simulacija je uspesno zavrsena"});
    QCOMPARE(statusAtMessage_, QStringList{"Simulacija je u toku: serija 1 od 1, sat 50, zavrseno 5 od 5"});
    QCOMPARE(Status(), QString("Simulacija je uspesno zavrsena"));
}

void tst_TAFormDesk::aRunErrorNamesItsBlockAndLineAndF8GoesThere()
{
    SetSource("* a negative time at the second block\nNEG VARIABLE 5-C1\n SIMULATE\n GENERATE 10\n"
              " ADVANCE V$NEG\n TERMINATE 1\n START 1\n END");
    Simulate();
    QCOMPARE(messages_.size(), 2);
    QVERIFY2(messages_[0].startsWith("**** Error 23"), qPrintable(messages_[0]));
    QCOMPARE(messages_[1], QString("Simulacija je prekinuta"));   // in order, each waited for
    QCOMPARE(Status(), QString("Simulacija je prekinuta greskom 23: transakcija u bloku 1 (red 4), "
                               "ulazi u blok 2 (red 5)"));
    Child<QAction>("IdiNaGresku1")->trigger();
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 0);
    auto* kod = Child<QPlainTextEdit>("kod");
    QCOMPARE(kod->textCursor().blockNumber(), 4);
    QCOMPARE(kod->textCursor().positionInBlock(), 0);
}

// The column is the 0-based cursor position expected in the editor, and may equal the length of
// the line.
void tst_TAFormDesk::theListingsErrorLineLeadsToTheSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("line");     ///< 0-based block
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("byKey");   ///< Enter on the line, not a double click
    // In " ADVANCE 5,ABC" the name fills positions 11 to 13, so column 14 is the end of the line
    // and the caret stands under the C.
    QTest::newRow("a name for a constant, by double click") << " SIMULATE\n ADVANCE 5,ABC\n END" << 1 << 14 << false;
    // In " SEIZE šalter" the name begins at position 7, so the caret stands under the space at 6.
    // The letter takes two bytes in UTF-8 but is one position in the editor, so a place counted in
    // bytes would go wrong after it.
    QTest::newRow("a Serbian letter where a name begins, by Enter")
        << QString::fromUtf8("* šalter\n SIMULATE\n SEIZE šalter\n END") << 2 << 7 << true;
}

// Finds the caret line in the listing, checks that it points at the right character, then acts on
// the source line above it and expects the cursor at the same place in the editor.
void tst_TAFormDesk::theListingsErrorLineLeadsToTheSource()
{
    QFETCH(QString, source);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(bool, byKey);
    SetSource(source);
    Simulate();
    QCOMPARE(messages_, QStringList{"U modelu ima gresaka!!!"});
    auto* greske = Child<QPlainTextEdit>("greske");
    // the caret stands under the character before the place
    const QStringList shown = greske->toPlainText().split('\n');
    // The list search needs a match of the whole string, hence the ".*" at the end. It gives -1
    // when there is no such line, and 0 would leave no source line above, so both are refused
    // below.
    const int caretLine = static_cast<int>(shown.indexOf(QRegularExpression("^ *\\^ Error.*")));
    QVERIFY(caretLine > 0);
    const QString sourceLine = source.split('\n')[line];
    const qsizetype caret = shown[caretLine].indexOf('^');
    QCOMPARE(shown[caretLine - 1].at(caret), sourceLine.at(column - 1));
    // The cursor goes to the listing's copy of the source line, not to the line with the caret.
    QTextCursor on(greske->document()->findBlockByNumber(caretLine - 1));
    greske->setTextCursor(on);
    if (byKey) {
        greske->setFocus();
        QTest::keyClick(greske, Qt::Key_Return);
    } else {
        // cursorRect is in viewport coordinates, and a text edit receives its mouse events through
        // the viewport, so the click is sent there.
        const QRect box = greske->cursorRect(on);
        QTest::mouseDClick(greske->viewport(), Qt::LeftButton, {}, box.center());
    }
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 0);
    auto* kod = Child<QPlainTextEdit>("kod");
    QCOMPARE(kod->textCursor().blockNumber(), line);
    QCOMPARE(kod->textCursor().positionInBlock(), column);
}

// Positions are counted from 0 in each line. In the third line, for example, Q$LINE begins at 8
// and the 5 stands at 15.
void tst_TAFormDesk::theEditorColoursEachKindOfWord()
{
    SetSource("* remark\nBANK QUEUE LINE\n TEST L Q$LINE,5,AWAY\n GENERATE 10,FN$EXPO");
    auto* kod = Child<QPlainTextEdit>("kod");
    auto colourAt = [kod](int line, int position) {
        const QTextBlock block = kod->document()->findBlockByNumber(line);
        // A syntax highlighter keeps its colours in the layout of the block, not in the character
        // formats of the document, so they are read from there. A position outside every range
        // gives an invalid colour, which is how an uncoloured name is recognised.
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (position >= range.start && position < range.start + range.length)
                return range.format.foreground().color();
        return QColor();
    };
    auto colourOf = [](TGpssClass c) { return TGpssHighlighter::FormatOf(static_cast<int>(c)).foreground().color(); };
    QCOMPARE(colourAt(0, 3), colourOf(TGpssClass::Comment));
    QCOMPARE(colourAt(1, 0), colourOf(TGpssClass::Label));
    QCOMPARE(colourAt(1, 6), colourOf(TGpssClass::Operation));
    QCOMPARE(colourAt(1, 12), QColor());   // a name
    QCOMPARE(colourAt(2, 8), colourOf(TGpssClass::Sna));
    QCOMPARE(colourAt(2, 15), colourOf(TGpssClass::Number));
    QCOMPARE(colourAt(3, 11), colourOf(TGpssClass::Number));
    QCOMPARE(colourAt(3, 13), colourOf(TGpssClass::Sna));
    // the colours differ from one kind to the next, and are no part of the saved text
    QSet<QRgb> colours;
    // Five codes, 0 to 4, must leave five different colours in the set; two equal ones would make
    // it smaller.
    for (int c = 0; c < 5; ++c)
        colours << TGpssHighlighter::FormatOf(c).foreground().color().rgb();
    QCOMPARE(colours.size(), 5);
    // The name is given without an extension and the file gets ".gps". Lines are saved with CR LF,
    // and the last one is ended too although the editor text has no final line break.
    form_->AMSnimi(dir_->filePath("boje"));
    QCOMPARE(QByteArray::fromStdString(ReadWholeFile(dir_->filePath("boje.gps").toStdString())),
             QByteArray("* remark\r\nBANK QUEUE LINE\r\n TEST L Q$LINE,5,AWAY\r\n GENERATE 10,FN$EXPO\r\n"));
}

void tst_TAFormDesk::theMarginNamesTheLineClickedAndMarksLines()
{
    SetSource(" SIMULATE\n GENERATE 10\n TERMINATE 1\n START 1\n END");
    auto* kod = form_->findChild<TModelEditor*>("kod");
    QVERIFY(kod);
    QWidget* margin = kod->LineNumberArea();
    QVERIFY(margin->isVisible());
    // There is room for three digits even though this model has only five lines.
    QVERIFY(margin->width() >= kod->fontMetrics().horizontalAdvance("999"));
    // QRect::right() is the last column inside the rectangle, so the text area starts one pixel
    // after it.
    QCOMPARE(kod->viewport()->geometry().left(), margin->geometry().right() + 1);
    QSignalSpy clicked(kod, &TModelEditor::LineNumberClicked);
    // Its vertical position is used in the margin as well, which holds because both show the same
    // line at the same height.
    const QRect third = kod->cursorRect(QTextCursor(kod->document()->findBlockByNumber(2)));
    QTest::mouseClick(margin, Qt::LeftButton, {}, QPoint(margin->width() / 2, third.center().y()));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toInt(), 3);
    kod->SetLineMarked(3, true);
    kod->SetLineMarked(5, true);
    kod->SetLineMarked(5, false);
    QCOMPARE(kod->MarkedLines(), QList<int>{3});
    // the mark is drawn in red beside the number
    const QImage picture = margin->grab().toImage();
    int red = 0;
    for (int y = third.top(); y <= third.bottom(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            red += picture.pixelColor(x, y).red() > 150 && picture.pixelColor(x, y).green() < 80;
    QVERIFY(red > 10);
    kod->ClearLineMarks();
    QVERIFY(kod->MarkedLines().isEmpty());
}

// The text is typed rather than set, so the caption has to react to ordinary editing. An unnamed
// model shows only the star; a saved one shows its name without the extension, and the star
// returns with the next key.
void tst_TAFormDesk::theCaptionMarksUnsavedWork()
{
    auto* kod = Child<QPlainTextEdit>("kod");
    kod->setFocus();
    QTest::keyClicks(kod, " END");
    QCOMPARE(form_->windowTitle(), QString("Zorvik *"));
    fileAnswer_ = dir_->filePath("banka.gps");
    Child<QAction>("Auto_Stavka4")->trigger();   // Ctrl+S's item: Save asks for a name first
    QTRY_COMPARE(form_->windowTitle(), QString("Zorvik : banka"));
    QTest::keyClicks(kod, "x");
    QCOMPARE(form_->windowTitle(), QString("Zorvik : banka *"));
}

// Find and Replace share one dialog object, so the pointer found at first stays in use after Find
// is opened.
void tst_TAFormDesk::findAndReplaceChangeTheModel()
{
    SetSource(" GENERATE 10\n QUEUE RED\n DEPART red\n END");
    Child<QAction>("Zameni1")->trigger();
    auto* dialog = form_->findChild<TFindDialog*>("TrazenjeDialog");
    QVERIFY(dialog && dialog->isVisible());
    dialog->findChild<QLineEdit*>("Trazi")->setText("RED");
    dialog->findChild<QLineEdit*>("ZameniSa")->setText("SALTER");
    QVERIFY(dialog->FindNext());
    QCOMPARE(Child<QPlainTextEdit>("kod")->textCursor().selectedText(), QString("RED"));
    // "RED" and "red" are both replaced, and the one already selected by FindNext is counted too.
    QCOMPARE(dialog->ReplaceAll(), 2);   // case does not count unless asked
    QCOMPARE(Child<QPlainTextEdit>("kod")->toPlainText(), QString(" GENERATE 10\n QUEUE SALTER\n DEPART SALTER\n END"));
    QVERIFY(form_->Modified());
    QVERIFY(form_->Workspace().ResultsStale());
    // A search without a hit returns false and tells the user in the dialog's own label, not in a
    // message box.
    dialog->findChild<QLineEdit*>("Trazi")->setText("nowhere");
    QVERIFY(!dialog->FindNext());
    QCOMPARE(dialog->findChild<QLabel*>("Ishod")->text(), QString("Nije nadjeno"));
    // Find alone has no replace field
    Child<QAction>("Trazi1")->trigger();
    QVERIFY(!dialog->findChild<QLineEdit*>("ZameniSa")->isVisible());
}

// Both savings ask for a file name, which answerer_ types from fileAnswer_, so it is changed
// between the two.
void tst_TAFormDesk::theReportAndTheChartAreSavedAsPdf()
{
    SetSource(" SIMULATE\n GENERATE 10\n QUEUE RED\n DEPART RED\n TERMINATE 1\n START 5\n END");
    Simulate();
    fileAnswer_ = dir_->filePath("izvestaj.pdf");
    Child<QAction>("SacuvajRezultatePDF1")->trigger();
    QString text = PdfText(fileAnswer_);
    QVERIFY2(text.contains(QRegularExpression("Relative clock\\s+50\\s+Absolute clock\\s+50")), qPrintable(text));

    Child<QTabWidget>("PageControl")->setCurrentIndex(3);
    Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // The chart has just come to the front; the pause lets it be laid out and painted before it is
    // saved.
    QTest::qWait(50);
    fileAnswer_ = dir_->filePath("grafikon.pdf");
    QTest::mouseClick(Child<QPushButton>("SacuvajPDF"), Qt::LeftButton);
    text = PdfText(fileAnswer_);
    // the legend and both axis titles: the data kind, the rows' entity, the charted column's header
    QVERIFY2(text.contains("Broj ulazaka"), qPrintable(text));
    QVERIFY2(text.contains("Ukupno ulazaka"), qPrintable(text));
    // The match respects case and needs a whole word, so the queue's own name RED in the chart
    // cannot stand in for the axis title.
    QVERIFY2(text.contains(QRegularExpression("\\bRed\\b")), qPrintable(text));
    QVERIFY(messages_.size() == 1);   // only the run's end message: no "no printer"
}

void tst_TAFormDesk::theGridIsCopiedAsTabsAndSavedAsCsv()
{
    SetSource(" SIMULATE\n GENERATE 10\n QUEUE RED\n DEPART RED\n TERMINATE 1\n START 5\n END");
    Simulate();
    auto* grid = Child<QTableWidget>("sgTabela");
    // isHidden() is false for a grid on a tab that is not in front, where isVisible() would be
    // false as well.
    QVERIFY(!grid->isHidden());
    // Emptied first, so text from an earlier copy cannot pass for the result.
    QApplication::clipboard()->clear();
    QTest::mouseClick(Child<QPushButton>("KopirajTabelu"), Qt::LeftButton);
    const QStringList rows = QApplication::clipboard()->text().split("\r\n");
    // Splitting after the last CR LF leaves one empty string, hence one more than the rows.
    QCOMPARE(rows.size(), grid->rowCount() + 1);   // each row ends its line
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QStringList cells = rows[r].split('\t');
        QCOMPARE(cells.size(), grid->columnCount());
        // A cell without an item must be copied as an empty field, so that the columns keep their
        // places.
        for (int c = 0; c < grid->columnCount(); ++c)
            QCOMPARE(cells[c], grid->item(r, c) ? grid->item(r, c)->text() : QString());
    }
    fileAnswer_ = dir_->filePath("redovi.csv");
    QTest::mouseClick(Child<QPushButton>("SacuvajCSV"), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(fileAnswer_));
    const QString csv = QString::fromLatin1(QByteArray::fromStdString(ReadWholeFile(fileAnswer_.toStdString())));
    // Turning tabs into commas gives the same file only while no cell contains a comma, a quote or
    // a line break.
    QCOMPARE(csv, QApplication::clipboard()->text().replace('\t', ','));   // no cell needs quotes here
}

// One queue gives one bar, which would fill the plot if bars took all the width they could.
void tst_TAFormDesk::aLoneBarTakesAThirdOfThePlotAtMost()
{
    SetSource(" SIMULATE\n GENERATE 10\n QUEUE RED\n DEPART RED\n TERMINATE 1\n START 5\n END");
    Simulate();
    Child<QTabWidget>("PageControl")->setCurrentIndex(3);
    Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QTest::qWait(100);
    auto* view = Child<QWidget>("chart");
    QChart* chart = static_cast<QChartView*>(view)->chart();
    const QImage picture = view->grab().toImage();
    const QRectF plot = chart->plotArea();
    // A quarter of the height above the bottom, since y grows downwards; the bar is taller than
    // that, so this single row of pixels crosses it.
    const int y = static_cast<int>(plot.bottom() - plot.height() / 4);
    int blue = 0;
    // The count of blue pixels is the width of the bar; the comparison below allows one more for
    // rounding.
    for (int x = static_cast<int>(plot.left()); x < static_cast<int>(plot.right()); ++x)
        blue += picture.pixelColor(x, y) == QColor(0, 0, 255);
    QVERIFY2(blue > 0 && blue <= plot.width() / 3 + 1, qPrintable(QString::number(blue)));
}

// The first question offers three buttons and the second two, or the other way round: five in all
// with a single Otkazi. They are sorted because their order in a box depends on the platform.
void tst_TAFormDesk::questionsAndFileDialogsSpeakSerbian()
{
    answer_ = QMessageBox::No;
    QCOMPARE(QtMenuKitDialogs().Ask("Da li?", true), TOdgovor::No);
    QCOMPARE(QtMenuKitDialogs().Ask("Da li?", false), TOdgovor::No);
    buttons_.sort();
    QCOMPARE(buttons_, (QStringList{"Da", "Da", "Ne", "Ne", "Otkazi"}));
    fileAnswer_ = dir_->filePath("a.gps");
    // The file must exist before the first dialog, since a dialog for opening does not accept a
    // missing name.
    WriteFileReplacing(fileAnswer_.toStdString(), " END\r\n");
    QVERIFY(QtMenuKitDialogs().OpenFileName({"Ucitaj", "", "GPSS models(*.gps)|*.GPS"}));
    QVERIFY(QtMenuKitDialogs().SaveFileName({"Snimi", "", "GPSS models(*.gps)|*.GPS"}, false));
    QCOMPARE(labels_, (QStringList{"Trazi u:", "Naziv fajla:", "Otvori", "Otkazi",
                                   "Trazi u:", "Naziv fajla:", "Snimi", "Otkazi"}));
}

// A caption 60 pixels wide in a font averaging 7 needs a button of at least 60 + 14 + 12 = 86
// pixels.
void tst_TAFormDesk::buttonCaptionsKeepClearOfTheirBorders()
{
    Child<QTabWidget>("PageControl")->setCurrentIndex(3);
    Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QTest::qWait(50);
    for (const char* name : {"Kopiraj", "Stampaj", "SacuvajPDF"}) {
        auto* button = Child<QPushButton>(name);
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(button->width() >= text + 2 * button->fontMetrics().averageCharWidth() + 12, name);
    }
}

// Makes the application object and runs the private slots in the order declared. The .moc file is
// included because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_TAFormDesk)
#include "tst_TAFormDesk.moc"

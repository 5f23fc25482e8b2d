// Tests of the diagram window: adding, arranging, opening, saving, clearing and translating.
#include "MenuKitFileDialog.h"
#include "UFormDijagram.h"
#include "UFormDijagramModel.h"
#include "uFileWrite.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

// Answers the window's modal dialogs while a test runs: a file dialog gets the next queued name,
// a message box is recorded and closed.
class TModalAnswerer : public QObject {
public:
    TModalAnswerer()
    {
        // The tests check results right after the click that opens a dialog, so the answer has to
        // come while the dialog is still running. A timer gets its turn in the dialog's event
        // loop.
        connect(&FTimer, &QTimer::timeout, this, &TModalAnswerer::Poll);
        FTimer.start(20);
    }
    QStringList FileNames;   // answers for the file dialogs, in order
    QStringList Messages;    // the texts of the message boxes seen

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Skips a dialog already answered but still closing, and the usual tick with no dialog at
        // all, where both are null. Once the dialog is gone the next tick stores null, so a later
        // one is answered afresh.
        if (modal == FHandled)
            return;
        FHandled = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Recorded before the click, which closes the box.
            Messages << box->text();
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // An empty queue means the user cancels; tests rely on this by queueing nothing.
            if (FileNames.isEmpty()) {
                dialog->reject();
                return;
            }
            // The name of the input line inside Qt's own file dialog; a native dialog would have
            // no such child.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(FileNames.takeFirst());
            QTest::keyClick(name, Qt::Key_Return);
        }
    }

    QTimer FTimer;
    // Clears itself when the dialog is deleted, so a new dialog at the same address is not taken
    // for the handled one.
    QPointer<QWidget> FHandled;
};

// Serves both as the exact result of a save and as input for opening. The TERMINATE labelled KRAJ
// follows its TRANSFER directly, as its branch.
const QByteArray kSixSymbols =
    "generate~~10~\r\nadvance~~5~\r\ntransfer~~.3~KRAJ~\r\nterminate~KRAJ~1~\r\nterminate~~1~\r\nstart~~100~\r\n";

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // On failure QVERIFY leaves this helper only; the test is marked failed but its body goes on.
    // The file is opened without text translation, so CR and LF are written as given, and it is
    // closed on return, before the window reads it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which then fails the caller's comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each one. Every test
// thus gets a new window, dialog answerer and temporary folder. The helpers stay out of the slots
// section so that they are not run as tests.
class tst_TFormDijagram : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void toolbarHasItsButtonsAndHints();
    void addButtonsStackAndArrangeSymbols();
    void arrangementFollowsTheWindowWidth();
    void translateAndCloseHandsOverTheTextAndKeepsTheDiagram();
    void clearEmptiesTheDiagram();
    void theOpenDialogOffersTheSaveFolderAndSpeaksSerbian();
    void saveThroughTheDialogAddsTheExtension();
    void failedSaveKeepsTheOldFileAndShowsNoSuccess();
    void openAppendsAndTellsOfSkippedLines();
    void openWithAMissingPictureKeepsTheSymbolsReadBefore();
    void openRefusesADiagramTooLargeToShow();
    void dialogsLeftInProcStartInTheProgramFoldersAndAPipeIsRefused();
    void addWithAMissingPictureAddsNothing();

private:
    // Null when no such button exists; apart from the toolbar test, callers use the result
    // unchecked.
    QPushButton* Button(const char* name) { return FForm->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QToolButton* SpeedButton(const char* name)
    {
        return FForm->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    QStringList Translation();
    /// Where the main column stands: the window's outer width, less the column, halved.
    int MainLeft() const { return (FForm->frameGeometry().width() - 140) / 2; }
    void TypeOperands(const QStringList& operands);

    std::unique_ptr<TFormDijagram> FForm;
    std::unique_ptr<TModalAnswerer> FAnswerer;
    std::unique_ptr<QTemporaryDir> FDir;
};

void tst_TFormDijagram::init()
{
    // The folder is a program-wide setting, so it is put back to the default before each test.
    TSimbol::SetPictureFolder(QString());
    FForm = std::make_unique<TFormDijagram>();
    FAnswerer = std::make_unique<TModalAnswerer>();
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void tst_TFormDijagram::cleanup()
{
    // The answerer goes first, so its timer no longer fires while the window is torn down.
    FAnswerer.reset();
    FForm.reset();
    FDir.reset();
    // A test may have pointed the setting at a temporary folder that is gone by now.
    TSimbol::SetPictureFolder(QString());
}

// Returns the text that TranslateToGpss hands over by its signal. The result is empty if the
// signal is not emitted during the call.
QStringList tst_TFormDijagram::Translation()
{
    QStringList lines;
    auto connection = connect(FForm.get(), &TFormDijagram::TranslatedToGpss,
                              [&lines](const QStringList& text) { lines = text; });
    FForm->TranslateToGpss();
    // The lambda holds a reference to the local list, so the connection must end before the
    // function returns.
    disconnect(connection);
    return lines;
}

void tst_TFormDijagram::TypeOperands(const QStringList& operands)
{
    // Operand i goes to symbol i, so the list may not be longer than the diagram. Typing passes
    // through the box's validator, as a user's input does, and adds to text already there.
    for (qsizetype i = 0; i < operands.size(); ++i)
        QTest::keyClicks(FForm->Symbols()[i]->OperandEdit, operands[i]);
}

void tst_TFormDijagram::toolbarHasItsButtonsAndHints()
{
    QCOMPARE(FForm->windowTitle(), QStringLiteral("Blok dijagram"));
    QCOMPARE(FForm->size(), QSize(767, 567));
    QCOMPARE(SpeedButton("SpeedButton3")->toolTip(), QStringLiteral("Otvori postojeci blok dijagram"));
    QCOMPARE(SpeedButton("SpeedButton4")->toolTip(), QStringLiteral("Snimi blok dijagram"));
    QCOMPARE(SpeedButton("SpeedButton1")->toolTip(), QStringLiteral("Prevedi blok dijagram u  GPSS/DRALO program"));
    QCOMPARE(SpeedButton("SpeedButton2")->toolTip(), QStringLiteral("Obrisi blok dijagram"));
    // The buttons add, in this order, GENERATE, ADVANCE, TRANSFER, TERMINATE and START; the other
    // tests choose kinds by these names.
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5"}) {
        QVERIFY2(Button(name), name);
        QCOMPARE(Button(name)->size(), QSize(103, 43));
        QVERIFY2(!Button(name)->icon().isNull(), name);
    }
    // The geometry checks below need a window that has really been laid out.
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QCOMPARE(FForm->findChild<QFrame*>(QStringLiteral("panVrh"))->geometry(), QRect(0, 0, 767, 57));
    // The toolbar takes 57 pixels and the scroll area the remaining 510.
    QCOMPARE(FForm->sbDijagram()->geometry(), QRect(0, 57, 767, 567 - 57));
    QVERIFY(FForm->Symbols().isEmpty());
}

void tst_TFormDijagram::addButtonsStackAndArrangeSymbols()
{
    for (const char* name : {"BitBtn1", "BitBtn3", "BitBtn4", "BitBtn4", "BitBtn5"})
        QTest::mouseClick(Button(name), Qt::LeftButton);
    // A reference to the window's own list, so it follows later changes.
    const QList<TSimbol*>& symbols = FForm->Symbols();
    QCOMPARE(symbols.size(), 5);
    const char* kinds[] = {"generate", "transfer", "terminate", "terminate", "start"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(symbols[i]->KindName(), std::string_view(kinds[i]));

    const int m = MainLeft();   // 313 for a window 767 pixels wide outside
    // (767 - 140) / 2 is 313 in whole pixels. A window frame can only add to the outer width,
    // hence the lower bound.
    QVERIFY(m >= 313);
    // Steps of 140 and 90 are one less than a symbol's 141 by 91, so neighbours overlap by one
    // pixel. The symbol right after the TRANSFER stands beside it in the same row; the next one
    // returns to the main column.
    const QList<QPoint> places = {{m, 0}, {m, 90}, {m + 140, 90}, {m, 180}, {m, 270}};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(symbols[i]->parentWidget(), FForm->sbDijagram()->widget());
        QCOMPARE(symbols[i]->pos(), places[i]);
        QCOMPARE(symbols[i]->ShowsBranchPicture(), i == 2);
    }
    // The two TERMINATE symbols differ only in place: the branch picture has its operand box at x
    // 72, the main picture at 107.
    QCOMPARE(symbols[2]->OperandEdit->pos(), QPoint(72, 35));
    QCOMPARE(symbols[3]->OperandEdit->pos(), QPoint(107, 35));

    // Each arrangement takes the branch label from the TRANSFER's target afresh.
    auto* transfer = static_cast<TSimbolTransfer*>(symbols[1]);
    // Typing alone does not set the branch label; the arrangement that follows copies it.
    QTest::keyClicks(transfer->TargetEdit, "KR");
    FForm->ArrangeSymbols();
    QCOMPARE(symbols[2]->GetLabelText(), std::string("KR"));
    // An emptied target must empty the label too, or the old name would stay on the branch.
    transfer->TargetEdit->clear();
    FForm->ArrangeSymbols();
    QCOMPARE(symbols[2]->GetLabelText(), std::string());
}

void tst_TFormDijagram::arrangementFollowsTheWindowWidth()
{
    for (const char* name : {"BitBtn3", "BitBtn3", "BitBtn2", "BitBtn5"})
        QTest::mouseClick(Button(name), Qt::LeftButton);
    // Resized after the symbols were added, so the places below come from the new arrangement.
    FForm->resize(1001, 600);
    FForm->ArrangeSymbols();
    const int m = MainLeft();   // 430 for a window 1001 pixels wide outside
    // (1001 - 140) / 2 is 430 in whole pixels.
    QVERIFY(m >= 430);
    const QList<QPoint> places = {{m, 0}, {m + 140, 0}, {m + 140, 0}, {m, 90}};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(FForm->Symbols()[i]->pos(), places[i]);
    // The canvas reaches the right edge of the side column and the bottom of the last row. With a
    // main column at 430 that is 711 by 181.
    QCOMPARE(FForm->sbDijagram()->widget()->size(), QSize(m + 140 + 141, 90 + 91));
}

void tst_TFormDijagram::translateAndCloseHandsOverTheTextAndKeepsTheDiagram()
{
    // An empty diagram still gives the opening and closing statements.
    QCOMPARE(Translation(), QStringList({"SIMULATE", "END"}));
    for (const char* name : {"BitBtn1", "BitBtn3", "BitBtn4", "BitBtn4", "BitBtn5"})
        QTest::mouseClick(Button(name), Qt::LeftButton);
    TypeOperands({"10", ".3", "1", "1", "100"});
    // ArrangeSymbols is not called after this, yet the expected text has the label KRAJ:
    // translating arranges the diagram itself, unlike saving.
    QTest::keyClicks(static_cast<TSimbolTransfer*>(FForm->Symbols()[1])->TargetEdit, "KRAJ");

    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    // Must exist before the click, as it records only signals emitted after it is made.
    QSignalSpy spy(FForm.get(), &TFormDijagram::TranslatedToGpss);
    QTest::mouseClick(SpeedButton("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    // The branch TERMINATE comes after the main column's TERMINATE, although it stands before it
    // in Symbols(). The block written right after the TRANSFER is thus the one in the main column.
    QCOMPARE(spy[0][0].toStringList(),
             QStringList({"SIMULATE", "       GENERATE 10", "       TRANSFER .3,KRAJ", "       TERMINATE 1",
                          "KRAJ   TERMINATE 1", "       START 100", "END"}));
    QVERIFY(!FForm->isVisible());
    QCOMPARE(FForm->result(), int(QDialog::Accepted));

    FForm->show();   // opened again: the same diagram
    QCOMPARE(FForm->Symbols().size(), 5);
    QCOMPARE(FForm->Symbols()[2]->GetLabelText(), std::string("KRAJ"));
    QCOMPARE(FForm->Symbols()[4]->OperandEdit->text(), QStringLiteral("100"));
}

void tst_TFormDijagram::clearEmptiesTheDiagram()
{
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn4"})
        QTest::mouseClick(Button(name), Qt::LeftButton);
    // Goes null when the symbol is destroyed, which shows more than its absence from the list.
    QPointer<TSimbol> first = FForm->Symbols()[0];
    QTest::mouseClick(SpeedButton("SpeedButton2"), Qt::LeftButton);
    QVERIFY(FForm->Symbols().isEmpty());
    QVERIFY(first.isNull());
    // Looks on the canvas as well, where a symbol dropped from the list alone would still be
    // found.
    QVERIFY(FForm->sbDijagram()->widget()->findChildren<TSimbol*>().isEmpty());
    QCOMPARE(Translation(), QStringList({"SIMULATE", "END"}));
}

void tst_TFormDijagram::dialogsLeftInProcStartInTheProgramFoldersAndAPipeIsRefused()
{
    auto* open = FForm->findChild<QFileDialog*>(QStringLiteral("odOtvori"));
    auto* save = FForm->findChild<QFileDialog*>(QStringLiteral("sdSnimi"));
    QVERIFY(open && save);
    for (QFileDialog* dialog : {open, save}) {
        QCOMPARE(dialog->iconProvider(), &QuietIconProvider());
        // Leaves both dialogs in a foreign folder; the next opening has to bring them back.
        dialog->setDirectory(QStringLiteral("/proc"));
    }
    QTest::mouseClick(SpeedButton("SpeedButton3"), Qt::LeftButton);   // cancelled
    QTest::mouseClick(SpeedButton("SpeedButton4"), Qt::LeftButton);
    const QDir programDir(QCoreApplication::applicationDirPath());
    // The two folders differ by one letter: BlokDijagram for opening, BlokDijagrami for saving.
    QCOMPARE(open->directory().absolutePath(), programDir.filePath("BlokDijagram"));
    QCOMPARE(save->directory().absolutePath(), programDir.filePath("BlokDijagrami"));
    QVERIFY(FAnswerer->Messages.isEmpty());

    // a pipe picked as a diagram is refused without waiting for a writer
    const QString pipe = FDir->filePath("cev.bd");
    // Opening a pipe for reading normally blocks until something writes to it, so a window that
    // tried it would hang the test here.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    FAnswerer->FileNames << pipe;
    QTest::mouseClick(SpeedButton("SpeedButton3"), Qt::LeftButton);
    // The full text is compared, including the path and the reason.
    QCOMPARE(FAnswerer->Messages,
             QStringList{"Datoteka ne moze da se procita: \"" + pipe + "\": nije obican fajl"});
    QVERIFY(FForm->Symbols().isEmpty());
}

void tst_TFormDijagram::theOpenDialogOffersTheSaveFolderAndSpeaksSerbian()
{
    auto* open = FForm->findChild<QFileDialog*>(QStringLiteral("odOtvori"));
    auto* save = FForm->findChild<QFileDialog*>(QStringLiteral("sdSnimi"));
    QVERIFY(open && save);
    QVERIFY(open->directory().absolutePath().endsWith(QStringLiteral("/BlokDijagram")));
    QVERIFY(save->directory().absolutePath().endsWith(QStringLiteral("/BlokDijagrami")));
    QStringList side;
    // Reduces the sidebar entries to folder names, so the check does not depend on where the
    // program is installed.
    for (const QUrl& url : open->sidebarUrls())
        side << QFileInfo(url.toLocalFile()).fileName();
    // Opening starts in the other folder, so the sidebar is the short way to diagrams saved
    // earlier.
    QVERIFY2(side.contains(QStringLiteral("BlokDijagrami")), qPrintable(side.join(',')));
    QVERIFY2(side.contains(QStringLiteral("BlokDijagram")), qPrintable(side.join(',')));
    QCOMPARE(open->labelText(QFileDialog::Accept), QStringLiteral("Otvori"));
    QCOMPARE(save->labelText(QFileDialog::Accept), QStringLiteral("Snimi"));
    QCOMPARE(open->labelText(QFileDialog::Reject), QStringLiteral("Otkazi"));
    QCOMPARE(open->labelText(QFileDialog::FileName), QStringLiteral("Naziv fajla:"));
}

void tst_TFormDijagram::saveThroughTheDialogAddsTheExtension()
{
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn4", "BitBtn5"})
        QTest::mouseClick(Button(name), Qt::LeftButton);
    // Symbol 3, the first TERMINATE, is the branch and symbol 4 the one below in the main column.
    TypeOperands({"10", "5", ".3", "1", "1", "100"});
    QTest::keyClicks(static_cast<TSimbolTransfer*>(FForm->Symbols()[2])->TargetEdit, "KRAJ");
    FForm->ArrangeSymbols();   // the save itself does not arrange: the branch label is from here

    // Given without an extension; the file must turn up as "model.bd".
    FAnswerer->FileNames << FDir->filePath("model");
    QTest::mouseClick(SpeedButton("SpeedButton4"), Qt::LeftButton);
    QCOMPARE(FAnswerer->Messages, QStringList{"Blok dijagram snimljen!"});
    QCOMPARE(ReadFile(FDir->filePath("model.bd")), kSixSymbols);
    // Hidden files are listed too, so a temporary file left behind by the save would show.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"model.bd"});

    FAnswerer->Messages.clear();   // a cancelled dialog writes nothing and says nothing
    QTest::mouseClick(SpeedButton("SpeedButton4"), Qt::LeftButton);
    QVERIFY(FAnswerer->Messages.isEmpty());
}

void tst_TFormDijagram::failedSaveKeepsTheOldFileAndShowsNoSuccess()
{
    QTest::mouseClick(Button("BitBtn5"), Qt::LeftButton);
    // A folder bearing the file's name makes the save fail without relying on access rights.
    QVERIFY(QDir(FDir->path()).mkdir("taken.bd"));
    try {
        FForm->SaveDiagram(FDir->filePath("taken.bd"));
        // Reached only when no exception came, and fails the test.
        QFAIL("no error");
    } catch (const EInOutError& error) {
        QVERIFY2(std::string(error.what()).find("taken.bd") != std::string::npos, error.what());
    }
    // The failed save must leave what stood at that path in place.
    QVERIFY(QFileInfo(FDir->filePath("taken.bd")).isDir());

    FAnswerer->FileNames << FDir->filePath("nema/d.bd");   // a folder that does not exist
    QTest::mouseClick(SpeedButton("SpeedButton4"), Qt::LeftButton);
    // Waits with the event loop running until a message has been recorded. Its wording is left
    // open; the next line only rules out the success text.
    QTRY_VERIFY(!FAnswerer->Messages.isEmpty());
    QVERIFY(!FAnswerer->Messages.contains("Blok dijagram snimljen!"));
}

void tst_TFormDijagram::openAppendsAndTellsOfSkippedLines()
{
    WriteFile(FDir->filePath("primer.bd"), kSixSymbols);
    // One ADVANCE stands in the diagram first, so opening must add behind it: 1 + 6 gives 7
    // symbols.
    QTest::mouseClick(Button("BitBtn2"), Qt::LeftButton);
    FAnswerer->FileNames << FDir->filePath("primer.bd");
    QTest::mouseClick(SpeedButton("SpeedButton3"), Qt::LeftButton);
    QCOMPARE(FAnswerer->Messages, QStringList{"Blok dijagram ucitan!"});
    const QList<TSimbol*>& symbols = FForm->Symbols();
    QCOMPARE(symbols.size(), 7);
    QCOMPARE(symbols[0]->KindName(), std::string_view("advance"));
    QCOMPARE(symbols[1]->KindName(), std::string_view("generate"));
    QCOMPARE(symbols[4]->GetLabelText(), std::string("KRAJ"));
    // Rows are 90 apart: ADVANCE 0, GENERATE 90, ADVANCE 180, TRANSFER 270. The branch shares that
    // row, the next TERMINATE is at 360 and START at 450.
    QCOMPARE(symbols[4]->pos(), QPoint(MainLeft() + 140, 270));   // beside its TRANSFER, the fourth row
    QCOMPARE(symbols[6]->pos(), QPoint(MainLeft(), 450));
    for (TSimbol* symbol : symbols)
        QCOMPARE(symbol->parentWidget(), FForm->sbDijagram()->widget());
    QCOMPARE(Translation(), QStringList({"SIMULATE", "       ADVANCE ", "       GENERATE 10", "       ADVANCE 5",
                                         "       TRANSFER .3,KRAJ", "       TERMINATE 1", "KRAJ   TERMINATE 1",
                                         "       START 100", "END"}));

    // Mixes CR LF, LF and CR as line ends, and the last line has none. Three lines are skipped:
    // the empty one, "queue" and the upper-case "START". The two good ones bring the diagram from
    // 7 to 9. Taking CR LF for two line ends would raise the count of empty lines.
    WriteFile(FDir->filePath("losa.bd"), "generate~~1~\r\n\r\nqueue~~RED~\nSTART~~1~\rstart~~7~");
    FAnswerer->Messages.clear();
    FAnswerer->FileNames << FDir->filePath("losa.bd");
    QTest::mouseClick(SpeedButton("SpeedButton3"), Qt::LeftButton);
    QCOMPARE(FAnswerer->Messages.size(), 1);
    QVERIFY2(FAnswerer->Messages[0].startsWith("Blok dijagram ucitan!"), qPrintable(FAnswerer->Messages[0]));
    QVERIFY2(FAnswerer->Messages[0].contains(": 3"), qPrintable(FAnswerer->Messages[0]));
    QCOMPARE(symbols.size(), 9);
    QCOMPARE(symbols[8]->OperandEdit->text(), QStringLiteral("7"));

    try {
        FForm->LoadDiagram(FDir->filePath("nema.bd"));
        QFAIL("no error");
    } catch (const EInOutError& error) {
        QVERIFY2(std::string(error.what()).find("nema.bd") != std::string::npos, error.what());
    }
    // A file that cannot be opened leaves the diagram as it was.
    QCOMPARE(symbols.size(), 9);
}

void tst_TFormDijagram::openWithAMissingPictureKeepsTheSymbolsReadBefore()
{
    QTemporaryDir pictures;
    // Copied while the setting still names the default folder; after the next line PictureFolder()
    // would give the temporary one.
    QVERIFY(QFile::copy(QDir(TSimbol::PictureFolder()).filePath("Generate.bmp"), pictures.filePath("Generate.bmp")));
    TSimbol::SetPictureFolder(pictures.path());
    // The second line fails for want of its picture, so the third is not read although its picture
    // exists: one symbol remains.
    WriteFile(FDir->filePath("d.bd"), "generate~~1~\r\nadvance~~2~\r\ngenerate~~3~\r\n");
    FAnswerer->FileNames << FDir->filePath("d.bd");
    QTest::mouseClick(SpeedButton("SpeedButton3"), Qt::LeftButton);
    QCOMPARE(FAnswerer->Messages.size(), 1);
    QVERIFY2(FAnswerer->Messages[0].contains("Advance.bmp"), qPrintable(FAnswerer->Messages[0]));
    QCOMPARE(FForm->Symbols().size(), 1);
    // The symbol that was kept must sit on the canvas like one from a complete load.
    QCOMPARE(FForm->Symbols()[0]->parentWidget(), FForm->sbDijagram()->widget());
}

void tst_TFormDijagram::openRefusesADiagramTooLargeToShow()
{
    QTest::mouseClick(Button("BitBtn1"), Qt::LeftButton);
    QByteArray lines;
    // Together with the GENERATE already there this makes kMaxSymbols + 1, the smallest excess, so
    // it also shows that existing symbols count towards the limit.
    for (int i = 0; i < kMaxSymbols; ++i)
        lines += "start~~1~\r\n";
    WriteFile(FDir->filePath("velik.bd"), lines);   // one more than the diagram may hold
    FAnswerer->FileNames << FDir->filePath("velik.bd");
    QTest::mouseClick(SpeedButton("SpeedButton3"), Qt::LeftButton);
    QCOMPARE(FAnswerer->Messages.size(), 1);
    QVERIFY2(FAnswerer->Messages[0].contains("velik.bd"), qPrintable(FAnswerer->Messages[0]));
    QVERIFY(!FAnswerer->Messages[0].contains("ucitan!"));
    QCOMPARE(FForm->Symbols().size(), 1);
    // Searches the whole window: a refused diagram may leave no stray widgets outside the list
    // either.
    QCOMPARE(FForm->findChildren<TSimbol*>().size(), 1);
}

void tst_TFormDijagram::addWithAMissingPictureAddsNothing()
{
    // An empty folder, so the first picture the TRANSFER asks for already fails.
    QTemporaryDir pictures;
    TSimbol::SetPictureFolder(pictures.path());
    QTest::mouseClick(Button("BitBtn3"), Qt::LeftButton);
    QCOMPARE(FAnswerer->Messages.size(), 1);
    QVERIFY2(FAnswerer->Messages[0].contains("Transfer.bmp"), qPrintable(FAnswerer->Messages[0]));
    QVERIFY(FForm->Symbols().isEmpty());
    // A half-made symbol could hang in the window without being in Symbols(), so both are checked.
    QVERIFY(FForm->findChildren<TSimbol*>().isEmpty());
}

// Supplies main with an application object, which the widgets and pixmaps need. The include after
// it brings in the meta-object code, because the Q_OBJECT class is defined in this source and not
// in a header.
QTEST_MAIN(tst_TFormDijagram)
#include "tst_TFormDijagram.moc"

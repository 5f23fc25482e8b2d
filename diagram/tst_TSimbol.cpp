// Tests of the symbol widgets: size, text boxes, pictures and lines read back.
#include "uFileWrite.h"
#include "UGrafickiSimboli.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives symbols through Create and CreateFromLine, under a parent widget made afresh for each
// test, and compares their boxes, texts, saved lines and pictures with literal values or with the
// bitmaps on disk. Deleting the parent after a test deletes the symbols with it. The picture
// folder is state that outlives a symbol, so it is reset around each test. The metatype
// declaration lets a TSimbolKind travel through the data tables.
Q_DECLARE_METATYPE(TSimbolKind)

namespace {

// Both this and Shown convert to RGB32, so that a comparison depends on the pixels and not on how
// the file or the label stores them.
QImage PictureFile(const char* name)
{
    return QImage(QDir(TSimbol::PictureFolder()).filePath(QString::fromLatin1(name))).convertToFormat(
        QImage::Format_RGB32);
}

// The label is found by its object name and used at once, so the widget must keep a child called
// "SymbolImage".
QImage Shown(const TSimbol& symbol)
{
    return symbol.findChild<QLabel*>(QStringLiteral("SymbolImage"))->pixmap().toImage().convertToFormat(
        QImage::Format_RGB32);
}

}  // namespace

class tst_TSimbol : public QObject {
    Q_OBJECT
private slots:
    void init() { TSimbol::SetPictureFolder(QString()); FOwner = std::make_unique<QWidget>(); }
    // Qt Test runs this after each data row too, also when a test failed halfway, so a temporary
    // picture folder cannot leak into the next test.
    void cleanup() { FOwner.reset(); TSimbol::SetPictureFolder(QString()); }

    void newSymbolHasItsSizeBoxesAndMainPicture_data();
    void newSymbolHasItsSizeBoxesAndMainPicture();
    void terminateMovesItsBoxWithThePicture();
    void createFromLine_data();
    void createFromLine();
    void typedTextsSurviveSaveAndReadBack();
    void textBoxesRefuseWhatTheFileCannotHold();
    void missingPictureFailsWithFileOpenError();

private:
    std::unique_ptr<QWidget> FOwner;
};

void tst_TSimbol::newSymbolHasItsSizeBoxesAndMainPicture_data()
{
    QTest::addColumn<TSimbolKind>("kind");
    QTest::addColumn<QString>("kindName");
    // Place and size inside the 141 by 91 symbol: generate's box starts at x 27 and is 111 wide,
    // so it ends just before 138.
    QTest::addColumn<QRect>("operand");
    QTest::addColumn<QString>("picture");
    QTest::newRow("generate") << TSimbolKind::Generate << "generate" << QRect(27, 35, 111, 21) << "Generate.bmp";
    QTest::newRow("advance") << TSimbolKind::Advance << "advance" << QRect(27, 30, 90, 21) << "Advance.bmp";
    QTest::newRow("transfer") << TSimbolKind::Transfer << "transfer" << QRect(55, 35, 35, 21) << "Transfer.bmp";
    QTest::newRow("terminate") << TSimbolKind::Terminate << "terminate" << QRect(107, 35, 30, 21)
                               << "Terminate.bmp";
    QTest::newRow("start") << TSimbolKind::Start << "start" << QRect(30, 55, 80, 21) << "Start.bmp";
}

void tst_TSimbol::newSymbolHasItsSizeBoxesAndMainPicture()
{
    QFETCH(TSimbolKind, kind);
    QFETCH(QString, kindName);
    QFETCH(QRect, operand);
    QFETCH(QString, picture);
    TSimbol* symbol = TSimbol::Create(kind, FOwner.get());
    QCOMPARE(symbol->parent(), FOwner.get());
    QCOMPARE(symbol->size(), QSize(141, 91));
    QCOMPARE(QString::fromLatin1(symbol->KindName()), kindName);
    QCOMPARE(symbol->OperandEdit->geometry(), operand);
    QCOMPARE(symbol->GetLabelText(), std::string());
    QCOMPARE(symbol->OperandEdit->text(), QString());
    QVERIFY(!symbol->ShowsBranchPicture());
    const QImage shown = Shown(*symbol);
    // Two null images compare equal, so without this check a missing label picture and a missing
    // file would pass together.
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, PictureFile(picture.toLatin1().constData()));
    auto* transfer = qobject_cast<TSimbolTransfer*>(symbol);
    // Checks both directions: the transfer row must give a TSimbolTransfer, and the other rows
    // must not.
    QCOMPARE(transfer != nullptr, kind == TSimbolKind::Transfer);
    if (transfer)
        QCOMPARE(transfer->TargetEdit->geometry(), QRect(118, 8, 17, 21));
}

void tst_TSimbol::terminateMovesItsBoxWithThePicture()
{
    TSimbol* terminate = TSimbol::Create(TSimbolKind::Terminate, FOwner.get());
    // The box goes 35 pixels left, from x 107 to 72, and keeps its height; going back must restore
    // both box and picture.
    terminate->ShowBranchPicture();
    QCOMPARE(terminate->OperandEdit->pos(), QPoint(72, 35));
    QCOMPARE(Shown(*terminate), PictureFile("TerminateLeft.bmp"));
    terminate->ShowMainPicture();
    QCOMPARE(terminate->OperandEdit->pos(), QPoint(107, 35));
    QCOMPARE(Shown(*terminate), PictureFile("Terminate.bmp"));

    TSimbol* advance = TSimbol::Create(TSimbolKind::Advance, FOwner.get());
    advance->ShowBranchPicture();   // the other kinds keep their picture and box in the branch column
    // The state still changes for a kind whose looks do not.
    QVERIFY(advance->ShowsBranchPicture());
    QCOMPARE(advance->OperandEdit->pos(), QPoint(27, 30));
    QCOMPARE(Shown(*advance), PictureFile("Advance.bmp"));
}

void tst_TSimbol::createFromLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("kindName");   // empty: no symbol
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("gpss");
    // The statement starts in column 8: an empty label becomes seven spaces, and "T" gets six
    // after it.
    QTest::newRow("start with empty label") << "start~~100~" << "start" << "" << "100" << "" << "       START 100";
    // A field counts only when a "~" ends it, so "LAB" is dropped and the label stays empty.
    QTest::newRow("unended field lost") << "generate~LAB" << "generate" << "" << "" << "" << "       GENERATE ";
    // Transfer has one field more, the target, which the GPSS line joins to the operand with a
    // comma.
    QTest::newRow("transfer") << "transfer~T~.3~KRAJ~" << "transfer" << "T" << ".3" << "KRAJ"
                              << "T      TRANSFER .3,KRAJ";
    // Nine letters overrun the seven label columns; the label is neither cut nor parted from the
    // statement.
    QTest::newRow("long label") << "terminate~ZAVRSETAK~1~" << "terminate" << "ZAVRSETAK" << "1" << ""
                                << "ZAVRSETAKTERMINATE 1";
    QTest::newRow("8-bit operand") << QString::fromLatin1("advance~~\xE8\xE6~") << "advance" << ""
                                   << QString::fromLatin1("\xE8\xE6") << "" << QString::fromLatin1("       ADVANCE \xE8\xE6");
    QTest::newRow("empty line") << "" << "" << "" << "" << "" << "";
    QTest::newRow("unknown kind") << "queue~~RED~" << "" << "" << "" << "" << "";
}

void tst_TSimbol::createFromLine()
{
    QFETCH(QString, line);
    QFETCH(QString, kindName);
    QFETCH(QString, label);
    QFETCH(QString, operand);
    QFETCH(QString, target);
    QFETCH(QString, gpss);
    // toLatin1 gives one byte per character, so the 8-bit row arrives as the bytes E8 and E6.
    TSimbol* symbol = TSimbol::CreateFromLine(line.toLatin1().toStdString(), FOwner.get());
    if (kindName.isEmpty()) {
        QVERIFY(symbol == nullptr);
        // A refused line must not leave a half-made symbol under the parent either.
        QVERIFY(FOwner->findChildren<TSimbol*>().isEmpty());
        return;
    }
    QVERIFY(symbol);
    QCOMPARE(symbol->parent(), FOwner.get());
    QCOMPARE(QString::fromLatin1(symbol->KindName()), kindName);
    QCOMPARE(QString::fromLatin1(symbol->GetLabelText()), label);
    QCOMPARE(symbol->OperandEdit->text(), operand);
    if (auto* transfer = qobject_cast<TSimbolTransfer*>(symbol))
        QCOMPARE(QString::fromLatin1(transfer->GetTransferTarget()), target);
    QCOMPARE(QString::fromLatin1(symbol->GpssLine()), gpss);
}

void tst_TSimbol::typedTextsSurviveSaveAndReadBack()
{
    // The cast relies on Create giving a TSimbolTransfer for this kind, which the first test
    // checks.
    auto* transfer = static_cast<TSimbolTransfer*>(TSimbol::Create(TSimbolKind::Transfer, FOwner.get()));
    transfer->SetLabelText("DALJE");
    QTest::keyClicks(transfer->OperandEdit, "BOTH");
    QTest::keyClicks(transfer->TargetEdit, "KRAJ");
    // The last field is ended as well; reading back would lose it otherwise.
    QCOMPARE(transfer->SaveLine(), std::string("transfer~DALJE~BOTH~KRAJ~"));
    TSimbol* copy = TSimbol::CreateFromLine(transfer->SaveLine(), FOwner.get());
    QVERIFY(copy);
    QCOMPARE(copy->Record(), transfer->Record());

    TSimbol* generate = TSimbol::Create(TSimbolKind::Generate, FOwner.get());
    // The comma is ordinary operand text here and must come back inside the one field.
    QTest::keyClicks(generate->OperandEdit, "10,5");
    QCOMPARE(generate->GpssLine(), std::string("       GENERATE 10,5"));
    QCOMPARE(TSimbol::CreateFromLine(generate->SaveLine(), FOwner.get())->Record(), generate->Record());
}

void tst_TSimbol::textBoxesRefuseWhatTheFileCannotHold()
{
    auto* transfer = static_cast<TSimbolTransfer*>(TSimbol::Create(TSimbolKind::Transfer, FOwner.get()));
    // Typing is judged key by key: "~" is dropped while "1" and "0" stay.
    QTest::keyClicks(transfer->OperandEdit, "1~0");
    QCOMPARE(transfer->OperandEdit->text(), QStringLiteral("10"));
    QTest::keyClicks(transfer->TargetEdit, "~K");
    QCOMPARE(transfer->TargetEdit->text(), QStringLiteral("K"));

    QApplication::clipboard()->setText(QStringLiteral("5~6"));
    transfer->OperandEdit->paste();
    // A paste is judged as a whole: one "~" refuses all of it, so the 5 and the 6 do not get in
    // either.
    QCOMPARE(transfer->OperandEdit->text(), QStringLiteral("10"));
    QApplication::clipboard()->setText(QString(QChar(0x0161)));   // a letter outside 8-bit text
    transfer->OperandEdit->paste();
    QCOMPARE(transfer->OperandEdit->text(), QStringLiteral("10"));
    QApplication::clipboard()->setText(QString(QChar(0x00E8)));   // an 8-bit letter is kept
    transfer->OperandEdit->paste();
    // The accepted letter U+00E8 follows the "10" and is saved as the single byte E8; the empty
    // label shows as "~~".
    QCOMPARE(transfer->SaveLine(), std::string("transfer~~10\xE8~K~"));
}

void tst_TSimbol::missingPictureFailsWithFileOpenError()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::copy(QDir(TSimbol::PictureFolder()).filePath("Terminate.bmp"), folder.filePath("Terminate.bmp")));
    // Start's bitmap under Generate's name: the folder still has no Start.bmp, but Generate has
    // something to load.
    QVERIFY(QFile::copy(QDir(TSimbol::PictureFolder()).filePath("Start.bmp"), folder.filePath("Generate.bmp")));
    QFile broken(folder.filePath("Advance.bmp"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // Switched only now, because the copies above are taken from the folder in use until here.
    TSimbol::SetPictureFolder(folder.path());

    QVERIFY(TSimbol::Create(TSimbolKind::Generate, FOwner.get()));   // any readable picture will do
    struct Case { TSimbolKind kind; const char* file; };
    // Three ways to fail: Terminate lacks only its second picture, which it needs at creation
    // already, Advance has a file that is no picture, and Start has no file.
    for (Case c : {Case{TSimbolKind::Terminate, "TerminateLeft.bmp"}, Case{TSimbolKind::Advance, "Advance.bmp"},
                   Case{TSimbolKind::Start, "Start.bmp"}}) {
        try {
            TSimbol::Create(c.kind, FOwner.get());
            QFAIL(c.file);
        } catch (const EInOutError& error) {
            // The message must name the file, so that the user can tell which picture is at fault.
            QVERIFY2(std::string(error.what()).find(c.file) != std::string::npos, error.what());
        }
    }
    try {
        // A picture error passes through as an exception, unlike an unknown kind, which gives a
        // null pointer.
        TSimbol::CreateFromLine("start~~1~", FOwner.get());
        QFAIL("no error");
    } catch (const EInOutError&) {
    }
    // Only the Generate symbol is left: the creations that threw have added no child to the
    // parent.
    QCOMPARE(FOwner->findChildren<TSimbol*>().size(), 1);
}

// Supplies the QApplication that widgets and the clipboard need. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_TSimbol)
#include "tst_TSimbol.moc"

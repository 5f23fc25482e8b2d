// Hostile model files in the main window, over the program's own assembler: NUL bytes, a line of
// 50,000 characters and a source of a million lines open whole, assemble, and show their first error,
// and no byte of them is lost on the way from the file through the editor back to a file.
#include "Main.h"
#include "tst_BuiltInForm.h"
#include "tst_MessageAnswerer.h"

#include "uFileWrite.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QStringDecoder>
#include <QTimer>
#include <QtTest>

#include <clocale>
#include <memory>

namespace {

std::string Repeated(const std::string& line, int times)
{
    std::string text;
    text.reserve(line.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

}   // namespace

class tst_HostileText : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensAssemblesAndShowsTheFirstError_data();
    void opensAssemblesAndShowsTheFirstError();
    void aLineBrokenWithShiftReturnIsSavedAsTwoLines();
    void aReportOfAMillionLinesLoadsIndented();

private:
    template <class T> T* Child(const char* name) { return FindControl<T>(*form_, name); }

    std::unique_ptr<QTemporaryDir> dir_;
    QString oldCurrent_;
    std::unique_ptr<TAForm> form_;
    TMessageAnswerer answerer_;
};

void tst_HostileText::init()
{
    QVERIFY(OpenBuiltInForm(dir_, form_, oldCurrent_));

    answerer_.Start();
}

void tst_HostileText::cleanup()
{
    answerer_.Stop();
    CloseBuiltInForm(dir_, form_, oldCurrent_);
}

void tst_HostileText::opensAssemblesAndShowsTheFirstError_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("errorMark");   ///< the caret line of the first error
    QTest::addColumn<QString>("message");     ///< its line of GPSSASM.ERR
    QTest::addColumn<QByteArray>("codec");    ///< what the editor reads the bytes as

    const std::string body = " SIMULATE\r\n GENERATE 10\r\n TERMINATE 1\r\n START 10\r\n";
    std::string low = "* ", high = "* ";   // every byte but CR and LF, in two comments of legal length
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n')
            (c < 128 ? low : high) += static_cast<char>(c);
    QTest::newRow("every byte value in comments")
        << QByteArray::fromStdString(low + "\r\n" + high + "\r\n" + body + " GENERATE 10\xa0,2\r\n END\r\n")
        << 8 << "^ Error   18" << "This character cannot start a statement or an operand." << QByteArray("windows-1250");
    QTest::newRow("NUL bytes in a comment and an operand")
        << QByteArray::fromStdString(std::string("* a NUL \0 in a comment\r\n", 24) + " SIMULATE\r\n" +
                                     std::string(" GENERATE 10\0,2\r\n", 17) + " TERMINATE 1\r\n END\r\n")
        << 5 << "^ Error   18" << "This character cannot start a statement or an operand." << QByteArray("windows-1250");
    QTest::newRow("a line of 50,000 characters")
        << QByteArray::fromStdString(" SIMULATE\r\n* " + std::string(50000, 'x') + "\r\n" + body + " END\r\n")
        << 7 << "^ Error    2" << "A line may hold at most 252 characters (a tab counts as five)." << QByteArray("windows-1250");
    QTest::newRow("a million lines without END")
        << QByteArray::fromStdString(body + Repeated("* one of a million comment lines\r\n", 1000000 - 4))
        << 1000000 << "^ Error    1" << "The source ended before END; the model must end with END." << QByteArray("windows-1250");
    QTest::newRow("Serbian letters in UTF-8, a byte-order mark first")
        << QByteArray("\xef\xbb\xbf* \xc5\xa1\xc4\x91\xc4\x8d\xc4\x87\xc5\xbe \xc5\xa0\xc4\x90\xc4\x8c\xc4\x86\xc5\xbd\r\n"
                      " SIMULATE\r\n SEIZE \xc5\xa1" "alter\r\n END\r\n")
        << 4 << "^ Error   18" << "This character cannot start a statement or an operand." << QByteArray("UTF-8");
}

void tst_HostileText::opensAssemblesAndShowsTheFirstError()
{
    QFETCH(QByteArray, model);
    QFETCH(int, lines);
    QFETCH(QString, errorMark);
    QFETCH(QString, message);
    QFETCH(QByteArray, codec);

    const QString name = dir_->filePath("hostile");
    WriteFileReplacing((name + ".gps").toStdString(), model.toStdString());
    form_->RunCommand([&] { form_->AMUcitaj(name); });
    QCOMPARE(answerer_.Messages, QStringList{});

    // The editor holds the file whole, one block a line, the NUL bytes as characters of their own.
    auto* kod = Child<QPlainTextEdit>("kod");
    QCOMPARE(kod->blockCount(), lines);
    // Bytes that are not UTF-8 are letters of Windows-1250, every one of them, the five it leaves
    // undefined too.
    const QString shown = kod->document()->toRawText().replace(QChar::ParagraphSeparator, '\n');
    QStringDecoder decoder(codec.constData(), QStringConverter::Flag::ConvertInitialBom);
    const QString expected = decoder.decode(QByteArray(model).replace("\r\n", "\n").chopped(1));
    QVERIFY(!decoder.hasError());
    QCOMPARE(shown.size(), expected.size());
    QVERIFY(shown == expected);

    Child<QAction>("Simuliraj1")->trigger();
    QCOMPARE(answerer_.Messages, QStringList{"U modelu ima gresaka!!!"});
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 1);
    const QString listing = Child<QPlainTextEdit>("greske")->toPlainText();
    QVERIFY2(listing.endsWith("Error detected\n" + message + "\n"), qPrintable(listing.right(300)));
    QVERIFY(listing.contains(errorMark));
    // The source the assembler read, and the model saved again, are the loaded bytes exactly.
    QVERIFY(ReadWholeFile(dir_->filePath(".gps").toStdString()) == model.toStdString());
    form_->RunCommand([&] { form_->AMSnimi(dir_->filePath("again")); });
    QCOMPARE(answerer_.Messages.size(), 1);
    QVERIFY(ReadWholeFile(dir_->filePath("again.gps").toStdString()) == model.toStdString());

    // The window still answers: both pages paint.
    QVERIFY(!form_->grab().isNull());
    Child<QTabWidget>("PageControl")->setCurrentIndex(0);
    QVERIFY(!form_->grab().isNull());
}

void tst_HostileText::aLineBrokenWithShiftReturnIsSavedAsTwoLines()
{
    auto* kod = Child<QPlainTextEdit>("kod");
    kod->setFocus();
    QTest::keyClicks(kod, "* one");
    QTest::keyClick(kod, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(kod, "* two");
    QCOMPARE(kod->blockCount(), 1);   // a line break inside the paragraph
    form_->RunCommand([&] { form_->AMSnimi(dir_->filePath("typed")); });
    QCOMPARE(answerer_.Messages, QStringList{});
    QCOMPARE(ReadWholeFile(dir_->filePath("typed.gps").toStdString()), std::string("* one\r\n* two\r\n"));
}

void tst_HostileText::aReportOfAMillionLinesLoadsIndented()
{
    const QString name = dir_->filePath("long");
    WriteFileReplacing((name + ".gps").toStdString(), " SIMULATE\r\n END\r\n");
    WriteFileReplacing((name + ".rez").toStdString(), Repeated("  FACILITY   1   0.750   12   3.000\r\n", 1000000));
    // Loaded while the report is in view, as when the user reads one report and loads the next.
    Child<QTabWidget>("PageControl")->setCurrentIndex(2);
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->RunCommand([&] { form_->AMUcitaj(name); });
    QCOMPARE(answerer_.Messages, QStringList{});

    auto* report = Child<QTextEdit>("Rezultati");
    QCOMPARE(report->document()->blockCount(), 1000000);
    const qreal indent = report->document()->firstBlock().blockFormat().textIndent();
    QVERIFY(indent > 0);
    QCOMPARE(report->document()->lastBlock().blockFormat().textIndent(), indent);
    QCOMPARE(report->document()->lastBlock().text(), QString("  FACILITY   1   0.750   12   3.000"));
    QCOMPARE(form_->Workspace().ReportText().size(), size_t{1000000});
}

QTEST_MAIN(tst_HostileText)
#include "tst_HostileText.moc"

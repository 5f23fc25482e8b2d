// The main window with the windows beside it, as the program starts them, over the program's own
// assembler and simulator in a temporary program directory.
#include "Main.h"
#include "TFakeMenuDialogs.h"
#include "tst_BuiltInForm.h"
#include "tst_MessageAnswerer.h"
#include "ZorvikWindows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <clocale>
#include <functional>
#include <memory>

namespace {

// Counts how often a window is shown.
class TShowCounter : public QObject {
public:
    int Shown = 0;
    // Returning false passes the event on, so counting does not change how the watched window
    // behaves.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++Shown;
        return false;
    }
};

}  // namespace

Q_DECLARE_METATYPE(TOdgovor)

class tst_ZorvikWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void splashShowsOnFirstActivationOnly();
    void diagramTranslationReplacesTheSourceAndSimulates();
    void translationAsksFirstWhenTheEditsAreUnsaved_data();
    void translationAsksFirstWhenTheEditsAreUnsaved();
    void translatedSavedModelCountsAsModified();
    void translationMakesTheResultsStale();
    void aModelNamedOnTheCommandLineOpensAsARecentOne();
    void anInstalledWindowKeepsItsStateInTheUsersFolders();

private:
    QAction* Action(const QString& text);
    /// Opens the diagram window, runs `inDiagram` there and presses the translate button; true when
    /// the window closed by itself (the translation went ahead), otherwise it is closed by hand.
    bool Translate(const std::function<void(TFormDijagram&)>& inDiagram = {});
    /// Stacks GENERATE 10, TERMINATE 1, START 1 in the diagram window.
    static void StackSmallModel(TFormDijagram& diagram);
    QString Source() { return Child<QPlainTextEdit>("kod")->toPlainText(); }
    QByteArray FileBytes(const QString& name) const;
    /// Writes kSavedModel into the program folder and opens it through the Program menu.
    bool LoadSavedModel(const QString& name);
    template <class T> T* Child(const char* name) { return form_->findChild<T*>(QString::fromLatin1(name)); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TAForm> form_;
    std::unique_ptr<TZorvikWindows> windows_;
    TShowCounter splashShown_;
    TMessageAnswerer answerer_;
    TFakeMenuDialogs dialogs_;
    QString oldCurrent_;
};

namespace {
const QString kSmallModel = QStringLiteral("SIMULATE\n       GENERATE 10\n       TERMINATE 1\n       START 1\nEND");
const QByteArray kSavedModel = "        SIMULATE\r\n        GENERATE 7\r\n        TERMINATE 1\r\n        START 3\r\n        END\r\n";
}

void tst_ZorvikWindows::init()
{
    std::setlocale(LC_NUMERIC, "C");
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(CopyMessageFiles(*dir_));
    oldCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));   // the start directory: "ZORVIK.ini" lies there
    form_ = BuiltInForm(*dir_);
    windows_ = std::make_unique<TZorvikWindows>(*form_);
    splashShown_.Shown = 0;
    windows_->Splash.installEventFilter(&splashShown_);
    dialogs_ = TFakeMenuDialogs();
    Child<TAutoMenu>("AM")->SetDialogs(&dialogs_);

    answerer_.Start();
}

void tst_ZorvikWindows::cleanup()
{
    answerer_.Stop();
    Child<TAutoMenu>("AM")->SetDialogs(nullptr);
    windows_.reset();
    form_.reset();
    QDir::setCurrent(oldCurrent_);
    dir_.reset();
}

QAction* tst_ZorvikWindows::Action(const QString& text)
{
    for (QAction* action : form_->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

bool tst_ZorvikWindows::Translate(const std::function<void(TFormDijagram&)>& inDiagram)
{
    TFormDijagram& diagram = windows_->FormDijagram;
    bool closedByItself = false;
    QTimer::singleShot(0, this, [&] {
        if (inDiagram)
            inDiagram(diagram);
        QTest::mouseClick(diagram.findChild<QToolButton*>("SpeedButton1"), Qt::LeftButton);
        closedByItself = !diagram.isVisible();
        if (!closedByItself)
            diagram.reject();
    });
    Action(QStringLiteral("Unos GPSS programa preko grafickog blok dijagrama"))->trigger();
    return closedByItself;
}

void tst_ZorvikWindows::StackSmallModel(TFormDijagram& diagram)
{
    for (const char* button : {"BitBtn1", "BitBtn4", "BitBtn5"})
        QTest::mouseClick(diagram.findChild<QPushButton*>(button), Qt::LeftButton);
    const char* operands[] = {"10", "1", "1"};
    for (int i = 0; i < 3; ++i)
        QTest::keyClicks(diagram.Symbols()[i]->OperandEdit, operands[i]);
}

QByteArray tst_ZorvikWindows::FileBytes(const QString& name) const
{
    QFile file(dir_->filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

bool tst_ZorvikWindows::LoadSavedModel(const QString& name)
{
    QFile file(dir_->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(kSavedModel) != kSavedModel.size())
        return false;
    file.close();
    dialogs_.FileNames << dir_->filePath(name);
    Child<QAction>("Auto_Stavka2")->trigger();
    return Source().toLatin1() == QByteArray(kSavedModel).replace("\r\n", "\n").chopped(1);
}

void tst_ZorvikWindows::splashShowsOnFirstActivationOnly()
{
    form_->resize(800, 400);
    form_->move(40, 30);
    bool splashUp = false;
    QPoint formDuringSplash;
    // 1500 ms falls about halfway through the splash's three seconds, so the probe looks while it
    // is up. It only stores what it saw; the checks follow once the splash has gone.
    QTimer::singleShot(1500, this, [&] {
        splashUp = QApplication::activeModalWidget() == &windows_->Splash && windows_->Splash.isVisible();
        formDuringSplash = form_->pos();
    });
    form_->show();
    QTRY_COMPARE_WITH_TIMEOUT(splashShown_.Shown, 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!windows_->Splash.isVisible(), 10000);   // it closed by itself
    // Stays false if the probe never ran or found another modal window, so this also guards the
    // position compared next.
    QVERIFY(splashUp);
    QCOMPARE(formDuringSplash, QPoint(2000, 2000));   // the main window waited off the screen
    QCOMPARE(form_->pos(), QPoint(40, 30));
    QVERIFY(answerer_.Messages.isEmpty());

    // "O programu" shows the About window, with no text of the menu's own; returning from it, and
    // from the diagram window, brings no splash back.
    QAction* about = Action(QStringLiteral("O programu"));
    QVERIFY(about);
    bool aboutUp = false;
    // The trigger below blocks while the About window is modal, so the click that ends it has to
    // be queued beforehand.
    QTimer::singleShot(100, this, [&] {
        aboutUp = QApplication::activeModalWidget() == &windows_->About;
        QTest::mouseClick(windows_->About.BitBtn1, Qt::LeftButton);
    });
    about->trigger();
    QVERIFY(aboutUp);
    QVERIFY(!windows_->About.isVisible());
    QTimer::singleShot(100, this, [&] { windows_->FormDijagram.close(); });
    Action(QStringLiteral("Unos GPSS programa preko grafickog blok dijagrama"))->trigger();
    form_->activateWindow();
    // Gives a wrongly repeated splash time to appear before the count is checked; without this
    // wait the check could pass too early.
    QTest::qWait(200);
    QCOMPARE(splashShown_.Shown, 1);
    QVERIFY(answerer_.Messages.isEmpty());
}

void tst_ZorvikWindows::diagramTranslationReplacesTheSourceAndSimulates()
{
    Child<QPlainTextEdit>("kod")->setPlainText(QStringLiteral("staro"));
    Child<QTabWidget>("PageControl")->setCurrentIndex(4);
    TFormDijagram& diagram = windows_->FormDijagram;
    QTimer::singleShot(0, this, [&diagram] {
        QVERIFY(QApplication::activeModalWidget() == &diagram);
        for (const char* button : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn4", "BitBtn5"})
            QTest::mouseClick(diagram.findChild<QPushButton*>(button), Qt::LeftButton);
        const char* operands[] = {"10", "5", ".3", "1", "1", "100"};
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(diagram.Symbols()[i]->OperandEdit, operands[i]);
        QTest::keyClicks(static_cast<TSimbolTransfer*>(diagram.Symbols()[2])->TargetEdit, "KRAJ");
        QTest::mouseClick(diagram.findChild<QToolButton*>("SpeedButton1"), Qt::LeftButton);
    });
    Action(QStringLiteral("Unos GPSS programa preko grafickog blok dijagrama"))->trigger();
    QVERIFY(!diagram.isVisible());
    QCOMPARE(Child<QPlainTextEdit>("kod")->toPlainText(),
             QStringLiteral("SIMULATE\n       GENERATE 10\n       ADVANCE 5\n       TRANSFER .3,KRAJ\n"
                            "       TERMINATE 1\nKRAJ   TERMINATE 1\n       START 100\nEND"));
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 0);
    QVERIFY(form_->Modified());
    QVERIFY(dialogs_.Questions.isEmpty());   // nothing was unsaved

    Action(QStringLiteral("&Zapocni simulaciju"))->trigger();
    QVERIFY2(Child<QPlainTextEdit>("greske")->toPlainText().contains("No errors detected"),
             qPrintable(Child<QPlainTextEdit>("greske")->toPlainText()));
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 2);
    QVERIFY(!Child<QTextEdit>("Rezultati")->toPlainText().isEmpty());
    QCOMPARE(answerer_.Messages.size(), 1);   // the simulator's end message
    QVERIFY(!form_->Workspace().ResultsStale());

    // The diagram stays for the next opening; translating it again, over unsaved text whose
    // question is answered No, makes the results stale.
    Child<QPlainTextEdit>("kod")->setPlainText(QStringLiteral("drugo"));
    dialogs_.Answers << TOdgovor::No;
    QTimer::singleShot(0, this, [&diagram] {
        QCOMPARE(diagram.Symbols().size(), 6);
        QTest::mouseClick(diagram.findChild<QToolButton*>("SpeedButton1"), Qt::LeftButton);
    });
    Action(QStringLiteral("Unos GPSS programa preko grafickog blok dijagrama"))->trigger();
    QVERIFY(Child<QPlainTextEdit>("kod")->toPlainText().startsWith(QStringLiteral("SIMULATE\n       GENERATE 10\n")));
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 0);
    QCOMPARE(dialogs_.Questions.size(), 1);
    QVERIFY(form_->Workspace().ResultsStale());
    QVERIFY(form_->Modified());
}

// Unsaved edits meet the Program menu's question: Cancel keeps the diagram window open and the text
// as typed, Yes saves the edits under the name chosen before the translation replaces them, No
// replaces them as asked.
void tst_ZorvikWindows::translationAsksFirstWhenTheEditsAreUnsaved_data()
{
    QTest::addColumn<TOdgovor>("answer");
    QTest::newRow("cancel") << TOdgovor::Cancel;
    QTest::newRow("save") << TOdgovor::Yes;
    QTest::newRow("discard") << TOdgovor::No;
}

void tst_ZorvikWindows::translationAsksFirstWhenTheEditsAreUnsaved()
{
    QFETCH(TOdgovor, answer);
    QTest::keyClicks(Child<QPlainTextEdit>("kod"), "        GENERATE 7");
    QVERIFY(form_->Modified());
    dialogs_.Answers << answer;
    dialogs_.FileNames << dir_->filePath("moj.gps");

    const bool closed = Translate(StackSmallModel);
    QCOMPARE(dialogs_.Questions.size(), 1);
    QVERIFY(dialogs_.QuestionsWithCancel.constFirst());
    QCOMPARE(closed, answer != TOdgovor::Cancel);
    switch (answer) {
    case TOdgovor::Cancel:
        QCOMPARE(Source(), QStringLiteral("        GENERATE 7"));
        QVERIFY(dialogs_.SaveDialogs.isEmpty());
        QVERIFY(!QFile::exists(dir_->filePath("moj.gps")));
        QCOMPARE(windows_->FormDijagram.Symbols().size(), 3);   // the diagram waits for the next try
        break;
    case TOdgovor::Yes:
        QCOMPARE(FileBytes("moj.gps"), QByteArray("        GENERATE 7\r\n"));
        QCOMPARE(Source(), kSmallModel);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Zorvik : moj *"));   // the translation is not saved yet
        break;
    case TOdgovor::No:
        QVERIFY(dialogs_.SaveDialogs.isEmpty());
        QCOMPARE(Source(), kSmallModel);
        break;
    }
    QVERIFY(form_->Modified());   // the typed text or the translation, neither saved
    QVERIFY(answerer_.Messages.isEmpty());
}

// A saved model replaced by a translation is modified: Exit asks (and Cancel keeps the window and the
// file as they were), and Save writes the translation.
void tst_ZorvikWindows::translatedSavedModelCountsAsModified()
{
    QVERIFY(LoadSavedModel("long.gps"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Zorvik : long"));
    QVERIFY(!form_->Modified());

    QVERIFY(Translate(StackSmallModel));
    QVERIFY(dialogs_.Questions.isEmpty());   // nothing unsaved yet
    QCOMPARE(Source(), kSmallModel);
    QVERIFY(form_->Modified());

    dialogs_.Answers << TOdgovor::Cancel;
    Child<QAction>("Auto_Stavka9")->trigger();
    QCOMPARE(dialogs_.Questions.size(), 1);
    QCOMPARE(dialogs_.Terminations, 0);
    QCOMPARE(Source(), kSmallModel);
    QCOMPARE(FileBytes("long.gps"), kSavedModel);

    Child<QAction>("Auto_Stavka4")->trigger();
    QCOMPARE(FileBytes("long.gps"), QByteArray(kSmallModel.toLatin1()).replace("\n", "\r\n") + "\r\n");
    QVERIFY(!form_->Modified());
    dialogs_.Answers << TOdgovor::Cancel;   // not asked now: nothing unsaved
    Child<QAction>("Auto_Stavka9")->trigger();
    QCOMPARE(dialogs_.Questions.size(), 1);
    QCOMPARE(dialogs_.Terminations, 1);
}

// After a run, a translation makes the results stale: Save writes the translated source and no
// listing or report of the text it replaced; the next run brings the three files together again.
void tst_ZorvikWindows::translationMakesTheResultsStale()
{
    QVERIFY(LoadSavedModel("n.gps"));
    Action(QStringLiteral("&Zapocni simulaciju"))->trigger();
    QVERIFY(!form_->Workspace().ResultsStale());
    Child<QAction>("Auto_Stavka4")->trigger();
    QVERIFY(FileBytes("n.rez").simplified().contains("Absolute clock 21"));
    QVERIFY(FileBytes("n.lst").contains("GENERATE 7"));

    QVERIFY(Translate(StackSmallModel));
    QVERIFY(dialogs_.Questions.isEmpty());
    QVERIFY(form_->Workspace().ResultsStale());
    Child<QAction>("Auto_Stavka4")->trigger();
    QVERIFY(FileBytes("n.gps").startsWith("SIMULATE\r\n       GENERATE 10\r\n"));
    QVERIFY(!QFile::exists(dir_->filePath("n.lst")));
    QVERIFY(!QFile::exists(dir_->filePath("n.rez")));

    Action(QStringLiteral("&Zapocni simulaciju"))->trigger();
    Child<QAction>("Auto_Stavka4")->trigger();
    QVERIFY(FileBytes("n.lst").contains("GENERATE 10"));
    QVERIFY(!FileBytes("n.lst").contains("GENERATE 7"));
    QVERIFY(FileBytes("n.rez").simplified().contains("Absolute clock 10"));
    QCOMPARE(answerer_.Messages.size(), 2);   // the two runs' end messages
}

// `zorvik MODEL.gps`: the model opens as a recent one does (a relative name from the start directory,
// the recent list, the caption); a name that is not there is said so and changes nothing.
void tst_ZorvikWindows::aModelNamedOnTheCommandLineOpensAsARecentOne()
{
    QFile file(dir_->filePath("banka.gps"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kSavedModel) == kSavedModel.size());
    file.close();
    form_->OpenModel(QStringLiteral("banka.gps"));
    QCOMPARE(Source().toLatin1(), QByteArray(kSavedModel).replace("\r\n", "\n").chopped(1));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Zorvik : banka"));
    QCOMPARE(QString::fromStdString(form_->CurrentName()), dir_->filePath("banka"));
    QMenu* recent = Child<TAutoMenu>("AM")->PonovoMeni();
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions()[0]->text(), "1: " + dir_->filePath("banka"));

    form_->OpenModel(QStringLiteral("nema.gps"));
    QCOMPARE(answerer_.Messages, QStringList{QStringLiteral("Izabrana datoteka ne postoji!")});
    QCOMPARE(form_->windowTitle(), QStringLiteral("Zorvik : banka"));
    QCOMPARE(QString::fromStdString(form_->CurrentName()), dir_->filePath("banka"));
    QCOMPARE(recent->actions().size(), 1);
}

// An installed window: the list in the user's config folder, the temporary model (named for the
// process) in the user's data folder, the message files from share, nothing in the program folder.
void tst_ZorvikWindows::anInstalledWindowKeepsItsStateInTheUsersFolders()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("bin") && QDir(root.path()).mkpath("share") &&
            QDir(root.path()).mkpath("data") && QDir(root.path()).mkpath("config"));
    for (const char* name : {"GPSSASM.ERR", "GPSS.ERR"})
        QVERIFY(QFile::copy(dir_->filePath(name), root.filePath(QStringLiteral("share/") + name)));
    const auto folder = [&root](const char* name) { return root.filePath(name).toStdString() + "/"; };
    const TProgramPlaces places{folder("bin"), folder("share"), folder("data"), folder("config"), ".zorvik-9", false};
    {
        TAForm installed(BuiltInEngine(), places);
        QCOMPARE(installed.findChild<TAutoMenu*>("AM")->Precica()->Naziv_Fajla(), root.filePath("config/ZORVIK.ini"));
        installed.findChild<QPlainTextEdit*>("kod")->setPlainText(QStringLiteral(" SIMULATE\n NOSUCHBLOCK 1\n END"));
        installed.Simuliraj1Click();
        QVERIFY(installed.findChild<QPlainTextEdit*>("greske")->toPlainText().contains("Error detected"));
        QCOMPARE(answerer_.Messages, QStringList{QStringLiteral("U modelu ima gresaka!!!")});
        QVERIFY(QFile::exists(root.filePath("data/.zorvik-9.gps")));
    }
    QVERIFY(QDir(root.filePath("bin")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(!QFile::exists(dir_->filePath("ZORVIK.ini")));   // not in the start directory either
}

QTEST_MAIN(tst_ZorvikWindows)
#include "tst_ZorvikWindows.moc"

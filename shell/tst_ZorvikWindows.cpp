// The main window with the windows beside it, as the program starts them, over the program's own
// assembler and simulator in a temporary program directory.
#include "Main.h"
#include "tst_BuiltInForm.h"
#include "tst_MessageAnswerer.h"
#include "ZorvikWindows.h"

#include <QAction>
#include <QApplication>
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

class tst_ZorvikWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void splashShowsOnFirstActivationOnly();
    void diagramTranslationReplacesTheSourceAndSimulates();

private:
    // Finds an action of the main window by its exact text, including any "&" mnemonic. Gives null
    // when nothing matches, so a renamed menu item breaks the tests that trigger it.
    QAction* Action(const QString& text);
    template <class T> T* Child(const char* name) { return form_->findChild<T*>(QString::fromLatin1(name)); }

    // windows_ is built on a reference to *form_, and form_ on the directory. Declared in this
    // order, they are also destroyed in reverse if cleanup has not run.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TAForm> form_;
    std::unique_ptr<TZorvikWindows> windows_;
    TShowCounter splashShown_;
    TMessageAnswerer answerer_;
};

void tst_ZorvikWindows::init()
{
    // Keeps the point as decimal separator in C number conversions, whatever the user's locale;
    // the model below uses ".3".
    std::setlocale(LC_NUMERIC, "C");
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(CopyMessageFiles(*dir_));
    form_ = BuiltInForm(*dir_);
    windows_ = std::make_unique<TZorvikWindows>(*form_);
    splashShown_.Shown = 0;
    // Installed before any test shows the main window, so the first appearance of the splash is
    // counted too.
    windows_->Splash.installEventFilter(&splashShown_);

    answerer_.Start();
}

void tst_ZorvikWindows::cleanup()
{
    answerer_.Stop();
    // Dependents go first: the side windows refer to the form, and the form works in the temporary
    // directory.
    windows_.reset();
    form_.reset();
    dir_.reset();
}

QAction* tst_ZorvikWindows::Action(const QString& text)
{
    for (QAction* action : form_->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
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
    // Starts on another page, so that finding page 0 after the translation proves a switch took
    // place.
    Child<QTabWidget>("PageControl")->setCurrentIndex(4);
    TFormDijagram& diagram = windows_->FormDijagram;
    QTimer::singleShot(0, this, [&diagram] {
        QVERIFY(QApplication::activeModalWidget() == &diagram);
        // Each click adds one symbol, in order: GENERATE, ADVANCE, TRANSFER, two TERMINATE from
        // the repeated BitBtn4, and START. The operands below are matched to them by index, so 10
        // goes to GENERATE and 100 to START.
        for (const char* button : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn4", "BitBtn5"})
            QTest::mouseClick(diagram.findChild<QPushButton*>(button), Qt::LeftButton);
        const char* operands[] = {"10", "5", ".3", "1", "1", "100"};
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(diagram.Symbols()[i]->OperandEdit, operands[i]);
        // The cast is unchecked and relies on index 2 being the symbol added by BitBtn3. KRAJ is
        // typed only here as the target, yet the expected text also carries it as the label of the
        // second TERMINATE.
        QTest::keyClicks(static_cast<TSimbolTransfer*>(diagram.Symbols()[2])->TargetEdit, "KRAJ");
        // Translates the diagram and also closes it, which lets the blocked trigger below return.
        QTest::mouseClick(diagram.findChild<QToolButton*>("SpeedButton1"), Qt::LeftButton);
    });
    Action(QStringLiteral("Unos GPSS programa preko grafickog blok dijagrama"))->trigger();
    QVERIFY(!diagram.isVisible());
    QCOMPARE(Child<QPlainTextEdit>("kod")->toPlainText(),
             QStringLiteral("SIMULATE\n       GENERATE 10\n       ADVANCE 5\n       TRANSFER .3,KRAJ\n"
                            "       TERMINATE 1\nKRAJ   TERMINATE 1\n       START 100\nEND"));
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 0);
    // Text put in by the translation does not count as a user's edit.
    QVERIFY(!form_->Modified());

    Action(QStringLiteral("&Zapocni simulaciju"))->trigger();
    QVERIFY2(Child<QPlainTextEdit>("greske")->toPlainText().contains("No errors detected"),
             qPrintable(Child<QPlainTextEdit>("greske")->toPlainText()));
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 2);
    QVERIFY(!Child<QTextEdit>("Rezultati")->toPlainText().isEmpty());
    QCOMPARE(answerer_.Messages.size(), 1);   // the simulator's end message
    QVERIFY(!form_->Workspace().ResultsStale());

    // The diagram stays for the next opening; translating it again leaves the results current.
    Child<QPlainTextEdit>("kod")->setPlainText(QStringLiteral("drugo"));
    // The six symbols are still there, so one click is enough to translate again and overwrite
    // "drugo".
    QTimer::singleShot(0, this, [&diagram] {
        QCOMPARE(diagram.Symbols().size(), 6);
        QTest::mouseClick(diagram.findChild<QToolButton*>("SpeedButton1"), Qt::LeftButton);
    });
    Action(QStringLiteral("Unos GPSS programa preko grafickog blok dijagrama"))->trigger();
    QVERIFY(Child<QPlainTextEdit>("kod")->toPlainText().startsWith(QStringLiteral("SIMULATE\n       GENERATE 10\n")));
    QCOMPARE(Child<QTabWidget>("PageControl")->currentIndex(), 0);
    QVERIFY(!form_->Workspace().ResultsStale());
    QVERIFY(!form_->Modified());
}

QTEST_MAIN(tst_ZorvikWindows)
#include "tst_ZorvikWindows.moc"

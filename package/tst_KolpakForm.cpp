// tst_KolpakForm: a form made in Qt Designer with both components, compiled by uic, at run time.
#include "MenuKitHost.h"
#include "TFakeMenuDialogs.h"
#include "ui_tst_KolpakForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

// Checks the path from the .ui file through the code generated by uic to the live components:
// first the property values, then the menu they produce. Each test gets a new window and folder.
class tst_KolpakForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void propertiesSetInTheDesignerReachTheComponents();
    void theMenuRunsWithThePackageFlavour();

private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString OldCurrent;
    std::unique_ptr<QMainWindow> Window;
    Ui::KolpakForm Ui;
    TFakeMenuDialogs Dialogs;
};

void tst_KolpakForm::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    OldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Dir->path()));
    // The list file and the current folder have to be ready before setupUi(), which creates the
    // components and sets their properties. Of the two listed entries, only the second shares its
    // name with a file made here, izvestaj.txt.
    QFile list(Dir->filePath("Kolpak.ini"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("[Spisak precica]\r\n/nema/vise\r\n/m/izvestaj\r\n[Kraj spiska precica]\r\n");
    list.close();
    QFile kept(Dir->filePath("izvestaj.txt"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    // Starts the fake afresh, so that Terminations does not carry over from another test.
    Dialogs = TFakeMenuDialogs();
    Window = std::make_unique<QMainWindow>();
    Ui.setupUi(Window.get());
}

// Destroying the window leaves the pointers in Ui dangling until the next init() fills them again,
// so nothing may use them in between.
void tst_KolpakForm::cleanup()
{
    Window.reset();
    QDir::setCurrent(OldCurrent);
    Dir.reset();
}

void tst_KolpakForm::propertiesSetInTheDesignerReachTheComponents()
{
    TAutoMenu* am = Ui.AM->AutoMenu();
    QVERIFY(am->Ukljuci_precicu());
    QCOMPARE(am->Ako_Nema_Precice(), TPrecica::TANP_AutomatskiIzbaci);
    QCOMPARE(am->Max_velicina_fonta(), 30);
    QCOMPARE(am->Naziv(7), QString());
    QCOMPARE(am->Filter(), QString("Tekst fajlovi (*.TXT)|*.TXT|Izvorni fajlovi (*.PAS)|*.PAS"));
    // the list was loaded under the rule: the entry without a file is gone
    QCOMPARE(am->Precica()->Precice(), QStringList{"/m/izvestaj"});
    QCOMPARE(Ui.Precica1->Precica()->Max_Broj_Stavki(), 3);
    QVERIFY(Ui.Precica1->Precica()->Auto_Ubaci());

    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    QVERIFY(!Ui.AM->isVisible());
    QVERIFY(!Ui.Precica1->isVisible());
}

// The fake dialogs go in before the menu is activated, so that no real dialog can stop the test.
// Separators have no caption and are listed as "-".
void tst_KolpakForm::theMenuRunsWithThePackageFlavour()
{
    TAutoMenu* am = Ui.AM->AutoMenu();
    am->SetDialogs(&Dialogs);
    am->SetMeni(Ui.menuDatoteka);
    am->Aktiviraj();
    QStringList captions;
    for (QAction* a : Ui.menuDatoteka->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(captions, (QStringList{"Novi", "Ucitaj", "Ponovo ucitaj ...", "Snimi", "Snimi pod drugim nazivom", "-",
                                    "O programu", "Kraj"}));

    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    // close() returns false when the close event is ignored. The menu takes the request over and
    // passes it to the fake, which counts one termination and leaves the window open.
    QVERIFY(!Window->close());  // the menu answers the window's close request
    QCOMPARE(Dialogs.Terminations, 1);
    QVERIFY(Window->isVisible());
}

QTEST_MAIN(tst_KolpakForm)
#include "tst_KolpakForm.moc"

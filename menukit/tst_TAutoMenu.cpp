// tst_TAutoMenu: the file menu's items, commands, questions and close handling, in both flavours.
#include "AutoMenu.h"
#include "MenuKitDialogs.h"
#include "TFakeMenuDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// QTest::addColumn and QFETCH pass cell values through Qt's metatype system, so the flavour enum
// is declared to it before the first table that has a flavour column.
Q_DECLARE_METATYPE(TMenuFlavour)

namespace {

// This is the raw text the menu hands to the dialogs, with "{" where the user reads "š". The fake
// records questions before ShownText turns them into readable letters, so comparisons need this
// form. The shownText test checks the conversion itself.
const QString Unsaved = QStringLiteral("Dosada{nji podaci su bili modifikovani! Da li zelite da ih snimite?");
// Asked by the menu itself in the package flavour only. In the program flavour the save dialog
// puts its own overwrite question and this text must not appear.
const QString Overwrite =
    QStringLiteral("Vec postoji fajl pod tim imenom. Da li ste sigurni da zelite da ga prebrisete?");

// Reduces a menu to one string per action, so a single QCOMPARE checks captions, order and the
// separator's place. A separator is written as "-" because its action carries no text.
QStringList Texts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

/// Types a name into an open file dialog and presses its accept button, as a user would.
void TypeFileName(QFileDialog* dlg, const QString& name)
{
    // "fileNameEdit" is the object name of the line edit inside Qt's own widget dialog. A native
    // platform dialog has no such child, and the check below would then fail.
    auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    edit->setText(name);
    // Queued, so that the timer slot calling this returns first. Accepting can open the overwrite
    // question, which runs an event loop of its own, and the timer has to tick again inside that
    // loop to answer it.
    QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
}

}  // namespace

// Most tests follow one path: Make builds the menu on a fresh window, the test queues answers and
// file names in Dialogs, Click triggers an item by its number, and the test then compares Log
// (what the host was asked to do) with what the fake dialogs recorded. Three tests use the real Qt
// dialogs instead and drive them from a polling timer, because the call that opens such a dialog
// blocks until it closes.
class tst_TAutoMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // A slot named with the suffix _data fills the table for the slot without it. Qt Test then
    // runs that slot once per row, with init and cleanup around each row, so rows share no menu,
    // folder or log.
    void items_data();
    void items();
    void defaults_data();
    void defaults();
    void ownerMustBeWindow();
    void unsavedWork_data();
    void unsavedWork();
    void closeByFrameRunsExit_data();
    void closeByFrameRunsExit();
    void saveWithoutNameRunsSaveAs();
    void saveWithNameAsksNothing();
    void bezExt_data();
    void bezExt();
    void namesReachingHost_data();
    void namesReachingHost();
    void about_data();
    void about();
    void recentModels();
    void recentModelWithUnsavedWork();
    void recentListOff();
    void noHandlers();
    void aFailingHostEndsTheCommand();
    void font_data();
    void font();
    void saveAsOverwrite_data();
    void saveAsOverwrite();
    void packageCaptions();
    void nameFilters_data();
    void nameFilters();
    void shownText();
    void modelDialogsKeepTheirFolder();
    void filterExtension_data();
    void filterExtension();
    void aBareNameAsksBeforeTheModelIsOverwritten_data();
    void aBareNameAsksBeforeTheModelIsOverwritten();
    void theFontDialogStartsOnAnInstalledFace();

private:
    TAutoMenu* Make(TMenuFlavour flavour = TMenuFlavour::Program);
    // Numbers run from 1 to 9 in the order of the full menu, and 6 is the separator. They belong
    // to the items, not to their positions, so they stay valid when other captions are emptied.
    void Click(int n) { Am->Stavka(n)->trigger(); }

    // Has to outlive Window, since a recent-files list saves itself into this folder when it is
    // destroyed.
    std::unique_ptr<QTemporaryDir> Dir;
    QString OldCurrent;
    std::unique_ptr<QWidget> Window;
    QMenu* Program1 = nullptr;
    // Owned by Window, like Program1. Deleting it earlier, as recentModels does, is allowed
    // because a QObject leaves its parent's child list when it dies.
    TAutoMenu* Am = nullptr;
    TFakeMenuDialogs Dialogs;
    QStringList Log;  // the host's side: what the events asked it to do
};

void tst_TAutoMenu::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    OldCurrent = QDir::currentPath();
    // Relative names such as "ZORVIK.ini" resolve against this folder, and the list's prectemp.tmp
    // is created in the current directory too, so a run leaves nothing in the directory it was
    // started from.
    QVERIFY(QDir::setCurrent(Dir->path()));  // the start directory of the menu
    // Has no parent and is therefore a window, which the TAutoMenu constructor demands of its
    // owner.
    Window = std::make_unique<QWidget>();
    Program1 = new QMenu(QStringLiteral("&Program"), Window.get());
    // A new fake drops answers a previous row queued but did not use. One left over would be given
    // to the next question and shift the ones after it.
    Dialogs = TFakeMenuDialogs();
    Log.clear();
}

// The order matters. The window goes first, while the scratch folder still exists and is still
// current, because the list's destructor writes its file there. The current directory is then
// moved back, and only after that is the folder removed.
void tst_TAutoMenu::cleanup()
{
    Window.reset();  // takes the menu and its recent-files list with it
    Am = nullptr;
    QDir::setCurrent(OldCurrent);
    Dir.reset();
}

// Builds a menu whose handlers only write to Log. The fake dialogs are set first so that no real
// dialog can open, and the parent menu and handlers are in place before Aktiviraj creates the
// items. Tests that need another host reaction replace a handler afterwards, which works because
// handlers are looked up when a command runs.
TAutoMenu* tst_TAutoMenu::Make(TMenuFlavour flavour)
{
    Am = new TAutoMenu(Window.get(), flavour);
    Am->SetDialogs(&Dialogs);
    Am->SetMeni(Program1);
    // The sender is checked inside the handler, so a wrong one shows up as a different log entry
    // and fails the ordinary comparison.
    Am->OnNovi = [this](QObject* sender) { Log << (sender == Am ? "Novi" : "Novi from elsewhere"); };
    Am->OnUcitaj = [this](const QString& n) { Log << "Ucitaj " + n; };
    Am->OnSnimi = [this](const QString& n) { Log << "Snimi " + n; };
    // CanClose is left as it came, which is true, so Exit goes on to the question about unsaved
    // work.
    Am->OnKraj = [this](QObject*, bool&) { Log << "Kraj"; };
    Am->Aktiviraj();
    return Am;
}

void tst_TAutoMenu::items_data()
{
    QTest::addColumn<TMenuFlavour>("flavour");
    QTest::addColumn<QStringList>("captions");
    // Both flavours have the same nine items in the same order; only the program's captions carry
    // "&" access keys.
    QTest::newRow("program") << TMenuFlavour::Program
                             << QStringList{"Novi", "&Ucitaj", "Ponovo ucitaj ...", "&Snimi",
                                            "Snimi pod &drugim nazivom", "-", "Font", "O programu", "&Kraj"};
    QTest::newRow("package") << TMenuFlavour::Package
                             << QStringList{"Novi", "Ucitaj", "Ponovo ucitaj ...", "Snimi",
                                            "Snimi pod drugim nazivom", "-", "Font", "O programu", "Kraj"};
}

void tst_TAutoMenu::items()
{
    QFETCH(TMenuFlavour, flavour);
    QFETCH(QStringList, captions);
    Make(flavour);
    QCOMPARE(Texts(Program1), captions);
    for (int n = 1; n <= 9; ++n) {
        // Item n sits at index n - 1 as long as no caption is empty. Other tests rely on the same
        // number being in the object name, in data() and in Stavka(n).
        QAction* item = Program1->actions()[n - 1];
        QCOMPARE(item, Am->Stavka(n));
        QCOMPARE(item->objectName(), QStringLiteral("Auto_Stavka%1").arg(n));
        QCOMPARE(item->data().toInt(), n);
        QCOMPARE(item->isSeparator(), n == 6);
    }
    QCOMPARE(Am->Naziv(6), QString("-"));
    QVERIFY(Am->Stavka(6)->text().isEmpty());  // a separator with a text would show it
    QCOMPARE(Am->Stavka(3)->menu(), Am->PonovoMeni());
    QVERIFY(!Am->Stavka(3)->isEnabled());  // no recent-files list
    QCOMPARE(Am->Precica(), nullptr);

    Am->Aktiviraj();  // once only
    QCOMPARE(Program1->actions().size(), 9);
}

void tst_TAutoMenu::defaults_data()
{
    QTest::addColumn<TMenuFlavour>("flavour");
    QTest::addColumn<QString>("filter");
    QTest::newRow("program") << TMenuFlavour::Program << "GPSS models(*.gps)|*.GPS";
    QTest::newRow("package") << TMenuFlavour::Package
                             << "Tekst fajlovi (*.TXT)|*.TXT|Izvorni fajlovi (*.PAS)|*.PAS";
}

// The object is built directly rather than through Make, so no setter has run and the values are
// the constructor's own. Reading them with property() also pins the published property names,
// which a plain getter call would not notice changing.
void tst_TAutoMenu::defaults()
{
    QFETCH(TMenuFlavour, flavour);
    QFETCH(QString, filter);
    TAutoMenu am(Window.get(), flavour);
    QCOMPARE(am.property("Ukljuci_precicu").toBool(), false);
    QCOMPARE(am.property("Meni").value<QMenu*>(), nullptr);
    QCOMPARE(am.property("FajlPrecice").toString(), QString());
    QCOMPARE(am.property("Autor").toString(), QString());
    QCOMPARE(am.property("Naziv_programa").toString(), QString());
    QCOMPARE(am.property("Default_Ekstenzija").toString(), QString());
    QCOMPARE(am.property("Filter").toString(), filter);
    QCOMPARE(am.property("Ako_Nema_Precice").value<TPrecica::TANP>(), TPrecica::TANP_Ignorisi);
    QCOMPARE(am.property("Naziv_sa_ekstenzijom").toBool(), false);
    QCOMPARE(am.property("Auto_promena_fonta").toBool(), false);
    QCOMPARE(am.property("Max_velicina_fonta").toInt(), 17);
    QCOMPARE(am.Open_title(), QString("Izaberite fajl koji zelite da ucitate"));
    QCOMPARE(am.Save_title(), QString("Izaberite naziv pod kojim ce fajl biti snimljen"));
    QCOMPARE(am.Modified(), false);
    QCOMPARE(am.CurrentName(), QString());
    QVERIFY(am.setProperty("Max_velicina_fonta", 300));
    // A font size above the range is cut to 255. This differs from TPrecica::SetMax_Broj_stavki,
    // which ignores a value out of range and keeps the old one.
    QCOMPARE(am.Max_velicina_fonta(), 255);
}

// A child widget and a null owner are both refused with an exception in the constructor, so no
// half-built menu exists afterwards.
void tst_TAutoMenu::ownerMustBeWindow()
{
    QWidget child(Window.get());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TAutoMenu{&child});
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TAutoMenu{nullptr});
}

// Items 1, 2 and 9 are New, Load and Exit, the commands that would lose unsaved work. In each row
// the model is modified, and log lists the host calls in their exact order. An empty log also
// proves that a queued file name was not used: in "Load, Cancel" an open dialog would have taken
// "/m/x.gps" and left an "Ucitaj" entry.
void tst_TAutoMenu::unsavedWork_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("currentName");
    QTest::addColumn<QList<TOdgovor>>("answers");
    QTest::addColumn<QStringList>("fileNames");  // "" cancels the dialog
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("modifiedAfter");
    QTest::addColumn<int>("terminations");
    using A = QList<TOdgovor>;
    const TOdgovor Y = TOdgovor::Yes, N = TOdgovor::No, C = TOdgovor::Cancel;
    QTest::newRow("New, Yes, save dialog cancelled: nothing happens")
        << 1 << "" << A{Y} << QStringList{""} << QStringList{} << true << 0;
    // The chosen "/m/banka.gps" reaches the host as "/m/banka", since the extension is dropped
    // unless Naziv_sa_ekstenzijom is on. The save comes before "Novi", so the old model is stored
    // before the host clears it.
    QTest::newRow("New, Yes, saved under a new name")
        << 1 << "" << A{Y} << QStringList{"/m/banka.gps"} << QStringList{"Snimi /m/banka", "Novi"} << false << 0;
    QTest::newRow("New, Yes, saved under its name")
        << 1 << "/m/luka" << A{Y} << QStringList{} << QStringList{"Snimi /m/luka", "Novi"} << false << 0;
    QTest::newRow("New, No") << 1 << "/m/luka" << A{N} << QStringList{} << QStringList{"Novi"} << false << 0;
    QTest::newRow("New, Cancel") << 1 << "/m/luka" << A{C} << QStringList{} << QStringList{} << true << 0;
    QTest::newRow("Load, Cancel: no open dialog") << 2 << "" << A{C} << QStringList{"/m/x.gps"} << QStringList{}
                                                  << true << 0;
    QTest::newRow("Load, No") << 2 << "" << A{N} << QStringList{"/m/x.gps"} << QStringList{"Ucitaj /m/x"} << false
                              << 0;
    // "Kraj" is in the log even after Cancel, because the exit event runs before the question is
    // asked.
    QTest::newRow("Exit, Cancel: the program keeps running")
        << 9 << "/m/luka" << A{C} << QStringList{} << QStringList{"Kraj"} << true << 0;
    // Modified stays true here because nothing was saved, whereas No on New or Load clears it once
    // the command has gone through.
    QTest::newRow("Exit, No: ends without saving")
        << 9 << "/m/luka" << A{N} << QStringList{} << QStringList{"Kraj"} << true << 1;
    QTest::newRow("Exit, Yes: saves, then ends")
        << 9 << "/m/luka" << A{Y} << QStringList{} << QStringList{"Kraj", "Snimi /m/luka"} << false << 1;
    QTest::newRow("Exit, Yes, save dialog cancelled: keeps running")
        << 9 << "" << A{Y} << QStringList{""} << QStringList{"Kraj"} << true << 0;
}

void tst_TAutoMenu::unsavedWork()
{
    QFETCH(int, item);
    QFETCH(QString, currentName);
    QFETCH(QList<TOdgovor>, answers);
    QFETCH(QStringList, fileNames);
    QFETCH(QStringList, log);
    QFETCH(bool, modifiedAfter);
    QFETCH(int, terminations);
    Make();
    Am->SetCurrentName(currentName);
    Am->SetModified(true);
    for (TOdgovor a : answers)
        Dialogs.Answers << a;
    // The table cannot hold a missing name conveniently, so an empty cell becomes std::nullopt,
    // the fake's form of a cancelled dialog.
    for (const QString& f : fileNames)
        Dialogs.FileNames << (f.isEmpty() ? std::nullopt : std::optional<QString>(f));
    Click(item);
    // Exactly one question is expected, and it must offer Cancel. Without that button the user
    // could not back out of the command.
    QCOMPARE(Dialogs.Questions, QStringList{Unsaved});
    QCOMPARE(Dialogs.QuestionsWithCancel, QList<bool>{true});
    QCOMPARE(Log, log);
    QCOMPARE(Am->Modified(), modifiedAfter);
    QCOMPARE(Dialogs.Terminations, terminations);
}

void tst_TAutoMenu::closeByFrameRunsExit_data()
{
    QTest::addColumn<TOdgovor>("answer");
    QTest::addColumn<int>("terminations");
    QTest::newRow("Cancel") << TOdgovor::Cancel << 0;
    QTest::newRow("No") << TOdgovor::No << 1;
}

// Closing by the frame must take the same route as the Exit item. The menu refuses the close event
// in every case, and the program ends through the dialogs' terminate call instead, which the fake
// only counts.
void tst_TAutoMenu::closeByFrameRunsExit()
{
    QFETCH(TOdgovor, answer);
    QFETCH(int, terminations);
    Make();
    // Minus one means the handler did not run. Zero would otherwise look the same as a handler
    // that ran before the question.
    int questionsAtKraj = -1;
    Am->OnKraj = [&](QObject* sender, bool& CanClose) {
        QCOMPARE(sender, Am);
        QVERIFY(CanClose);
        questionsAtKraj = Dialogs.Questions.size();
    };
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    Am->SetModified(true);
    Dialogs.Answers << answer;
    QVERIFY(!Window->close());  // the window never closes by itself
    QVERIFY(Window->isVisible());
    QCOMPARE(questionsAtKraj, 0);  // the exit event runs before the question
    QCOMPARE(Dialogs.Questions, QStringList{Unsaved});
    QCOMPARE(Dialogs.Terminations, terminations);

    Am->OnKraj = [](QObject*, bool& CanClose) { CanClose = false; };  // the host refuses
    QVERIFY(!Window->close());
    // Still the one question from the first close: once the host sets CanClose to false, the
    // command stops before asking about unsaved work, although Modified is still true.
    QCOMPARE(Dialogs.Questions.size(), 1);
    QCOMPARE(Dialogs.Terminations, terminations);
}

// Save with an empty current name falls through to Save as. The dialog gets the title, filter and
// default extension from the menu's properties, and the chosen name becomes the current one
// without its extension.
void tst_TAutoMenu::saveWithoutNameRunsSaveAs()
{
    Make();
    Am->SetDefault_Ekstenzija("gps");
    Am->SetModified(true);
    Dialogs.FileNames << QString(Dir->filePath("banka.gps"));
    Click(4);
    QCOMPARE(Dialogs.SaveDialogs.size(), 1);
    QCOMPARE(Dialogs.SaveDialogs[0].Title, QString("Izaberite naziv pod kojim ce fajl biti snimljen"));
    QCOMPARE(Dialogs.SaveDialogs[0].Filter, QString("GPSS models(*.gps)|*.GPS"));
    QCOMPARE(Dialogs.SaveDialogs[0].DefaultExt, QString("gps"));
    QCOMPARE(Dialogs.SaveAskOverwrite, QList<bool>{true});  // the program's dialog asks itself
    QCOMPARE(Log, QStringList{"Snimi " + Dir->filePath("banka")});
    QCOMPARE(Am->CurrentName(), Dir->filePath("banka"));
    QCOMPARE(Am->Modified(), false);

    Click(5);  // Save as, cancelled: nothing changes
    Am->SetModified(true);
    QCOMPARE(Am->CurrentName(), Dir->filePath("banka"));
    QCOMPARE(Log.size(), 1);
}

void tst_TAutoMenu::saveWithNameAsksNothing()
{
    Make();
    Am->SetCurrentName("/m/luka");
    Am->SetModified(true);
    Click(4);
    QVERIFY(Dialogs.SaveDialogs.isEmpty());
    QCOMPARE(Log, QStringList{"Snimi /m/luka"});
    QCOMPARE(Am->Modified(), false);
}

// Only the last dot after the last "/" starts an extension. In "/m/a.b.gps" that is the dot before
// "gps", leaving "/m/a.b"; in "/m.d/a" the only dot is in the folder part, so the name is
// unchanged. A name that is nothing but an extension, ".gps", becomes empty.
void tst_TAutoMenu::bezExt_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("without");
    QTest::newRow("two dots") << "/m/a.b.gps" << "/m/a.b";
    QTest::newRow("dot only in a folder") << "/m.d/a" << "/m.d/a";
    QTest::newRow("no dot") << "banka" << "banka";
    QTest::newRow("trailing dot") << "/m/banka." << "/m/banka";
    QTest::newRow("only an extension") << ".gps" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_TAutoMenu::bezExt()
{
    QFETCH(QString, s);
    QFETCH(QString, without);
    QCOMPARE(BezExt(s), without);
}

void tst_TAutoMenu::namesReachingHost_data()
{
    QTest::addColumn<bool>("withExt");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("host");
    QTest::newRow("banka.gps") << false << "/m/banka.gps" << "/m/banka";
    QTest::newRow("banka") << false << "/m/banka" << "/m/banka";
    QTest::newRow("a.b.gps") << false << "/m/a.b.gps" << "/m/a.b";
    QTest::newRow("kept with Naziv_sa_ekstenzijom") << true << "/m/a.b.gps" << "/m/a.b.gps";
}

void tst_TAutoMenu::namesReachingHost()
{
    QFETCH(bool, withExt);
    QFETCH(QString, chosen);
    QFETCH(QString, host);
    Make();
    Am->SetNaziv_sa_ekstenzijom(withExt);
    // Queued twice, once for the save dialog and once for the open dialog, so both directions are
    // checked with the same name. Nothing is modified, so no question comes between them.
    Dialogs.FileNames << chosen << chosen;
    Click(5);
    QCOMPARE(Am->CurrentName(), host);
    Click(2);
    QCOMPARE(Log, (QStringList{"Snimi " + host, "Ucitaj " + host}));
    QCOMPARE(Am->CurrentName(), host);
    QCOMPARE(Dialogs.OpenDialogs.size(), 1);
    QCOMPARE(Dialogs.OpenDialogs[0].Title, QString("Izaberite fajl koji zelite da ucitate"));
    QCOMPARE(Dialogs.OpenDialogs[0].Filter, QString("GPSS models(*.gps)|*.GPS"));
}

// The message is the program's name, a carriage return and the author. Without a program name
// there is no message at all, even though the author is set.
void tst_TAutoMenu::about_data()
{
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("clears");
    QTest::addColumn<QString>("naziv");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("own message") << false << false << "Zorvik" << QStringList{"Zorvik\rTamber"};
    QTest::newRow("host lets it show") << true << false << "Zorvik" << QStringList{"Zorvik\rTamber"};
    QTest::newRow("host clears dozvoli") << true << true << "Zorvik" << QStringList{};
    QTest::newRow("no Naziv_programa") << false << false << "" << QStringList{};
}

void tst_TAutoMenu::about()
{
    QFETCH(bool, handler);
    QFETCH(bool, clears);
    QFETCH(QString, naziv);
    QFETCH(QStringList, messages);
    Make();
    Am->SetNaziv_programa(naziv);
    Am->SetAutor("Tamber");
    int calls = 0;
    if (handler)
        Am->OnOProgramu = [&](bool& dozvoli) {
            // The flag must arrive as true: a handler that leaves it alone keeps the built-in
            // message, and only clearing it suppresses that.
            QVERIFY(dozvoli);
            ++calls;
            if (clears)
                dozvoli = false;
        };
    Click(8);
    QCOMPARE(calls, handler ? 1 : 0);
    QCOMPARE(Dialogs.Messages, messages);
}

void tst_TAutoMenu::recentModels()
{
    {
        // The enclosing block closes the file, which flushes it, before the menu reads the list
        // from it.
        QFile f(Dir->filePath("ZORVIK.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Spisak precica]\r\n/m/banka\r\n/m/luka\r\n[Kraj spiska precica]\r\n");
    }
    Make();
    // The file name is given before the list is switched on, so the list loads its two entries at
    // once. The bare name is completed with the start directory, which the check on Naziv_Fajla
    // shows.
    Am->SetFajlPrecice("ZORVIK.ini");
    Am->SetPrecica(true);
    QVERIFY(Am->Precica());
    QCOMPARE(Am->Precica()->Naziv_Fajla(), Dir->path() + "/ZORVIK.ini");
    QCOMPARE(Am->Precica()->Nadredjena_stavka(), Am->PonovoMeni());
    QCOMPARE(Am->Precica()->Max_Broj_Stavki(), 5);
    QCOMPARE(Texts(Am->PonovoMeni()), (QStringList{"1: /m/banka", "2: /m/luka"}));
    QVERIFY(Am->Stavka(3)->isEnabled());

    // Index 1 is entry 2, "/m/luka". The actions have to be fetched anew after each change,
    // because a change of the list removes the old items and creates new ones with fresh numbers.
    Am->PonovoMeni()->actions()[1]->trigger();  // a recent model: the host loads, then the entry moves up
    QCOMPARE(Log, QStringList{"Ucitaj /m/luka"});
    QCOMPARE(Am->CurrentName(), QString("/m/luka"));
    QCOMPARE(Texts(Am->PonovoMeni()), (QStringList{"1: /m/luka", "2: /m/banka"}));

    Dialogs.FileNames << QString("/m/novi.gps");
    Click(2);
    QCOMPARE(Texts(Am->PonovoMeni()), (QStringList{"1: /m/novi", "2: /m/luka", "3: /m/banka"}));

    delete Am;  // the list reaches its file when the menu goes
    // Read back only after the delete. The saved block has the markers around the entries, newest
    // first, with CR LF ends, and "/m/novi" stands without ".gps" because the list receives the
    // name as the host does.
    QFile f(Dir->filePath("ZORVIK.ini"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(),
             QByteArray("[Spisak precica]\r\n/m/novi\r\n/m/luka\r\n/m/banka\r\n[Kraj spiska precica]\r\n"));
    // Program1 belongs to the window and outlives the menu object, so the items must be taken out
    // of it and not left behind without an owner.
    QVERIFY(Program1->actions().isEmpty());
}

void tst_TAutoMenu::recentModelWithUnsavedWork()
{
    Make();
    // No such file exists in the scratch folder. Loading a missing list file is not an error and
    // simply gives an empty list.
    Am->SetFajlPrecice("ZORVIK.ini");
    Am->SetPrecica(true);
    Am->Precica()->Ubaci("/m/banka.gps");
    Am->SetModified(true);
    // One answer for each of the two clicks: the first is cancelled and must not reach the host,
    // the second goes on without saving.
    Dialogs.Answers << TOdgovor::Cancel << TOdgovor::No;
    Am->PonovoMeni()->actions()[0]->trigger();
    QVERIFY(Log.isEmpty());
    Am->PonovoMeni()->actions()[0]->trigger();
    QCOMPARE(Log, QStringList{"Ucitaj /m/banka.gps"});  // the entry as listed
    QCOMPARE(Am->CurrentName(), QString("/m/banka"));
    QCOMPARE(Am->Modified(), true);  // the host clears it when it loads
}

// Switching the list off empties and disables the submenu but keeps the TPrecica object and its
// entries. That is why the list can still be read at the end, and why a load in between must leave
// it at one entry.
void tst_TAutoMenu::recentListOff()
{
    Make();
    Am->SetFajlPrecice("ZORVIK.ini");
    Am->SetPrecica(true);
    Am->Precica()->Ubaci("/m/a");
    QVERIFY(Am->Stavka(3)->isEnabled());
    Am->SetPrecica(false);
    QVERIFY(!Am->Stavka(3)->isEnabled());
    QVERIFY(Am->PonovoMeni()->actions().isEmpty());
    Dialogs.FileNames << QString("/m/b.gps");
    Click(2);
    QCOMPARE(Am->Precica()->Precice(), QStringList{"/m/a"});  // off: loads do not reach the list
}

void tst_TAutoMenu::noHandlers()
{
    // Built without Make, so every event is empty. Calling an empty std::function throws, so each
    // command has to test its handler first; the checks below fix what remains of a command when
    // there is none.
    TAutoMenu am(Window.get());
    am.SetDialogs(&Dialogs);
    am.SetMeni(Program1);
    am.Aktiviraj();
    am.SetCurrentName("/m/luka");
    am.SetModified(true);
    Dialogs.Answers << TOdgovor::No;
    am.Stavka(1)->trigger();  // New does nothing at all
    QCOMPARE(am.CurrentName(), QString("/m/luka"));
    QCOMPARE(am.Modified(), true);
    Dialogs.Answers << TOdgovor::No;
    Dialogs.FileNames << QString("/m/x.gps");
    am.Stavka(2)->trigger();  // Load still takes the name
    QCOMPARE(am.CurrentName(), QString("/m/x"));
    QCOMPARE(am.Modified(), false);
    am.SetModified(true);
    am.Stavka(4)->trigger();  // Save still clears Modified
    QCOMPARE(am.Modified(), false);
    // Drops an answer that may be left from the commands above. Modified is false by now, so Exit
    // has nothing to ask.
    Dialogs.Answers.clear();
    am.Stavka(9)->trigger();
    QCOMPARE(Dialogs.Terminations, 1);
}

// An exception from a host handler must stop the rest of the command and end as one error message,
// without escaping into Qt's event loop. The steps that record success (clearing Modified, taking
// the new name, moving the list entry, ending the program) therefore have to come after the
// handler has returned.
void tst_TAutoMenu::aFailingHostEndsTheCommand()
{
    Make();
    Am->SetFajlPrecice("ZORVIK.ini");
    Am->SetPrecica(true);
    // Added in reverse, since Ubaci puts a name at the front: the list is now "/m/a", "/m/b".
    Am->Precica()->Ubaci("/m/b");
    Am->Precica()->Ubaci("/m/a");
    Am->OnSnimi = [](const QString& n) { throw std::runtime_error("cannot write " + n.toStdString() + ".gps"); };
    Am->OnUcitaj = [](const QString&) { throw std::runtime_error("cannot read"); };
    Am->SetCurrentName("/m/luka");
    Am->SetModified(true);

    Click(4);  // the save failed: the work is still unsaved
    QCOMPARE(Dialogs.Errors, QStringList{"cannot write /m/luka.gps"});
    QVERIFY(Am->Modified());

    Dialogs.Answers << TOdgovor::Yes;
    Click(9);  // Exit, Yes, and the save fails: the program must not end
    QCOMPARE(Dialogs.Errors.size(), 2);
    QCOMPARE(Dialogs.Terminations, 0);
    QVERIFY(Am->Modified());

    Dialogs.Answers << TOdgovor::Yes;
    QVERIFY(!Window->close());  // the same by the window's frame
    QCOMPARE(Dialogs.Errors.size(), 3);
    QCOMPARE(Dialogs.Terminations, 0);

    // Without this the click below would first ask about unsaved work, for which no answer is
    // queued.
    Am->SetModified(false);
    Am->PonovoMeni()->actions()[1]->trigger();  // the host failed to load: the list and the name stay
    QCOMPARE(Dialogs.Errors.last(), QString("cannot read"));
    // "/m/b" was clicked. Had the list been updated before the host's load, the order would now be
    // "/m/b", "/m/a".
    QCOMPARE(Am->Precica()->Precice(), (QStringList{"/m/a", "/m/b"}));
    QCOMPARE(Am->CurrentName(), QString("/m/luka"));
}

void tst_TAutoMenu::font_data()
{
    QTest::addColumn<bool>("autoFont");
    QTest::addColumn<int>("chosenSize");
    QTest::addColumn<int>("size");
    QTest::newRow("applied to the window") << true << 12 << 12;
    // The test sets the upper size to 25, so a chosen 40 is cut to 25 while 12 passes unchanged.
    QTest::newRow("larger than the upper size") << true << 40 << 25;
    QTest::newRow("left to the host") << false << 12 << 12;
}

void tst_TAutoMenu::font()
{
    QFETCH(bool, autoFont);
    QFETCH(int, chosenSize);
    QFETCH(int, size);
    Make();
    Am->SetAuto_promena_fonta(autoFont);
    Am->SetMax_velicina_fonta(25);
    const QFont before = Window->font();
    QFont chosen(QStringLiteral("Liberation Mono"), chosenSize);
    chosen.setBold(true);
    chosen.setItalic(true);
    // The first Font command gets a font, the second a cancel, which must not tell the host again.
    Dialogs.Fonts << chosen << std::nullopt;
    QList<QFont> told;
    Am->OnFontChange = [&](QFont& f) { told << f; };
    Click(7);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].family(), QString("Liberation Mono"));
    QCOMPARE(told[0].pointSize(), size);
    QVERIFY(told[0].bold());
    QVERIFY(told[0].italic());
    // The host is told the font in both modes. The window's own font changes only with
    // Auto_promena_fonta on.
    QCOMPARE(Window->font() == told[0], autoFont);
    if (!autoFont)
        QCOMPARE(Window->font(), before);
    Click(7);  // cancelled
    QCOMPARE(Dialogs.FontDialogs, 2);
    QCOMPARE(told.size(), 1);
}

void tst_TAutoMenu::saveAsOverwrite_data()
{
    QTest::addColumn<TMenuFlavour>("flavour");
    QTest::addColumn<QList<TOdgovor>>("answers");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("questions");
    QTest::newRow("package, No: the file stays") << TMenuFlavour::Package << QList<TOdgovor>{TOdgovor::No} << false
                                                 << 1;
    QTest::newRow("package, Yes") << TMenuFlavour::Package << QList<TOdgovor>{TOdgovor::Yes} << true << 1;
    QTest::newRow("program: the dialog asked") << TMenuFlavour::Program << QList<TOdgovor>{} << true << 0;
}

// The two flavours share out the overwrite question differently: the program leaves it to the save
// dialog, the package tells the dialog not to ask and asks itself. It must come up once at most,
// and a No must leave name, file and Modified as they were.
void tst_TAutoMenu::saveAsOverwrite()
{
    QFETCH(TMenuFlavour, flavour);
    QFETCH(QList<TOdgovor>, answers);
    QFETCH(bool, saved);
    QFETCH(int, questions);
    // The file on disk is "postoji.txt" but the host is given "postoji". The check for an existing
    // file therefore has to use the name as chosen, before the extension is dropped.
    const QString existing = Dir->filePath("postoji.txt");
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Make(flavour);
    Am->SetCurrentName("/m/staro");
    Am->SetModified(true);
    for (TOdgovor a : answers)
        Dialogs.Answers << a;
    Dialogs.FileNames << existing;
    Click(5);
    QCOMPARE(Dialogs.SaveAskOverwrite, QList<bool>{flavour == TMenuFlavour::Program});
    QCOMPARE(Dialogs.Questions.size(), questions);
    if (questions)
        QCOMPARE(Dialogs.Questions[0], Overwrite);
    QCOMPARE(Log, saved ? QStringList{"Snimi " + Dir->filePath("postoji")} : QStringList{});
    QCOMPARE(Am->CurrentName(), saved ? Dir->filePath("postoji") : QString("/m/staro"));
    QCOMPARE(Am->Modified(), !saved);
}

// An empty caption takes an item out of the menu, and a later caption puts it back in its numbered
// place. The separator follows its neighbours: it shows only while there is at least one item on
// each side of it, so it goes when 7, 8 and 9 are empty, returns with "Izlaz", and goes again when
// 1 to 5 are empty.
void tst_TAutoMenu::packageCaptions()
{
    Make(TMenuFlavour::Package);
    Am->SetNaziv(2, "Otvori");  // a new caption keeps the item in its place
    QCOMPARE(Texts(Program1)[1], QString("Otvori"));
    Am->SetNaziv(7, "");
    QCOMPARE(Texts(Program1), (QStringList{"Novi", "Otvori", "Ponovo ucitaj ...", "Snimi",
                                           "Snimi pod drugim nazivom", "-", "O programu", "Kraj"}));
    Am->SetNaziv(8, "");
    Am->SetNaziv(9, "");
    QCOMPARE(Texts(Program1),
             (QStringList{"Novi", "Otvori", "Ponovo ucitaj ...", "Snimi", "Snimi pod drugim nazivom"}));
    Am->SetNaziv(9, "Izlaz");
    QCOMPARE(Texts(Program1).mid(5), (QStringList{"-", "Izlaz"}));
    Am->SetNaziv(3, "Skorasnji");
    QCOMPARE(Am->PonovoMeni()->title(), QString("Skorasnji"));
    for (int n : {1, 2, 3, 4, 5})
        Am->SetNaziv(n, "");
    QCOMPARE(Texts(Program1), QStringList{"Izlaz"});  // no separator on an otherwise empty menu
    // The separator's caption is fixed, so setting item 6 has no effect.
    Am->SetNaziv(6, "x");
    QCOMPARE(Am->Naziv(6), QString("-"));
}

// The input is a run of description|pattern pairs, with ";" between patterns. Each pattern is
// given in its own case and then the other, because file names can be case-sensitive: "*.GPS"
// becomes "*.GPS *.gps". A pattern list already in the description is replaced, not doubled, "*.*"
// has no letters and stays single, and a description without a pattern is dropped.
void tst_TAutoMenu::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qt");
    QTest::newRow("the models") << "GPSS models(*.gps)|*.GPS" << QStringList{"GPSS models (*.GPS *.gps)"};
    QTest::newRow("two entries") << "Tekst fajlovi (*.TXT)|*.TXT|Izvorni fajlovi (*.PAS)|*.PAS"
                                 << QStringList{"Tekst fajlovi (*.TXT *.txt)", "Izvorni fajlovi (*.PAS *.pas)"};
    QTest::newRow("several patterns") << "Modeli|*.gps;*.bd" << QStringList{"Modeli (*.gps *.GPS *.bd *.BD)"};
    QTest::newRow("everything") << "Svi|*.*" << QStringList{"Svi (*.*)"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("description without pattern") << "Sami" << QStringList{};
}

void tst_TAutoMenu::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, qt);
    QCOMPARE(QtNameFilters(filter), qt);
}

void tst_TAutoMenu::shownText()
{
    QCOMPARE(ShownText(Unsaved), QString::fromUtf8("Dosadašnji podaci su bili modifikovani! Da li zelite da ih "
                                                   "snimite?"));
    // Ten ASCII characters stand for the letters that 7-bit text lacks, in the order shown: "[" is
    // Š, "\" is Đ, and so on to "`" for ž. ShownText converts them wherever they occur, so a
    // literal bracket or brace in a message would change too.
    QCOMPARE(ShownText("[\\]^@{|}~`"), QString::fromUtf8("ŠĐĆČŽšđćčž"));
}

void tst_TAutoMenu::modelDialogsKeepTheirFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("modeli") && QDir(dir.path()).mkpath("BlokDijagrami"));
    const QString model = dir.filePath("modeli/banka.gps");
    QFile file(model);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // another window's dialog, made with a folder of its own, moves Qt's shared last folder
    QFileDialog diagrams(nullptr, QString(), dir.filePath("BlokDijagrami"));

    // Answers the file dialog that the call opens: notes the folder it starts in, then picks or cancels
    // (a pick is retried until the dialog has taken it).
    QString startedIn;
    // The call blocks inside the dialog's event loop, so the timer is started beforehand and does
    // its work from within that loop. It is local to the lambda and stops when the call returns.
    auto answering = [&](const QString& pick, const auto& call) {
        startedIn.clear();
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            // Only the first tick records the folder. Later ticks, after a name has been typed,
            // could see one the dialog has moved to.
            if (startedIn.isEmpty())
                startedIn = dlg->directory().absolutePath();
            if (pick.isEmpty()) {
                dlg->reject();
            } else {
                TypeFileName(dlg, pick);
            }
        });
        poll.start(20);
        return call();
    };
    const TFileDialogSettings settings{"Izaberite fajl koji zelite da ucitate", "", "GPSS models(*.gps)|*.GPS"};
    const std::optional<QString> chosen =
        answering(model, [&] { return QtMenuKitDialogs().OpenFileName(settings); });
    // Copied now, because the second call clears and refills startedIn.
    const QString first = startedIn;
    const std::optional<QString> cancelled =
        answering(QString(), [&] { return QtMenuKitDialogs().SaveFileName(settings, true); });
    // Moved back before the checks, since a failing QCOMPARE or QVERIFY returns at once and the
    // folder is removed on the way out.
    QDir::setCurrent(before);

    QCOMPARE(first, QDir(dir.path()).absolutePath());   // the current directory, not the diagrams' folder
    QVERIFY(chosen.has_value());
    QCOMPARE(QFileInfo(*chosen).absoluteFilePath(), QFileInfo(model).absoluteFilePath());
    QCOMPARE(startedIn, QDir(dir.filePath("modeli")).absolutePath());   // where the last model was
    QVERIFY(!cancelled.has_value());
}

// The result is the extension of the first pattern in lower case, so "*.GPS" gives "gps". A
// pattern whose extension holds a wildcard gives an empty string, as no definite extension could
// be added to a typed name.
void tst_TAutoMenu::filterExtension_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ext");
    QTest::newRow("the models") << "GPSS models(*.gps)|*.GPS" << "gps";
    QTest::newRow("diagrams") << "Blok dijagram|*.bd" << "bd";
    QTest::newRow("first of several") << "Modeli|*.gps;*.bd" << "gps";
    QTest::newRow("everything") << "Svi|*.*" << "";
    QTest::newRow("a wildcard in the extension") << "Rezultati|*.r?z" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_TAutoMenu::filterExtension()
{
    QFETCH(QString, filter);
    QFETCH(QString, ext);
    QCOMPARE(FilterExtension(filter), ext);
}

void tst_TAutoMenu::aBareNameAsksBeforeTheModelIsOverwritten_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void tst_TAutoMenu::aBareNameAsksBeforeTheModelIsOverwritten()
{
    QFETCH(bool, overwrite);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("banka.gps"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Types "banka" into the save dialog, answers the overwrite question, and cancels the dialog if it
    // is still up after a No.
    QStringList asked;
    // Keeps later ticks from typing again while the queued accept is still waiting to run.
    bool typed = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // While the question is up it is the active modal widget, above the file dialog, so it is
        // looked for first. Once it has been answered and the file dialog is active again, the
        // answer was No and the dialog has to be cancelled, or the call would not return.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked << box->text();
            box->button(overwrite ? QMessageBox::Yes : QMessageBox::No)->click();
        } else if (auto* dlg = qobject_cast<QFileDialog*>(modal); dlg && dlg->isVisible()) {
            if (!asked.isEmpty()) {
                dlg->reject();
            } else if (!typed) {
                typed = true;
                dlg->setDirectory(dir.path());
                TypeFileName(dlg, "banka");
            }
        }
    });
    poll.start(20);
    const TFileDialogSettings settings{"Izaberite naziv pod kojim ce fajl biti snimljen", "",
                                       "GPSS models(*.gps)|*.GPS"};
    const std::optional<QString> chosen = QtMenuKitDialogs().SaveFileName(settings, true);
    poll.stop();

    // Exactly once: a second question would mean that the dialog and the code around it both ask.
    // The text must name "banka.gps", which shows that the extension was added to the typed
    // "banka" before looking for an existing file.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains("banka.gps"), qPrintable(asked[0]));
    if (overwrite) {
        QVERIFY(chosen.has_value());
        QCOMPARE(QFileInfo(*chosen).absoluteFilePath(), QFileInfo(dir.filePath("banka.gps")).absoluteFilePath());
    } else {
        QVERIFY(!chosen.has_value());
    }
}

void tst_TAutoMenu::theFontDialogStartsOnAnInstalledFace()
{
    QFont offered;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget()); dlg && dlg->isVisible()) {
            offered = dlg->currentFont();
            dlg->reject();
        }
    });
    poll.start(20);
    const std::optional<QFont> chosen = QtMenuKitDialogs().ChooseFont();
    poll.stop();
    QVERIFY(!chosen.has_value());
    // QFontInfo gives the family actually used for the application font. The font itself may name
    // an alias or a missing family, which the dialog's list could not select.
    QCOMPARE(offered.family(), QFontInfo(QApplication::font()).family());
    QCOMPARE(offered.pointSize(), QApplication::font().pointSize());
    QCOMPARE(offered.style(), QFont::StyleNormal);
    QCOMPARE(offered.weight(), QFont::Normal);
}

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(tst_TAutoMenu)
#include "tst_TAutoMenu.moc"

// tst_TPrecica: the recent-files list, its menu items and its block in the list file.
#include "Precica.h"
#include "TFakeMenuDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both markers are plain ASCII, so their bytes are the same as what ToFileText makes of the list's
// default markers in the usual code pages; defaults() checks that the two pairs agree.
const QByteArray Start = "[Spisak precica]";
const QByteArray End = "[Kraj spiska precica]";

// Builds the text that WriteLine would write: every line gets CR LF, the last one too, so {"x",
// "y"} gives "x\r\ny\r\n" and no lines give no bytes. Cases with other line ends have to spell out
// their bytes.
QByteArray Lines(const QList<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

// Both ends are included: Names(1, 3) gives m1, m2 and m3, Names(10, 10) gives m10 alone, and a
// start above the end gives an empty list.
QStringList Names(int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << QStringLiteral("/modeli/m%1").arg(i);
    return names;
}

}  // namespace

// Every test and data row runs in a fresh temporary folder that is also the current directory,
// with its own menu and emptied dialog records. The list under test is a local of the test
// function, so it is destroyed before cleanup() runs, and the save in its destructor still finds
// the folder, the menu and the dialogs it points to.
class tst_TPrecica : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults();
    void ubaci_data();
    void ubaci();
    void menuShowsAtMostMaxItems();
    void maxOutOfRangeIsIgnored_data();
    void maxOutOfRangeIsIgnored();
    void emptyListDisablesParent();
    void ucitaj_data();
    void ucitaj();
    void missingFileKeepsList();
    void snimi_data();
    void snimi();
    void snimiCreatesFileWithBlockOnly();
    void prectempBlocksSave();
    void failedSaveKeepsFileWhole();
    void saveAcrossFileSystems();
    void plantedLinksAreReplacedNotWrittenThrough();
    void listFileBeyondTheBoundIsRefused();
    void namesRoundTripInSystemCodePage();
    void sveOk_data();
    void sveOk();
    void sveOkAsks_data();
    void sveOkAsks();
    void setImeFajlaSavesOldAndLoadsNew();
    void setFanpReloadsUnderNewRule();
    void click_data();
    void click();
    void setPrethodnaMovesItems();
    void destructionSaves();

private:
    QString Path(const QString& name) const { return Dir->filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;
    QStringList Captions() const;
    // The returned list points to Dialogs and puts its items under Menu, so it must not outlive
    // the test. It has no file name yet and touches no file until one is set.
    std::unique_ptr<TPrecica> Make(const QStringList& newestFirst = {});

    // Held by pointer so that init() can make a new folder for each run; destroying the object
    // removes the folder with all that the test left in it.
    std::unique_ptr<QTemporaryDir> Dir;
    QString OldCurrent;
    std::unique_ptr<QMenu> Menu;
    // Stands in for the Qt dialogs: a test queues its answers here and reads back the messages,
    // errors and questions, so no window waits for a user.
    TFakeMenuDialogs Dialogs;
};

void tst_TPrecica::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    // Noted before the change of directory below, since cleanup() has to return to it.
    OldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Dir->path()));  // prectemp.tmp and the missing-entry check use it
    Menu = std::make_unique<QMenu>(QStringLiteral("Ponovo ucitaj ..."));
    // Starts the records afresh; several tests count errors exactly, and entries of an earlier row
    // would spoil the count.
    Dialogs = TFakeMenuDialogs();
}

void tst_TPrecica::cleanup()
{
    Menu.reset();
    // Leaves the temporary folder before it is removed, so that the process does not stand in a
    // deleted directory when the next init() asks for the current path.
    QDir::setCurrent(OldCurrent);
    Dir.reset();
}

void tst_TPrecica::Write(const QString& name, const QByteArray& bytes) const
{
    QFile f(Path(name));
    // A check that fails here normally returns from this helper alone: the test is marked as
    // failed but its body runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray tst_TPrecica::Read(const QString& name) const
{
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList tst_TPrecica::Captions() const
{
    QStringList captions;
    for (QAction* a : Menu->actions())
        captions << a->text();
    return captions;
}

// A list with a parent menu and the given entries, inserted oldest first.
std::unique_ptr<TPrecica> tst_TPrecica::Make(const QStringList& newestFirst)
{
    auto p = std::make_unique<TPrecica>();
    // Set before any file is named, since a list left alone would put its questions and errors to
    // the Qt dialogs.
    p->SetDialogs(&Dialogs);
    p->SetPrethodna(Menu.get());
    // Ubaci puts each name in front, so the walk goes backwards: for {"a", "b"} it inserts b, then
    // a, and the list reads a, b. The result equals the argument for up to ten distinct names.
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        p->Ubaci(*it);
    return p;
}

void tst_TPrecica::defaults()
{
    TPrecica p;
    // Reading by property name goes through the meta-object, so a property that is renamed or no
    // longer declared fails here too, not just a changed default.
    QCOMPARE(p.property("Max_Broj_Stavki").toInt(), 5);
    QCOMPARE(p.property("Pocetak_Opisa").toString(), QString(Start));
    QCOMPARE(p.property("Kraj_Opisa").toString(), QString(End));
    QCOMPARE(p.property("Naziv_Fajla").toString(), QString());
    QCOMPARE(p.property("Auto_Ubaci").toBool(), false);
    QCOMPARE(p.property("Ako_nema_precice").value<TPrecica::TANP>(), TPrecica::TANP_Ignorisi);
    QCOMPARE(p.Nadredjena_stavka(), nullptr);
    QVERIFY(p.Precice().isEmpty());
    // Runs SetFANP through the property. With no file name its save and its reload both return
    // early, so the rule changes and no file is touched.
    QVERIFY(p.setProperty("Ako_nema_precice", QVariant::fromValue(TPrecica::TANP_Pitaj)));
    QCOMPARE(p.Ako_nema_precice(), TPrecica::TANP_Pitaj);
}

void tst_TPrecica::ubaci_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("naziv");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first name") << QStringList{} << "a" << QStringList{"a"};
    QTest::newRow("new name goes in front") << QStringList{"a", "b"} << "c" << QStringList{"c", "a", "b"};
    // The name is carried down by swaps: c takes slot 0, a takes slot 1, b takes slot 2 and hands
    // back the old c. The loop stops there, so d is never moved.
    QTest::newRow("third entry moves to the front") << QStringList{"a", "b", "c", "d"} << "c"
                                                    << QStringList{"c", "a", "b", "d"};
    // The first swap already hands back the same name, so the loop ends with nothing shifted.
    QTest::newRow("first entry stays") << QStringList{"a", "b"} << "a" << QStringList{"a", "b"};
    // The loop runs through slot 10, the spare one, which receives m10. The count stays at 10, so
    // Precice() ends with m9.
    QTest::newRow("eleventh name drops the oldest") << Names(1, 10) << "x" << (QStringList{"x"} + Names(1, 9));
    // The name is found again in slot 9, so the loop stops before the spare slot and no entry is
    // lost.
    QTest::newRow("full list, tenth moves to the front")
        << Names(1, 10) << Names(10, 10)[0] << (Names(10, 10) + Names(1, 9));
    // Names that differ in case alone are two entries, as they can be two files.
    QTest::newRow("comparison is exact") << QStringList{"Banka"} << "banka" << QStringList{"banka", "Banka"};
}

void tst_TPrecica::ubaci()
{
    QFETCH(QStringList, before);
    QFETCH(QString, naziv);
    QFETCH(QStringList, after);
    auto p = Make(before);
    // Confirms the starting order first, so that a fault in building the list is not taken for one
    // in the insertion under test.
    QCOMPARE(p->Precice(), before);
    p->Ubaci(naziv);
    QCOMPARE(p->Precice(), after);
}

void tst_TPrecica::menuShowsAtMostMaxItems()
{
    // Eight entries against the default limit of five: the limit cuts the menu, while the file
    // further down must receive all eight.
    auto p = Make(Names(1, 8));
    QCOMPARE(Captions(), (QStringList{"1: /modeli/m1", "2: /modeli/m2", "3: /modeli/m3", "4: /modeli/m4",
                                      "5: /modeli/m5"}));
    for (int n = 1; n <= 5; ++n) {
        QAction* item = Menu->actions()[n - 1];
        QCOMPARE(item->objectName(), QStringLiteral("Stavka_Precice%1").arg(n));
        // The tag counts from 1 while the menu's actions count from 0. click() finds the entry by
        // this tag and not by the caption.
        QCOMPARE(item->data().toInt(), n);
        QCOMPARE(item->parent(), Menu.get());
    }
    QVERIFY(Menu->menuAction()->isEnabled());

    p->SetImeFajla(Path("ZORVIK.ini"));  // a new file: the list is saved into it at once
    // Naming a missing file kept the eight entries in memory; this call writes them, by way of
    // WriteNewFile.
    QVERIFY(p->Snimi());
    QCOMPARE(Read("ZORVIK.ini"), Lines(QList<QByteArray>{Start} + [] {
                                           QList<QByteArray> l;
                                           for (const QString& n : Names(1, 8))
                                               l << n.toUtf8();
                                           return l;
                                       }() + QList<QByteArray>{End}));
}

void tst_TPrecica::maxOutOfRangeIsIgnored_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("items");
    // A value outside 0 to 10 returns before anything changes: the limit stays 5 and so do the
    // items. It is not clamped to 10.
    QTest::newRow("11") << 11 << 5 << 5;
    QTest::newRow("-1") << -1 << 5 << 5;
    // Zero is a valid limit: it hides all items but keeps the entries.
    QTest::newRow("0") << 0 << 0 << 0;
    // The limit is a maximum, so eight entries give min(8, 10) = 8 items.
    QTest::newRow("10") << 10 << 10 << 8;
    QTest::newRow("2") << 2 << 2 << 2;
}

void tst_TPrecica::maxOutOfRangeIsIgnored()
{
    QFETCH(int, value);
    QFETCH(int, stored);
    QFETCH(int, items);
    auto p = Make(Names(1, 8));
    p->SetMax_Broj_stavki(value);
    QCOMPARE(p->Max_Broj_Stavki(), stored);
    QCOMPARE(Menu->actions().size(), items);
    QCOMPARE(p->Precice().size(), 8);
}

void tst_TPrecica::emptyListDisablesParent()
{
    // Setting the menu already runs Osvezi, which disables it because the count is 0; no insertion
    // is needed for that.
    auto p = Make();
    QVERIFY(!Menu->menuAction()->isEnabled());
    QVERIFY(Menu->actions().isEmpty());
    p->Ubaci("a");
    QVERIFY(Menu->menuAction()->isEnabled());

    // A file with an empty block is a successful load of nothing and clears the list, whereas a
    // missing file would keep the entry "a".
    Write("ZORVIK.ini", Lines({Start, End}));
    QVERIFY(p->Ucitaj(Path("ZORVIK.ini")));
    QVERIFY(p->Precice().isEmpty());
    QVERIFY(!Menu->menuAction()->isEnabled());
}

void tst_TPrecica::ucitaj_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("two models") << Lines({Start, "/modeli/banka", "/modeli/luka", End})
                                << QStringList{"/modeli/banka", "/modeli/luka"};
    QTest::newRow("lines around the block") << Lines({"[Drugo]", "x=1", Start, "a", End, "b"}) << QStringList{"a"};
    // Without an end marker the read stops at the end of the file, so whatever follows the start
    // marker counts as an entry.
    QTest::newRow("no end marker: entries to the end of the file") << Lines({Start, "a", "b"})
                                                                   << QStringList{"a", "b"};
    QTest::newRow("last line without its end") << (Lines({Start, "a"}) + "b") << QStringList{"a", "b"};
    // Reading stops as soon as ten entries are kept; "11" and "12" are not looked at.
    QTest::newRow("more than ten entries: the first ten")
        << Lines(QList<QByteArray>{Start, "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", End})
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    // SveOk refuses empty text under every rule, so such lines take up none of the ten places
    // either.
    QTest::newRow("empty lines are dropped") << Lines({Start, "", "a", "", "b", "", End}) << QStringList{"a", "b"};
    QTest::newRow("LF line ends") << QByteArray("[Spisak precica]\na\n[Kraj spiska precica]\nb\n")
                                  << QStringList{"a"};
    // The search for the start marker runs to the end of the file and finds none. That is no
    // error: the load succeeds with an empty list.
    QTest::newRow("no block") << Lines({"a", "b"}) << QStringList{};
    // The leading space makes the first line differ from the marker, so the "a" after it lies
    // outside the block.
    QTest::newRow("marker compared as a whole line") << Lines({" [Spisak precica]", "a", Start, "b", End})
                                                     << QStringList{"b"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // The length is given because the data begins with a zero byte, where a plain literal would
    // end. The expected text goes through the same decoding as the loader's, so the row does not
    // depend on what the code page makes of 0xff.
    QTest::newRow("binary bytes") << (Start + "\r\n" + QByteArray("\x00\x01\xff", 3) + "\r\n" + End)
                                  << QStringList{QString::fromLocal8Bit(QByteArray("\x00\x01\xff", 3))};
}

void tst_TPrecica::ucitaj()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    Write("ZORVIK.ini", file);
    // The old entry must be gone after the load: a successful read replaces the list and does not
    // add to it.
    auto p = Make({"stari"});
    QVERIFY(p->Ucitaj(Path("ZORVIK.ini")));
    QCOMPARE(p->Naziv_Fajla(), Path("ZORVIK.ini"));
    QCOMPARE(p->Precice(), entries);
    QCOMPARE(Menu->actions().size(), std::min<int>(entries.size(), 5));
    QVERIFY(Dialogs.Messages.isEmpty() && Dialogs.Errors.isEmpty());
}

void tst_TPrecica::missingFileKeepsList()
{
    auto p = Make({"a", "b"});
    // Three different early returns are tried here, all before a file is opened: no such file, an
    // empty file-name part, and something that is not a plain file. Each counts as success and
    // leaves the list alone.
    QVERIFY(p->Ucitaj(Path("nema.ini")));
    QCOMPARE(p->Precice(), (QStringList{"a", "b"}));
    QCOMPARE(Menu->actions().size(), 2);
    QVERIFY(p->Ucitaj(Dir->path() + "/"));  // no file-name part
    QCOMPARE(p->Precice(), (QStringList{"a", "b"}));
    QVERIFY(p->Ucitaj(Dir->path()));  // a folder is not a list file
    QCOMPARE(p->Precice(), (QStringList{"a", "b"}));
}

void tst_TPrecica::snimi_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Newest first: snimi() inserts /m/stari and then /m/novi, so the later name leads the block.
    const QByteArray block = Lines({Start, "/m/novi", "/m/stari", End});
    QTest::newRow("lines before and after keep their places")
        << Lines({"[Drugo]", "x=1", Start, "/m/old", End, "[Jos]", "y=2"})
        << Lines({"[Drugo]", "x=1"}) + block + Lines({"[Jos]", "y=2"});
    QTest::newRow("no block: appended at the end") << Lines({"x=1", "y=2"}) << Lines({"x=1", "y=2"}) + block;
    // Once the start marker is met, lines are skipped until the end marker. None comes here, so
    // "z" is dropped with the old block.
    QTest::newRow("no end marker: the rest is the old block") << Lines({"x", Start, "/m/old", "z"})
                                                              << Lines({"x"}) + block;
    // ReadLine strips either kind of line end and WriteLine adds CR LF, so a final "y" without an
    // end gains one as well.
    QTest::newRow("LF lines become CR LF") << QByteArray("x\n[Spisak precica]\n[Kraj spiska precica]\ny")
                                           << Lines({"x"}) + block + Lines({"y"});
    // Lines outside the block are copied as bytes and never decoded, so they survive even where
    // the code page has no meaning for them.
    QTest::newRow("8-bit bytes outside the block survive") << Lines({"\xe8\xe6\x9a", Start, End, "\xff"})
                                                            << Lines({"\xe8\xe6\x9a"}) + block + Lines({"\xff"});
    // After the block is written once, a second start marker is copied like any other line. Its
    // entries stay, just as loading reads the first block alone.
    QTest::newRow("a second block is someone else's") << Lines({Start, End, Start, "q", End})
                                                       << block + Lines({Start, "q", End});
    // The file exists, so this takes the path through prectemp.tmp and not WriteNewFile; with no
    // marker found, the block is added at the end.
    QTest::newRow("empty file") << QByteArray() << block;
}

void tst_TPrecica::snimi()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // An empty block to load at first, so that the list holds exactly the two names inserted
    // below.
    Write("ZORVIK.ini", Lines({Start, End}));
    auto p = Make();
    p->SetImeFajla(Path("ZORVIK.ini"));
    p->Ubaci("/m/stari");
    p->Ubaci("/m/novi");
    // Changes the file after it was loaded. Snimi reads the surrounding lines from the disk at the
    // time of saving, so this new text decides the result.
    Write("ZORVIK.ini", before);
    QVERIFY(p->Snimi());
    QCOMPARE(Read("ZORVIK.ini"), after);
    // The rename gave the temporary file the list file's name, so nothing may be left under the
    // old one.
    QVERIFY(!QFile::exists("prectemp.tmp"));
    QVERIFY(Dialogs.Messages.isEmpty() && Dialogs.Errors.isEmpty());
}

void tst_TPrecica::snimiCreatesFileWithBlockOnly()
{
    auto p = Make({"a"});
    p->SetImeFajla(Path("novi.ini"));
    QCOMPARE(p->Precice(), QStringList{"a"});  // nothing to load from a missing file
    QVERIFY(p->Snimi());
    QCOMPARE(Read("novi.ini"), Lines({Start, "a", End}));

    auto empty = std::make_unique<TPrecica>();
    empty->SetDialogs(&Dialogs);
    // The destructor skips its save for the same reason, so this list ends without a message.
    QVERIFY(!empty->Snimi());  // no file name: nothing written
}

void tst_TPrecica::prectempBlocksSave()
{
    const QByteArray old = Lines({"x", Start, "staro", End});
    Write("ZORVIK.ini", old);
    // Known contents, so that the last check can show that the other file was neither removed nor
    // overwritten.
    Write("prectemp.tmp", "neko drugi");
    auto p = Make();
    p->SetImeFajla(Path("ZORVIK.ini"));
    p->Ubaci("novo");
    QVERIFY(!p->Snimi());
    // This refusal comes through ShowMessage and not ShowError, and it comes before either file is
    // opened.
    QCOMPARE(Dialogs.Messages, QStringList{"Prectemp.tmp exists. Please remove if not needed!"});
    QCOMPARE(Read("ZORVIK.ini"), old);
    QCOMPARE(Read("prectemp.tmp"), QByteArray("neko drugi"));
}

void tst_TPrecica::failedSaveKeepsFileWhole()
{
    // prectemp.tmp cannot be made (a dangling link takes its name): the list file must stay as it was
    const QByteArray old = Lines({"x", Start, "staro", End, "y"});
    Write("ZORVIK.ini", old);
    // QFileInfo::exists follows links, so a dangling one passes the check for a leftover file.
    // Opening with NewOnly then fails on the name itself, which is the failure wanted here.
    QVERIFY(QFile::link(Path("nema/nigde"), Path("prectemp.tmp")));
    auto p = Make();
    p->SetImeFajla(Path("ZORVIK.ini"));
    p->Ubaci("novo");
    QVERIFY(!p->Snimi());
    QCOMPARE(Dialogs.Errors.size(), 1);
    QVERIFY(Dialogs.Errors[0].startsWith("Greska pri radu sa fajlom " + Path("prectemp.tmp")));
    QCOMPARE(Read("ZORVIK.ini"), old);
    // The save returns before its own clean-up, since it made no temporary file; a name that it
    // does not own must stay.
    QVERIFY(QFileInfo(Path("prectemp.tmp")).isSymLink());

    // the list file is a folder: nothing is read, written or removed
    QVERIFY(QFile::remove(Path("prectemp.tmp")));
    QVERIFY(QDir(Dir->path()).mkdir("mapa.ini"));
    // Changing the name first saves to ZORVIK.ini, which works now that the link is gone. The load
    // from the folder then keeps the list.
    p->SetImeFajla(Path("mapa.ini"));
    Dialogs.Errors.clear();
    QVERIFY(!p->Snimi());
    QCOMPARE(Dialogs.Errors.size(), 1);
    QVERIFY(QFileInfo(Path("mapa.ini")).isDir());
    QVERIFY(!QFile::exists(Path("prectemp.tmp")));

    // a pipe in the list file's place: neither loading nor saving may wait on it
    QVERIFY(::mkfifo(QFile::encodeName(Path("cev.ini")).constData(), 0600) == 0);
    Dialogs.Errors.clear();
    // Ucitaj changes the name without saving to the old one, unlike SetImeFajla, so the folder
    // adds no error to the count.
    QVERIFY(p->Ucitaj(Path("cev.ini")));
    // The entries survived both the folder and the pipe: "staro" from the first load and "novo"
    // inserted after it.
    QCOMPARE(p->Precice(), (QStringList{"novo", "staro"}));
    QVERIFY(!p->Snimi());
    QCOMPARE(Dialogs.Errors.size(), 1);
    QVERIFY(!QFile::exists(Path("prectemp.tmp")));
}

void tst_TPrecica::saveAcrossFileSystems()
{
    // prectemp.tmp lies in the current directory, the list file on another file system
    QTemporaryDir other(QStringLiteral("/dev/shm/zorvik-XXXXXX"));
    struct stat a {}, b {};
    // With equal device numbers the plain rename would succeed and the fallback for EXDEV would
    // not run, so the test is skipped rather than passed for nothing.
    if (!other.isValid() || ::stat(QFile::encodeName(other.path()), &a) != 0 ||
        ::stat(QFile::encodeName(Dir->path()), &b) != 0 || a.st_dev == b.st_dev)
        QSKIP("no second file system to save across");
    const QString list = other.filePath("ZORVIK.ini");
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Lines({"x", Start, End, "y"}));
    }
    // Declared after the folder and so destroyed before it: the destructor's save still has its
    // place to write.
    auto p = Make();
    p->SetImeFajla(list);
    p->Ubaci("novo");
    // The rename fails with EXDEV here, so the finished text is read back from prectemp.tmp and
    // written beside the list file, and the temporary file is then removed.
    QVERIFY(p->Snimi());
    QFile f(list);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), Lines({"x", Start, "novo", End, "y"}));
    QVERIFY(!QFile::exists("prectemp.tmp"));
    QVERIFY(Dialogs.Messages.isEmpty() && Dialogs.Errors.isEmpty());
}

// The list file is derived from the program's name: only the user's own link to the user's own file
// is written through; any other link is replaced by a file of the list's block alone.
void tst_TPrecica::plantedLinksAreReplacedNotWrittenThrough()
{
    const QByteArray theirs = Lines({"tudje", Start, "tudja precica", End});
    const QByteArray mine = Lines({"x", Start, "staro", End, "y"});
    const bool root = ::geteuid() == 0;
    // Followed tells whether the link is kept and its target updated. Otherwise the link's name
    // must end as a plain file and the target stay as it was.
    struct {
        const char* What;
        QString Target;   // empty: the link leads nowhere
        bool Followed;
    } cases[] = {
        {"a link to another owner's file", Path("tudji.ini"), false},
        {"a link that leads nowhere", QString(), false},
        {"the user's own link to the user's own file", Path("moj.ini"), true},
    };
    for (const auto& c : cases) {
        if (!root && !c.Followed && !c.Target.isEmpty())
            continue;   // a file of another owner needs root to make
        // Removes the link or file of the previous round and not what a link points to; both
        // targets are then written anew, since a followed save has changed one.
        QFile::remove(Path("ZORVIK.ini"));
        Write("tudji.ini", theirs);
        Write("moj.ini", mine);
        if (root)
            QVERIFY(::chown(QFile::encodeName(Path("tudji.ini")).constData(), 4242, 4242) == 0);
        QVERIFY(QFile::link(c.Target.isEmpty() ? Path("nema.ini") : c.Target, Path("ZORVIK.ini")));
        auto p = Make();
        p->SetImeFajla(Path("ZORVIK.ini"));
        // A link that is not followed is not read either, so the list holds this name alone;
        // through the user's own link "staro" was loaded before it.
        p->Ubaci("novo");
        QVERIFY2(p->Snimi(), c.What);
        QVERIFY2(Dialogs.Errors.isEmpty(), c.What);
        // A followed save renames onto the link's target, so the link itself remains. WriteNewFile
        // instead puts a plain file in the link's place.
        QCOMPARE(QFileInfo(Path("ZORVIK.ini")).isSymLink(), c.Followed);
        if (c.Followed) {
            QCOMPARE(Read("moj.ini"), Lines({"x", Start, "novo", "staro", End, "y"}));
        } else {
            QCOMPARE(Read("ZORVIK.ini"), Lines({Start, "novo", End}));
            QCOMPARE(Read("tudji.ini"), theirs);
            QCOMPARE(Read("moj.ini"), mine);
            // Writing through the dangling link would have created this file.
            QVERIFY(!QFile::exists(Path("nema.ini")));
        }
        QVERIFY(!QFile::exists(Path("prectemp.tmp")));
    }
}

void tst_TPrecica::listFileBeyondTheBoundIsRefused()
{
    {
        QFile f(Path("ZORVIK.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Lines({Start, "staro", End}));
        // One byte past the bound: 64 << 20 is 67108864 bytes, and the file gets 67108865.
        QVERIFY(f.resize((64 << 20) + 1));   // the rest reads as zeros: no list file is that long
    }
    auto p = Make({"a"});
    // Unlike a missing file, one that is refused gives false and an error; the old list stays
    // because the new one is not taken over.
    QVERIFY(!p->Ucitaj(Path("ZORVIK.ini")));
    QCOMPARE(Dialogs.Errors, QStringList{"Greska pri radu sa fajlom " + Path("ZORVIK.ini") + ": veci je od 64 MiB"});
    QCOMPARE(p->Precice(), QStringList{"a"});
    // Saving must read the file for its other lines and meets the same bound. It stops before
    // prectemp.tmp is made, so the long file keeps its size.
    QVERIFY(!p->Snimi());
    QCOMPARE(Dialogs.Errors.size(), 2);
    QCOMPARE(QFileInfo(Path("ZORVIK.ini")).size(), (64 << 20) + 1);
    QVERIFY(!QFile::exists(Path("prectemp.tmp")));
}

void tst_TPrecica::namesRoundTripInSystemCodePage()
{
    const QString name = QString::fromUtf8("/modeli/čekaonica šalter");
    auto p = Make({name});
    p->SetImeFajla(Path("ZORVIK.ini"));
    QVERIFY(p->Snimi());
    // The expected bytes are encoded by the same call as the saved ones; the comparison after
    // reloading holds where the code page has both accented letters.
    QCOMPARE(Read("ZORVIK.ini"), Lines({Start, name.toLocal8Bit(), End}));
    auto q = Make();
    QVERIFY(q->Ucitaj(Path("ZORVIK.ini")));
    QCOMPARE(q->Precice(), QStringList{name});
}

void tst_TPrecica::sveOk_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("naziv");
    QTest::addColumn<bool>("kept");
    const int ignore = TPrecica::TANP_Ignorisi, drop = TPrecica::TANP_AutomatskiIzbaci;
    // Empty text is refused before the rule is looked at, so even the rule that keeps everything
    // else drops it.
    QTest::newRow("empty text, ignore rule") << ignore << "" << false;
    QTest::newRow("empty text, drop rule") << drop << "" << false;
    QTest::newRow("missing file, ignore rule") << ignore << "/nigde/nema" << true;
    QTest::newRow("missing file, drop rule") << drop << "/nigde/nema" << false;
    // The folder part is ignored: "banka" is looked for in the current directory, where banka.gps
    // matches.
    QTest::newRow("file with an extension") << drop << "/bilo/gde/banka" << true;
    QTest::newRow("file without an extension") << drop << "luka" << true;
    QTest::newRow("a folder does not count") << drop << "mapa" << false;
    // A match needs the exact name or the name followed by a dot; banka.gps is neither "ban" nor
    // begins with "ban.".
    QTest::newRow("a longer name does not count") << drop << "ban" << false;
    // The whole of "a.b" is taken as the name, so a.b.gps matches by the prefix "a.b.".
    QTest::newRow("name with a dot inside") << drop << "a.b" << true;
}

void tst_TPrecica::sveOk()
{
    QFETCH(int, rule);
    QFETCH(QString, naziv);
    QFETCH(bool, kept);
    Write("banka.gps", "x");
    Write("luka", "x");
    Write("a.b.gps", "x");
    QVERIFY(QDir(Dir->path()).mkdir("mapa"));
    auto p = Make();
    p->SetFANP(static_cast<TPrecica::TANP>(rule));
    QCOMPARE(p->SveOk(naziv), kept);
    QVERIFY(Dialogs.Questions.isEmpty());
}

void tst_TPrecica::sveOkAsks_data()
{
    QTest::addColumn<TOdgovor>("answer");
    QTest::addColumn<bool>("kept");
    // The question asks whether to ignore the entry, so Yes means that it is left out and any
    // other answer keeps it.
    QTest::newRow("Yes drops the entry") << TOdgovor::Yes << false;
    QTest::newRow("No keeps it") << TOdgovor::No << true;
}

void tst_TPrecica::sveOkAsks()
{
    QFETCH(TOdgovor, answer);
    QFETCH(bool, kept);
    Write("ZORVIK.ini", Lines({Start, "/m/nema", "banka", End}));
    Write("banka.gps", "x");
    auto p = Make();
    p->SetFANP(TPrecica::TANP_Pitaj);
    // One answer is enough: "banka" is found through banka.gps, and /m/nema alone leads to a
    // question.
    Dialogs.Answers << answer;
    QVERIFY(p->Ucitaj(Path("ZORVIK.ini")));
    QCOMPARE(Dialogs.Questions,
             QStringList{"Precica : \"/m/nema\" ne postoji. Da li zelite da ignorisem ovu precicu?"});
    QCOMPARE(Dialogs.QuestionsWithCancel, QList<bool>{false});
    const QStringList expected = kept ? QStringList{"/m/nema", "banka"} : QStringList{"banka"};
    QCOMPARE(p->Precice(), expected);
}

void tst_TPrecica::setImeFajlaSavesOldAndLoadsNew()
{
    Write("a.ini", Lines({Start, "iz a", End}));
    Write("b.ini", Lines({"b=1", Start, "iz b", End}));
    auto p = Make();
    // No save comes first, as the list had no file name before; from here on each change of name
    // writes the old file.
    p->SetImeFajla(Path("a.ini"));
    QCOMPARE(p->Precice(), QStringList{"iz a"});
    p->Ubaci("novo");
    p->SetImeFajla(Path("b.ini"));
    QCOMPARE(Read("a.ini"), Lines({Start, "novo", "iz a", End}));
    QCOMPARE(p->Precice(), QStringList{"iz b"});
    QCOMPARE(Read("b.ini"), Lines({"b=1", Start, "iz b", End}));  // loading writes nothing

    // Saves to b.ini once more, which gives the same bytes, and then clears the name. The entries
    // stay in memory, but the destructor has no file to write them to.
    p->SetImeFajla(QString());
    QCOMPARE(p->Naziv_Fajla(), QString());
    QCOMPARE(Read("b.ini"), Lines({"b=1", Start, "iz b", End}));
}

void tst_TPrecica::setFanpReloadsUnderNewRule()
{
    Write("ZORVIK.ini", Lines({Start, "/m/banka", "/m/nema", End}));
    Write("banka.gps", "x");
    auto p = Make();
    p->SetImeFajla(Path("ZORVIK.ini"));
    QCOMPARE(p->Precice(), (QStringList{"/m/banka", "/m/nema"}));
    p->Ubaci("/m/banka2");
    p->SetFANP(TPrecica::TANP_AutomatskiIzbaci);  // saves first, then reloads: the new entry is in the file
    QCOMPARE(Read("ZORVIK.ini"), Lines({Start, "/m/banka2", "/m/banka", "/m/nema", End}));
    // "/m/nema" and "/m/banka2" have no file in the current directory: banka.gps does not begin
    // with "banka2.". The file checked above still lists all three, as the reload does not write.
    QCOMPARE(p->Precice(), QStringList{"/m/banka"});
}

void tst_TPrecica::click_data()
{
    QTest::addColumn<bool>("autoUbaci");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("Auto_Ubaci moves the entry to the front") << true << QStringList{"c", "a", "b"};
    QTest::newRow("without Auto_Ubaci the list stays") << false << QStringList{"a", "b", "c"};
}

void tst_TPrecica::click()
{
    QFETCH(bool, autoUbaci);
    QFETCH(QStringList, after);
    auto p = Make({"a", "b", "c"});
    p->SetAuto_Ubaci(autoUbaci);
    QList<std::pair<QObject*, QString>> selected;
    p->OnSelect = [&](QObject* sender, const QString& naziv) { selected.append({sender, naziv}); };
    // The third item has the tag 3 and so stands for "c". With Auto_Ubaci its own handler rebuilds
    // the menu, which is why Ocisti must not delete the item at once.
    Menu->actions()[2]->trigger();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0].first, p.get());
    QCOMPARE(selected[0].second, QString("c"));
    QCOMPARE(p->Precice(), after);
    QCOMPARE(Captions()[0], QString("1: %1").arg(after[0]));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the clicked item goes safely
    // Removed items stay children of the menu until their deferred deletion runs, so the count is
    // right only after the line above. The extra one is the menu's own action, which Ocisti
    // spares.
    QCOMPARE(Menu->findChildren<QAction*>(Qt::FindDirectChildrenOnly).size(), 3 + 1);  // items and its own
}

void tst_TPrecica::setPrethodnaMovesItems()
{
    auto p = Make({"a", "b"});
    Menu->addAction("tudja stavka");
    QMenu other;
    other.addAction("postojeca");
    p->SetPrethodna(&other);
    QVERIFY(Menu->actions().isEmpty());  // the old parent is emptied, other items too
    // The item that was already there is removed as well, leaving the two entries: the list takes
    // over the whole menu.
    QCOMPARE(other.actions().size(), 2);
    QCOMPARE(other.actions()[0]->text(), QString("1: a"));
    // Without a menu the entries remain, but there is nowhere to show them; the old menu is
    // emptied before it is let go.
    p->SetPrethodna(nullptr);
    QVERIFY(other.actions().isEmpty());
}

void tst_TPrecica::destructionSaves()
{
    Write("ZORVIK.ini", Lines({"x", Start, End}));
    auto p = Make();
    p->SetImeFajla(Path("ZORVIK.ini"));
    p->Ubaci("/m/a");
    QCOMPARE(Read("ZORVIK.ini"), Lines({"x", Start, End}));  // an insertion writes nothing
    // Destroyed by hand so that the file can be read afterwards; the destructor saves because a
    // file name is set.
    p.reset();
    QCOMPARE(Read("ZORVIK.ini"), Lines({"x", Start, "/m/a", End}));
}

QTEST_MAIN(tst_TPrecica)
#include "tst_TPrecica.moc"

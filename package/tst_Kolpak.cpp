// tst_Kolpak: the built Designer plugin loads and offers both components on "Tamber" with the package defaults.
#include <QDir>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

// Loader and Collection serve the whole run, while Form and Dir are made anew for each test.
// RunTime is the exception among the widgets: it is filled once, before the plugin is initialized,
// and kept until the end for runTimeWidgetsHide().
class tst_Kolpak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void offersBothOnTamber();
    void autoMenuDefaults_data();
    void autoMenuDefaults();
    void precicaDefaults();
    void tanpIsAnEnumForTheEditor();
    void designModeShowsTileAndLeavesFilesAndWindowAlone();
    void runTimeWidgetsHide();
    void emptyCaptionsThroughProperties();

private:
    QDesignerCustomWidgetInterface* Widget(const QString& name) const;
    QWidget* Create(const QString& name);

    QPluginLoader Loader{QStringLiteral(KOLPAK_PLUGIN)};
    QDesignerCustomWidgetCollectionInterface* Collection = nullptr;
    std::unique_ptr<QWidget> Form;
    std::unique_ptr<QWidget> RunTime;
    std::unique_ptr<QTemporaryDir> Dir;
    QString OldCurrent;
};

// The order matters: createWidget() passes the entry's initialized flag on as designMode, and
// initialize() can only set that flag, not clear it. The run-time widget therefore has to be made
// before the loop; all widgets made after it are design-mode ones.
void tst_Kolpak::initTestCase()
{
    QVERIFY2(Loader.load(), qPrintable(Loader.errorString()));
    Collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(Loader.instance());
    QVERIFY(Collection);
    RunTime = std::make_unique<QWidget>();
    QVERIFY(Widget("TPrecicaHost"));
    QVERIFY(!Widget("TPrecicaHost")->isInitialized());
    // The result is not kept, because RunTime owns the new widget as its child and
    // runTimeWidgetsHide() finds it there.
    Widget("TPrecicaHost")->createWidget(RunTime.get());
    // A null form editor will do here, as the entries ignore the argument and just set their flag.
    for (QDesignerCustomWidgetInterface* w : Collection->customWidgets())
        w->initialize(nullptr);  // as the form designer does
}

// The widget's code and virtual table live in the plugin, so the widget has to be destroyed before
// the library is unloaded.
void tst_Kolpak::cleanupTestCase()
{
    RunTime.reset();
    Loader.unload();
}

// The current folder is moved into a fresh temporary one, so that a component given a bare name
// such as "ZORVIK.ini" resolves it there and not in the folder the test was started from.
void tst_Kolpak::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    OldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Dir->path()));
    Form = std::make_unique<QWidget>();
}

// The form goes first, while the temporary folder is still current, so that whatever its
// components do on destruction stays in there. The old folder is restored before Dir is removed,
// because some systems refuse to delete a current folder.
void tst_Kolpak::cleanup()
{
    Form.reset();
    QDir::setCurrent(OldCurrent);
    Dir.reset();
}

// Returns null for an unknown name; the comparison is case-sensitive.
QDesignerCustomWidgetInterface* tst_Kolpak::Widget(const QString& name) const
{
    for (QDesignerCustomWidgetInterface* w : Collection->customWidgets())
        if (w->name() == name)
            return w;
    return nullptr;
}

// The new widget belongs to Form and lasts until cleanup(), unless a test deletes it sooner. An
// unknown name gives null, which the callers check.
QWidget* tst_Kolpak::Create(const QString& name)
{
    QDesignerCustomWidgetInterface* w = Widget(name);
    return w ? w->createWidget(Form.get()) : nullptr;
}

void tst_Kolpak::offersBothOnTamber()
{
    const QList<QDesignerCustomWidgetInterface*> widgets = Collection->customWidgets();
    QCOMPARE(widgets.size(), 2);
    QStringList names;
    for (QDesignerCustomWidgetInterface* w : widgets) {
        names << w->name();
        QCOMPARE(w->group(), QString("Tamber"));
        QCOMPARE(w->includeFile(), QString("MenuKitHost.h"));
        QVERIFY(!w->isContainer());
        QVERIFY(w->isInitialized());
        // The class in the XML, the entry's name and the meta-object's class name below must all
        // agree, since the designer matches a widget on a form to its plugin entry by that name.
        QVERIFY(w->domXml().contains(QStringLiteral("class=\"%1\"").arg(w->name())));
        QVERIFY(!w->icon().isNull());
        QWidget* made = w->createWidget(Form.get());
        QVERIFY(made);
        QCOMPARE(QString(made->metaObject()->className()), w->name());
        QCOMPARE(made->parentWidget(), Form.get());
    }
    QCOMPARE(names, (QStringList{"TPrecicaHost", "TAutoMenuHost"}));
}

// Each row is one property and its default in the package. The values carry their type: a flag is
// compared as a bool and the font limit as an int, not as text. An expected QString() also matches
// an empty string that is not null.
void tst_Kolpak::autoMenuDefaults_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("Filter") << "Filter"
                            << QVariant("Tekst fajlovi (*.TXT)|*.TXT|Izvorni fajlovi (*.PAS)|*.PAS");
    QTest::newRow("Naziv_Novi") << "Naziv_Novi" << QVariant("Novi");
    QTest::newRow("Naziv_Ucitaj") << "Naziv_Ucitaj" << QVariant("Ucitaj");
    QTest::newRow("Naziv_Reopen") << "Naziv_Reopen" << QVariant("Ponovo ucitaj ...");
    QTest::newRow("Naziv_Snimi") << "Naziv_Snimi" << QVariant("Snimi");
    QTest::newRow("Naziv_SnimiKao") << "Naziv_SnimiKao" << QVariant("Snimi pod drugim nazivom");
    QTest::newRow("Naziv_Font") << "Naziv_Font" << QVariant("Font");
    QTest::newRow("Naziv_OProgramu") << "Naziv_OProgramu" << QVariant("O programu");
    QTest::newRow("Naziv_Kraj") << "Naziv_Kraj" << QVariant("Kraj");
    QTest::newRow("Open_title") << "Open_title" << QVariant("Izaberite fajl koji zelite da ucitate");
    QTest::newRow("Save_title") << "Save_title" << QVariant("Izaberite naziv pod kojim ce fajl biti snimljen");
    QTest::newRow("Ukljuci_precicu") << "Ukljuci_precicu" << QVariant(false);
    QTest::newRow("FajlPrecice") << "FajlPrecice" << QVariant(QString());
    QTest::newRow("Autor") << "Autor" << QVariant(QString());
    QTest::newRow("Naziv_programa") << "Naziv_programa" << QVariant(QString());
    QTest::newRow("Default_Ekstenzija") << "Default_Ekstenzija" << QVariant(QString());
    QTest::newRow("Naziv_sa_ekstenzijom") << "Naziv_sa_ekstenzijom" << QVariant(false);
    QTest::newRow("Auto_promena_fonta") << "Auto_promena_fonta" << QVariant(false);
    QTest::newRow("Max_velicina_fonta") << "Max_velicina_fonta" << QVariant(17);
}

void tst_Kolpak::autoMenuDefaults()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QWidget* am = Create("TAutoMenuHost");
    QVERIFY(am);
    const QVariant v = am->property(qPrintable(property));
    // property() gives an invalid QVariant for a name the widget does not have, so a renamed
    // property fails here under its own name and not as a puzzling difference of values.
    QVERIFY2(v.isValid(), qPrintable(property));
    QCOMPARE(v, value);
}

void tst_Kolpak::precicaDefaults()
{
    QWidget* p = Create("TPrecicaHost");
    QVERIFY(p);
    QCOMPARE(p->property("Max_Broj_Stavki").toInt(), 5);
    QCOMPARE(p->property("Pocetak_Opisa").toString(), QString("[Spisak precica]"));
    QCOMPARE(p->property("Kraj_Opisa").toString(), QString("[Kraj spiska precica]"));
    QCOMPARE(p->property("Naziv_Fajla").toString(), QString());
    QCOMPARE(p->property("Auto_Ubaci").toBool(), false);
    // setProperty() returns true when the property exists and the value converts, even if the
    // setter then ignores it. Only reading the value back shows that 11 was refused and 5 kept,
    // while 3 is accepted below.
    QVERIFY(p->setProperty("Max_Broj_Stavki", 11));  // out of range: ignored
    QCOMPARE(p->property("Max_Broj_Stavki").toInt(), 5);
    QVERIFY(p->setProperty("Max_Broj_Stavki", 3));
    QCOMPARE(p->property("Max_Broj_Stavki").toInt(), 3);
}

void tst_Kolpak::tanpIsAnEnumForTheEditor()
{
    // The two spellings differ in one letter's case, nema and Nema, and property lookup is
    // case-sensitive, so they cannot be merged.
    for (const auto& [name, property] : {std::pair{"TPrecicaHost", "Ako_nema_precice"},
                                         std::pair{"TAutoMenuHost", "Ako_Nema_Precice"}}) {
        QWidget* w = Create(name);
        QVERIFY(w);
        const QMetaObject* mo = w->metaObject();
        // An unknown name gives index -1 and an invalid QMetaProperty, which the check below
        // reports.
        const QMetaProperty mp = mo->property(mo->indexOfProperty(property));
        QVERIFY2(mp.isValid() && mp.isEnumType(), property);
        QCOMPARE(QString(mp.enumerator().valueToKey(w->property(property).toInt())), QString("TANP_Ignorisi"));
        // The number is pinned as well as the key: anything that stores or passes the rule as an
        // int depends on it being 2.
        QCOMPARE(mp.enumerator().keyToValue("TANP_AutomatskiIzbaci"), 2);
        QVERIFY(mp.write(w, mp.enumerator().keyToValue("TANP_Pitaj")));
        QCOMPARE(QString(mp.enumerator().valueToKey(w->property(property).toInt())), QString("TANP_Pitaj"));
    }
}

void tst_Kolpak::designModeShowsTileAndLeavesFilesAndWindowAlone()
{
    QWidget* p = Create("TPrecicaHost");
    QWidget* am = Create("TAutoMenuHost");
    QVERIFY(p && am);
    QCOMPARE(p->sizeHint(), QSize(32, 32));
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    QVERIFY(p->isVisible() && am->isVisible());
    // editing the file names letter by letter in the property editor must not write any file
    for (const char* name : {"Z", "ZO", "ZORVIK.ini"}) {
        // This widget gets a full path and the other a bare name. Both point into Dir, because
        // init() made it the current folder.
        QVERIFY(p->setProperty("Naziv_Fajla", Dir->filePath(QString::fromLatin1(name))));
        QVERIFY(am->setProperty("FajlPrecice", QString::fromLatin1(name)));
    }
    QVERIFY(am->setProperty("Ukljuci_precicu", true));
    QVERIFY(p->setProperty("Ako_nema_precice", 1));
    // Both are deleted before the folder is listed, so a file written by a destructor would be
    // caught too.
    delete p;
    delete am;
    QCOMPARE(QDir(Dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    // The earlier components are gone by now, so a new one is needed for the check that a
    // design-mode menu lets the window close.
    Create("TAutoMenuHost");
    QVERIFY(Form->close());  // the designer's window closes as usual
}

void tst_Kolpak::runTimeWidgetsHide()
{
    // made before the designer initialized the plugin, as a form loader at run time makes them
    QVERIFY(RunTime);
    // RunTime has a single child, the one made in initTestCase(), so the first widget found is
    // that one.
    QWidget* p = RunTime->findChild<QWidget*>();
    QVERIFY(p);
    QCOMPARE(QString(p->metaObject()->className()), QString("TPrecicaHost"));
    RunTime->show();
    QVERIFY(QTest::qWaitForWindowExposed(RunTime.get()));
    // The parent is on screen here, so the child is invisible because it is hidden itself. The
    // empty size hint lets it take no room in a layout.
    QVERIFY(!p->isVisible());
    QCOMPARE(p->sizeHint(), QSize(0, 0));
}

void tst_Kolpak::emptyCaptionsThroughProperties()
{
    QWidget* am = Create("TAutoMenuHost");
    QVERIFY(am);
    // An empty caption has to be kept as a value of its own and not be replaced by the default
    // "Font".
    QVERIFY(am->setProperty("Naziv_Font", QString()));
    QCOMPARE(am->property("Naziv_Font").toString(), QString());
    QVERIFY(am->setProperty("Naziv_Kraj", QString("Izlaz")));
    QCOMPARE(am->property("Naziv_Kraj").toString(), QString("Izlaz"));
}

QTEST_MAIN(tst_Kolpak)
#include "tst_Kolpak.moc"

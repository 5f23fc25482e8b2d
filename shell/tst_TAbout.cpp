// Tests of the About window: its texts, links, picture and closing.
#include "fAbout.h"
#include "fAboutSettings.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

// Stands in for the browser and the mail program: records what the desktop was asked to open.
class TOpenedAddresses : public QObject {
    Q_OBJECT
public:
    // In the order of the requests; it grows until a test clears it.
    QList<QUrl> Opened;
public slots:
    // The desktop services call this slot by its name, so it must stay a slot called "open" that
    // takes one QUrl.
    void open(const QUrl& url) { Opened << url; }
};

// The handlers are installed once for all the tests, so a click on a label reaches opened_ and no
// other program is started.
class tst_TAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void showsTheProgramTexts();
    void labelsOpenTheirAddresses_data();
    void labelsOpenTheirAddresses();
    void nazadCloses();

private:
    // Must live as long as the handlers that point to it; they are removed in cleanupTestCase().
    TOpenedAddresses opened_;
};

void tst_TAbout::initTestCase()
{
    // A handler serves one scheme only. An address with a scheme outside this list would go to the
    // real desktop.
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened_, "open");
}

void tst_TAbout::cleanupTestCase()
{
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

// The window is never shown here: texts, sizes and colours must be in place once it is
// constructed.
void tst_TAbout::showsTheProgramTexts()
{
    TAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("O programu..."));
    QCOMPARE(about.size(), QSize(534, 263));
    QCOMPARE(about.Image1->geometry(), QRect(8, 8, 204, 176));
    QCOMPARE(about.Image1->pixmap().size(), QSize(204, 176));
    QCOMPARE(about.Label3->text(), QStringLiteral("GPSS/DRALO"));
    QCOMPARE(about.Label3->font().pixelSize(), 19);
    QCOMPARE(about.Label4->text(), QStringLiteral("v3.04"));
    QCOMPARE(about.Label5->text(), QStringLiteral("Zorvik95 ver. 4.0"));
    QCOMPARE(about.Label1->text(), QString::fromUtf8(ZorvikAbout::kInstitution));
    QCOMPARE(about.Label2->text(), QString::fromUtf8(ZorvikAbout::kLaboratory));
    QCOMPARE(about.Label6->text(), QString::fromUtf8(ZorvikAbout::kAuthor));
    QCOMPARE(about.Label7->text(), QString::fromUtf8(ZorvikAbout::kLaboratoryShort));
    QCOMPARE(about.Label8->text(), QString::fromUtf8(ZorvikAbout::kCredits));
    QVERIFY(about.Label8->text().contains(u'\n'));
    QVERIFY(about.Label8->wordWrap());
    QCOMPARE(about.Label8->size(), QSize(265, 33));
    // The casts bring the labels to one pointer type, which the braced list needs. These four are
    // the labels that look like links: bold, navy and with a hand cursor.
    for (QLabel* link : {static_cast<QLabel*>(about.Label1), static_cast<QLabel*>(about.Label2),
                         static_cast<QLabel*>(about.Label6), static_cast<QLabel*>(about.Label7)}) {
        QVERIFY(link->font().bold());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }
    QCOMPARE(about.BitBtn1->text(), QStringLiteral("&Nazad"));
}

// Four labels lead to three addresses, as both laboratory labels share one. The constant for the
// author holds the bare mail address, so "mailto:" is put before it here.
void tst_TAbout::labelsOpenTheirAddresses_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("address");
    const QString lab = QString::fromUtf8(ZorvikAbout::kLaboratoryWeb);
    QTest::newRow("institution") << "Label1" << QString::fromUtf8(ZorvikAbout::kInstitutionWeb);
    QTest::newRow("laboratory") << "Label2" << lab;
    QTest::newRow("author") << "Label6" << QStringLiteral("mailto:") + QString::fromUtf8(ZorvikAbout::kAuthorMail);
    QTest::newRow("laboratory short") << "Label7" << lab;
}

void tst_TAbout::labelsOpenTheirAddresses()
{
    QFETCH(QString, label);
    QFETCH(QString, address);
    TAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // opened_ is shared by all the data rows, so the address opened by the row before is dropped
    // first.
    opened_.Opened.clear();
    auto* link = about.findChild<QLabel*>(label);
    QTest::mouseClick(link, Qt::LeftButton);
    // Comparing the whole list also proves that one click opens the address once.
    QCOMPARE(opened_.Opened, QList<QUrl>{QUrl(address)});
    // A right click must add nothing, so the count stays at 1.
    QTest::mouseClick(link, Qt::RightButton);
    QCOMPARE(opened_.Opened.size(), 1);
    QTest::mouseClick(about.Label3, Qt::LeftButton);   // a plain text opens nothing
    QCOMPARE(opened_.Opened.size(), 1);
}

void tst_TAbout::nazadCloses()
{
    TAbout about;
    // ShowModal() does not return until the window closes, so the click is queued first and
    // arrives once its event loop runs. The same window is then shown a second time for the
    // keyboard.
    QTimer::singleShot(0, about.BitBtn1, [&about] { QTest::mouseClick(about.BitBtn1, Qt::LeftButton); });
    about.ShowModal();
    QVERIFY(!about.isVisible());
    QTimer::singleShot(0, &about, [&about] { QTest::keyClick(&about, Qt::Key_N, Qt::AltModifier); });
    about.ShowModal();   // the mnemonic of "&Nazad" closes it too
    QVERIFY(!about.isVisible());
}

QTEST_MAIN(tst_TAbout)
#include "tst_TAbout.moc"

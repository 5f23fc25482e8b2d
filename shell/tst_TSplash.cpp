// Tests of the splash window: a frameless rounded picture that closes itself after three seconds.
#include "fSplash.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QtTest>

class tst_TSplash : public QObject {
    Q_OBJECT
private slots:
    void isAFramelessRoundedPicture();
    void closesByItselfAfterThreeSeconds();
};

void tst_TSplash::isAFramelessRoundedPicture()
{
    TSplash splash;
    QCOMPARE(splash.windowTitle(), QStringLiteral("Zorvik"));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.size(), QSize(594, 347));
    QCOMPARE(splash.Image1->geometry(), QRect(0, 0, 594, 347));
    QCOMPARE(splash.Image1->pixmap().size(), QSize(594, 347));
    const QRegion mask = splash.mask();
    // (578, 331) mirrors (15, 15) across the 594 by 347 picture: 593 - 15 and 346 - 15. With (2,
    // 2) required outside below, the corner curve must pass between 2 and 15 pixels along the
    // diagonal.
    for (QPoint inside : {QPoint(297, 173), QPoint(297, 0), QPoint(0, 173), QPoint(15, 15), QPoint(578, 331)})
        QVERIFY2(mask.contains(inside), qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
    for (QPoint corner : {QPoint(0, 0), QPoint(593, 0), QPoint(0, 346), QPoint(593, 346), QPoint(2, 2)})
        QVERIFY2(!mask.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    QVERIFY(!splash.Timer1->isActive());   // the three seconds start when it shows
}

void tst_TSplash::closesByItselfAfterThreeSeconds()
{
    TSplash splash;
    QElapsedTimer clock;
    clock.start();
    splash.exec();   // returns only when the splash closes itself
    // Ten milliseconds of slack tolerate a timer that fires slightly early.
    QVERIFY2(clock.elapsed() >= 2990, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!splash.isVisible());
    // 600000 ms is ten minutes, too long to wait for here, so the test calls the handler directly
    // to imitate that later firing.
    QCOMPARE(splash.Timer1->interval(), 600000);
    QVERIFY(splash.Timer1->isActive());   // a later firing closes the hidden window again: harmless
    splash.Timer1Timer();
    QVERIFY(!splash.isVisible());
}

QTEST_MAIN(tst_TSplash)
#include "tst_TSplash.moc"

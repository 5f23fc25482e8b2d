// fSplash: the splash window that closes itself after three seconds.
#include "fSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>

TSplash::TSplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint), Image1(new QLabel(this)),
      Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QStringLiteral("Zorvik"));
    setFixedSize(594, 347);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/zorvik/Splash.jpg")));
    Image1->setGeometry(0, 0, 594, 347);

    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 15, 15);   // corner ellipses of 30 x 30
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);   // a coarse timer may fire 5 % early
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &TSplash::Timer1Timer);
}

// The three seconds count from the showing, so a slow start-up never leaves the splash up for long.
void TSplash::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!Timer1->isActive())
        Timer1->start();
}

void TSplash::Timer1Timer()
{
    Timer1->setInterval(600000);
    close();
}

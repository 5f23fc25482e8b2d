// fSplash: the window shown once at start-up, which closes itself after three seconds.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

class TSplash : public QDialog {
    Q_OBJECT
public:
    explicit TSplash(QWidget* parent = nullptr);

    QLabel* Image1;
    QTimer* Timer1;

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
};

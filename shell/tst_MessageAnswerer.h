// A test helper: records the text of every message box that opens and answers it with its first button.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

class TMessageAnswerer {
public:
    QStringList Messages;

    void Start()
    {
        Messages.clear();
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            Messages << box->text();
            box->buttons().first()->click();
        });
        timer_.start();
    }
    void Stop()
    {
        timer_.stop();
        timer_.disconnect();
    }

private:
    QTimer timer_;
};

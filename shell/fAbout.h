// fAbout: the About window of the Program menu.
#pragma once

#include <QDialog>
#include <QLabel>

class QPushButton;

/// A label that opens its address in the user's browser or mail program when clicked.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(const QString& text, const QString& address, QWidget* parent);
    const QString& Address() const { return address_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString address_;
};

class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);

    /// Shows the window modally until "&Nazad" or the window frame closes it.
    void ShowModal() { exec(); }

    QLabel* Image1;
    TLinkLabel* Label1;
    TLinkLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    TLinkLabel* Label6;
    TLinkLabel* Label7;
    QLabel* Label8;
    QPushButton* BitBtn1;
};

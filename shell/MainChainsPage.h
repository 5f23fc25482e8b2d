// MainChainsPage: the page "Lanci": the chains and entities of a run at its stop, and why the chosen
// transaction waits, with the buttons that move a run in steps.
#pragma once

#include "UProbe.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;

class TChainsPage : public QWidget {
    Q_OBJECT
public:
    explicit TChainsPage(QWidget* parent = nullptr);

    /// Shows the run's state at a stop, with what made the stop.
    void ShowStop(const TSnapshot& snapshot, const QString& stop);
    /// Shows the state the run ended in.
    void ShowEnd(const TSnapshot& snapshot, const QString& how);
    /// The buttons are live while a run waits at a stop.
    void SetWaiting(bool waiting);
    /// The transaction chosen in a chain's table; 0: none.
    std::int64_t ChosenTransaction() const;

    QPushButton* SledeciKorak = nullptr;
    QPushButton* SledecaPromena = nullptr;
    QPushButton* NastaviDo = nullptr;
    QPushButton* Nastavi = nullptr;
    QPushButton* Zaustavi = nullptr;
    QPushButton* PratiTransakciju = nullptr;

private:
    void Fill(const TSnapshot& snapshot);
    void FillChain(QTableWidget* table, const std::vector<const TTransactionView*>& chain,
                   const std::vector<QString>& where);
    void ShowWhy();

    QLabel* stanje_ = nullptr;
    QLabel* zasto_ = nullptr;
    QTabWidget* strane_ = nullptr;
    QTableWidget* tekuci_ = nullptr;
    QTableWidget* buduci_ = nullptr;
    QTableWidget* korisnicki_ = nullptr;
    QTableWidget* entiteti_ = nullptr;
    TSnapshot snapshot_;
};

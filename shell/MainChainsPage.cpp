// MainChainsPage: the chains as tables, a row per transaction in chain order.
#include "MainChainsPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shows a snapshot of a simulation run as tables of transactions, a table of entities and a line
// on why the selected transaction waits. ShowStop and ShowEnd set the status text and hand the
// snapshot to Fill, which keeps a copy and rebuilds the tables from it. A change of selection or
// tab runs ShowWhy, which takes the number from ChosenTransaction and looks it up in that same
// copy, so tables and copy must change together. Showing a snapshot does not touch the buttons;
// SetWaiting enables and disables them separately.
QString Text(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// FillChain writes its cells by position, so a column added or moved here needs the same change
// there.
const QStringList kTransactionColumns = {"Transakcija", "Blok", "Sledeci blok", "Prioritet", "Vreme pomeranja",
                                         "Oznaka vremena", "Parametri", "Zasto ceka"};

QTableWidget* NewTable(const char* name, const QStringList& columns)
{
    // Created without a parent; addTab in the constructor gives the table its owner.
    auto* table = new QTableWidget;
    table->setObjectName(name);
    table->setColumnCount(static_cast<int>(columns.size()));
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void SetCell(QTableWidget* table, int row, int col, const QString& text)
{
    // The table takes ownership of the item and deletes the one it replaces. The row must already
    // exist, so callers set the row count or insert the row first.
    table->setItem(row, col, new QTableWidgetItem(text));
}

QString Parameters(const TTransactionView& t)
{
    QStringList list;
    // Pairs (1, 5) and (3, 20) give "P1=5 P3=20"; no parameters give an empty cell.
    for (const auto& [n, v] : t.Params)
        list << QString("P%1=%2").arg(n).arg(v);
    return list.join(' ');
}

QString Where(const TSnapshot& s)
{
    QString text = QString("Vreme %1 (apsolutno %2), START %3, preostalo zavrsetaka %4")
                       .arg(s.RelativeClock)
                       .arg(s.AbsoluteClock)
                       .arg(s.Batch)
                       .arg(s.TerminationCount);
    // Active is 0 when no transaction is active, and the text then ends after the termination
    // count.
    if (s.Active)
        text += QString(", aktivna transakcija %1 u bloku %2").arg(s.Active).arg(s.ActiveBlock);
    return text;
}

}  // namespace

TChainsPage::TChainsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("TabLanci");
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    // Takes the pointer by reference so that it fills the public member. No click is connected
    // here; that is left to the page's user.
    const auto button = [&](QPushButton*& b, const char* name, const char* text) {
        b = new QPushButton(text);
        b->setObjectName(name);
        buttons->addWidget(b);
    };
    button(SledeciKorak, "SledeciKorak", "Sledeci korak");
    button(SledecaPromena, "SledecaPromena", "Sledeca promena vremena");
    button(NastaviDo, "NastaviDo", "Nastavi do...");
    button(Nastavi, "Nastavi", "Nastavi");
    button(Zaustavi, "Zaustavi", "Zaustavi");
    button(PratiTransakciju, "PratiTransakciju", "Prati izabranu transakciju");
    buttons->addStretch();
    layout->addLayout(buttons);

    stanje_ = new QLabel("Simulacija korak po korak nije pokrenuta.");
    stanje_->setObjectName("StanjeLanaca");
    stanje_->setWordWrap(true);
    layout->addWidget(stanje_);

    strane_ = new QTabWidget;
    strane_->setObjectName("LanciStrane");
    tekuci_ = NewTable("TekuciLanac", kTransactionColumns);
    buduci_ = NewTable("BuduciLanac", kTransactionColumns);
    // The extra first column shifts the transaction columns by one, which FillChain and
    // ChosenTransaction both allow for.
    korisnicki_ = NewTable("KorisnickiLanci", QStringList{"Lanac"} + kTransactionColumns);
    entiteti_ = NewTable("Entiteti", {"Vrsta", "Broj", "Ime", "Stanje"});
    strane_->addTab(tekuci_, "Tekuci lanac");
    strane_->addTab(buduci_, "Lanac buducih dogadjaja");
    strane_->addTab(korisnicki_, "Korisnicki lanci");
    strane_->addTab(entiteti_, "Entiteti");
    layout->addWidget(strane_, 1);

    zasto_ = new QLabel;
    zasto_->setObjectName("ZastoCeka");
    zasto_->setWordWrap(true);
    layout->addWidget(zasto_);

    // The entity table is left out because its rows are not transactions. Connecting after the
    // tabs and zasto_ exist matters: adding the first tab already changes the current one, and
    // ShowWhy writes to zasto_.
    for (QTableWidget* t : {tekuci_, buduci_, korisnicki_})
        connect(t, &QTableWidget::itemSelectionChanged, this, &TChainsPage::ShowWhy);
    // Each table keeps its own selection, so switching tabs can change the chosen transaction
    // without a selection signal.
    connect(strane_, &QTabWidget::currentChanged, this, &TChainsPage::ShowWhy);
    SetWaiting(false);
}

void TChainsPage::SetWaiting(bool waiting)
{
    for (QPushButton* b : {SledeciKorak, SledecaPromena, NastaviDo, Nastavi, Zaustavi, PratiTransakciju})
        b->setEnabled(waiting);
}

void TChainsPage::ShowStop(const TSnapshot& snapshot, const QString& stop)
{
    stanje_->setText(stop + ". " + Where(snapshot));
    Fill(snapshot);
}

void TChainsPage::ShowEnd(const TSnapshot& snapshot, const QString& how)
{
    stanje_->setText(how + ". " + Where(snapshot));
    Fill(snapshot);
}

void TChainsPage::FillChain(QTableWidget* table, const std::vector<const TTransactionView*>& chain,
                            const std::vector<QString>& where)
{
    table->clearContents();
    table->setRowCount(static_cast<int>(chain.size()));
    // A non-empty where selects the layout with the leading column and must then be as long as
    // chain. If the user chains have no members, both are empty and the loop does not run, so the
    // offset has no effect.
    const int first = where.empty() ? 0 : 1;
    for (int row = 0; row < static_cast<int>(chain.size()); ++row) {
        const TTransactionView& t = *chain[static_cast<size_t>(row)];
        if (first)
            SetCell(table, row, 0, where[static_cast<size_t>(row)]);
        SetCell(table, row, first + 0, QString::number(t.Number) + (t.Active ? " (aktivna)" : ""));
        SetCell(table, row, first + 1, QString::number(t.CurrentBlock));
        SetCell(table, row, first + 2, QString::number(t.NextBlock));
        SetCell(table, row, first + 3, QString::number(t.Priority));
        SetCell(table, row, first + 4, QString::number(t.Time));
        SetCell(table, row, first + 5, QString::number(t.MarkTime));
        SetCell(table, row, first + 6, Parameters(t));
        SetCell(table, row, first + 7, Text(t.Why));
        // The number is stored as data because the cell's text may carry " (aktivna)".
        // ChosenTransaction reads it from this same column.
        table->item(row, first)->setData(Qt::UserRole, static_cast<qlonglong>(t.Number));
    }
    table->resizeColumnsToContents();
}

void TChainsPage::Fill(const TSnapshot& s)
{
    // Copied before anything is filled: the pointers below refer to this copy, and ShowWhy
    // searches it after the caller's snapshot may be gone.
    snapshot_ = s;
    const auto pointers = [](const std::vector<TTransactionView>& list) {
        std::vector<const TTransactionView*> p;
        for (const TTransactionView& t : list)
            p.push_back(&t);
        return p;
    };
    FillChain(tekuci_, pointers(snapshot_.Current), {});
    FillChain(buduci_, pointers(snapshot_.Future), {});
    // Both lists grow together, so that where[i] names the place of members[i].
    std::vector<const TTransactionView*> members;
    std::vector<QString> where;
    for (const TUserChainView& c : snapshot_.UserChains)
        for (const TTransactionView& t : c.Members) {
            members.push_back(&t);
            where.push_back(Text(c.Name));
        }
    // Transactions preempted from a facility share the user chains' table, told apart by the text
    // in the first column.
    for (const TFacilityView& f : snapshot_.Facilities)
        for (const TTransactionView& t : f.Preempted) {
            members.push_back(&t);
            where.push_back("istisnuti sa uredjaja " + Text(f.Name));
        }
    FillChain(korisnicki_, members, where);

    entiteti_->clearContents();
    // Rows are appended one at a time below, so rows left from the previous snapshot would stay
    // above the new ones.
    entiteti_->setRowCount(0);
    const auto row = [&](const QString& kind, std::int32_t n, const std::string& name, const QString& state) {
        const int r = entiteti_->rowCount();
        entiteti_->insertRow(r);
        SetCell(entiteti_, r, 0, kind);
        SetCell(entiteti_, r, 1, QString::number(n));
        SetCell(entiteti_, r, 2, Text(name));
        SetCell(entiteti_, r, 3, state);
    };
    for (const TFacilityView& f : snapshot_.Facilities) {
        // A busy facility with Holder 7, one preempted transaction and 12 entries reads "zauzet,
        // drzi ga transakcija 7, istisnutih 1, ulazaka 12". With Holder 0 the holder is left out.
        QString state = f.Busy ? (f.Holder ? QString("zauzet, drzi ga transakcija %1").arg(f.Holder) : "zauzet")
                               : "slobodan";
        if (!f.Preempted.empty())
            state += QString(", istisnutih %1").arg(f.Preempted.size());
        row("Uredjaj", f.Number, f.Name, state + QString(", ulazaka %1").arg(f.Entries));
    }
    for (const TStorageView& r : snapshot_.Storages)
        row("Skladiste", r.Number, r.Name,
            QString("sadrzaj %1 od %2, najvise %3, ulazaka %4").arg(r.Contents).arg(r.Capacity).arg(r.MaxContents).arg(r.Entries));
    for (const TQueueView& q : snapshot_.Queues)
        row("Red", q.Number, q.Name,
            QString("sadrzaj %1, najvise %2, ulazaka %3").arg(q.Contents).arg(q.MaxContents).arg(q.Entries));
    for (const TUserChainView& c : snapshot_.UserChains)
        row("Korisnicki red", c.Number, c.Name, QString("clanova %1").arg(c.Members.size()));
    for (const auto& [n, v] : snapshot_.LogicSwitches)
        row("Prekidac", n, std::to_string(n), v ? "postavljen" : "nije postavljen");
    for (const auto& [n, v] : snapshot_.Savevalues)
        row("Promenljiva", n, "X" + std::to_string(n), QString::number(v));
    entiteti_->resizeColumnsToContents();
    // Called directly because refilling need not send a selection signal, and the text would
    // otherwise still describe the previous snapshot.
    ShowWhy();
}

std::int64_t TChainsPage::ChosenTransaction() const
{
    const auto* table = qobject_cast<const QTableWidget*>(strane_->currentWidget());
    if (!table || table == entiteti_)
        return 0;
    // Selection is by single row, so whichever selected item comes first leads to the right row.
    // The number cell is checked because it may not be set.
    for (const QTableWidgetItem* item : table->selectedItems())
        if (const QTableWidgetItem* first = table->item(item->row(), table == korisnicki_ ? 1 : 0))
            return first->data(Qt::UserRole).toLongLong();
    return 0;
}

void TChainsPage::ShowWhy()
{
    const std::int64_t number = ChosenTransaction();
    const TTransactionView* t = number ? snapshot_.Find(number) : nullptr;
    if (!t) {
        zasto_->setText("Izaberite transakciju u tabeli da biste videli zasto ceka.");
        return;
    }
    // The reason is substituted last, so a "%1" inside it is not taken for a placeholder.
    zasto_->setText(t->Why.empty() ? QString("Transakcija %1 ne ceka.").arg(number)
                                   : QString("Transakcija %1 ceka: %2").arg(number).arg(Text(t->Why)));
}

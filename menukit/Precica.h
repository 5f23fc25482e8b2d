// Precica: the recent-files list, shown as numbered items under a menu and kept in a block of a text file.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QIODevice;
class TMenuKitDialogs;

/// A click on an entry: the list and the entry's text.
using TPrecicaSelect = std::function<void(QObject* Sender, const QString& naziv)>;

/// The most-recently-used list: at most ten names, newest first.
class TPrecica : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Max_Broj_Stavki READ Max_Broj_Stavki WRITE SetMax_Broj_stavki)
    Q_PROPERTY(QMenu* Nadredjena_stavka READ Nadredjena_stavka WRITE SetPrethodna DESIGNABLE false)
    Q_PROPERTY(QString Naziv_Fajla READ Naziv_Fajla WRITE SetImeFajla)
    Q_PROPERTY(QString Pocetak_Opisa READ Pocetak_Opisa WRITE SetPocetak_Opisa)
    Q_PROPERTY(QString Kraj_Opisa READ Kraj_Opisa WRITE SetKraj_Opisa)
    Q_PROPERTY(bool Auto_Ubaci READ Auto_Ubaci WRITE SetAuto_Ubaci)
    Q_PROPERTY(TANP Ako_nema_precice READ Ako_nema_precice WRITE SetFANP)

public:
    /// What loading does with an entry whose file cannot be found.
    enum TANP { TANP_Ignorisi, TANP_Pitaj, TANP_AutomatskiIzbaci };
    Q_ENUM(TANP)

    static constexpr int MaxEntries = 10;

    explicit TPrecica(QObject* owner = nullptr);
    /// Saves the list into its file.
    ~TPrecica() override;

    int Max_Broj_Stavki() const { return FMax_Broj_Stavki; }
    /// 0 to 10 entries shown; other values are ignored.
    void SetMax_Broj_stavki(int value);
    QMenu* Nadredjena_stavka() const { return FNadredjena_stavka; }
    /// Moves the entry items under another menu.
    void SetPrethodna(QMenu* value);
    QString Naziv_Fajla() const { return FNaziv_Fajla; }
    /// Saves the list to the old file, then loads it from the new one.
    void SetImeFajla(const QString& value);
    QString Pocetak_Opisa() const { return FPocetak_Opisa; }
    void SetPocetak_Opisa(const QString& value) { FPocetak_Opisa = value; }
    QString Kraj_Opisa() const { return FKraj_Opisa; }
    void SetKraj_Opisa(const QString& value) { FKraj_Opisa = value; }
    bool Auto_Ubaci() const { return FAuto_Ubaci; }
    void SetAuto_Ubaci(bool value) { FAuto_Ubaci = value; }
    TANP Ako_nema_precice() const { return FAko_nema_precice; }
    /// Saves, changes the rule and reloads the list under it.
    void SetFANP(TANP value);

    TPrecicaSelect OnSelect;

    /// Puts a name at the front of the list; a name already listed moves there.
    void Ubaci(const QString& naziv);
    /// Loads the list from a file (a non-empty naziv becomes Naziv_Fajla). False on a read error.
    bool Ucitaj(const QString& naziv);
    /// Writes the list into its file, keeping the file's other lines. False when nothing was written.
    bool Snimi();
    /// Writes the block (markers and entries) to an open file.
    bool Ubaci_sekciju(QIODevice& file) const;
    /// Creates the entry items under the parent menu.
    void Osvezi();
    /// Removes every item under the parent menu.
    void Ocisti();
    /// A click on an entry item.
    void click(QAction* item);
    /// Whether a loaded entry is kept, under Ako_nema_precice.
    bool SveOk(const QString& naziv);

    /// The entries, newest first.
    QStringList Precice() const;

    /// Where questions and messages go; the Qt dialogs unless set.
    void SetDialogs(TMenuKitDialogs* dialogs);
    /// In the form designer the list touches no file.
    void SetDesignMode(bool on) { FDesignMode = on; }

private:
    bool WriteNewFile() const;
    bool RewriteThroughTemp(const QString& target);
    /// The file the list is read from and written to: see DerivedWriteTarget.
    QString ListFileTarget() const;
    void ReportFileError(const QString& fileName, const QString& reason) const;

    int FMax_Broj_Stavki = 5;
    QPointer<QMenu> FNadredjena_stavka;
    QString FNaziv_Fajla;
    QString FPocetak_Opisa;
    QString FKraj_Opisa;
    bool FAuto_Ubaci = false;
    TANP FAko_nema_precice = TANP_Ignorisi;

    std::array<QString, MaxEntries + 1> FStavke;  // the spare slot lets a full list shift before the last falls off
    int FBroj = 0;                                 // entries in use, 0 to 10
    TMenuKitDialogs* FDialogs;
    bool FDesignMode = false;
};

/// The file-name part of a path: the text after the last "/".
QString FileNamePart(const QString& path);

/// Enables or disables a submenu together with the item that shows it in its parent menu.
void EnableMenu(QMenu* menu, bool enabled);

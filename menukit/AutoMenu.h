// AutoMenu: builds and runs a document window's file menu and tells its host what to do through events.
#pragma once

#include "Precica.h"

#include <QFont>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>

class QAction;
class TMenuKitDialogs;

using TNotifyEvent = std::function<void(QObject* Sender)>;
/// Load or save the document naziv.
using TAM_UcitajEvent = std::function<void(const QString& naziv)>;
/// The user asks to end the program; clearing CanClose refuses.
using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;
/// About; clearing dozvoli keeps the component's own message back.
using TAM_DefEvent = std::function<void(bool& dozvoli)>;
/// The font just chosen.
using TAM_FontEvent = std::function<void(QFont& font)>;

/// The program's copy and the package's copy of the menu differ only in these points: the package's captions
/// carry no accelerator marks, its filter is for text and source files, and it asks its own question before
/// Save as overwrites a file.
enum class TMenuFlavour { Program, Package };

/// The file menu: New, Load, Reload recent, Save, Save as, Font, About and Exit.
class TAutoMenu : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Ukljuci_precicu READ Ukljuci_precicu WRITE SetPrecica)
    Q_PROPERTY(QMenu* Meni READ Meni WRITE SetMeni DESIGNABLE false)
    Q_PROPERTY(QString FajlPrecice READ FajlPrecice WRITE SetFajlPrecice)
    Q_PROPERTY(QString Autor READ Autor WRITE SetAutor)
    Q_PROPERTY(QString Naziv_programa READ Naziv_programa WRITE SetNaziv_programa)
    Q_PROPERTY(QString Default_Ekstenzija READ Default_Ekstenzija WRITE SetDefault_Ekstenzija)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(TPrecica::TANP Ako_Nema_Precice READ Ako_Nema_Precice WRITE SetAko_Nema_Precice)
    Q_PROPERTY(bool Naziv_sa_ekstenzijom READ Naziv_sa_ekstenzijom WRITE SetNaziv_sa_ekstenzijom)
    Q_PROPERTY(bool Auto_promena_fonta READ Auto_promena_fonta WRITE SetAuto_promena_fonta)
    Q_PROPERTY(int Max_velicina_fonta READ Max_velicina_fonta WRITE SetMax_velicina_fonta)

public:
    static constexpr int ItemCount = 9;

    /// owner: the window whose menu this is; it must be a window (std::invalid_argument otherwise).
    /// Takes over the window's close request.
    explicit TAutoMenu(QWidget* owner, TMenuFlavour flavour = TMenuFlavour::Program);
    ~TAutoMenu() override;

    bool Ukljuci_precicu() const { return FUkljuci_precicu; }
    void SetPrecica(bool value);
    QMenu* Meni() const { return FMeni; }
    void SetMeni(QMenu* value);
    QString FajlPrecice() const { return FFajlPrecice; }
    void SetFajlPrecice(const QString& value);
    QString Autor() const { return FAutor; }
    void SetAutor(const QString& value) { FAutor = value; }
    QString Naziv_programa() const { return FNaziv_programa; }
    void SetNaziv_programa(const QString& value) { FNaziv_programa = value; }
    QString Default_Ekstenzija() const { return FDefault_Ekstenzija; }
    void SetDefault_Ekstenzija(const QString& value) { FDefault_Ekstenzija = value; }
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& value) { FFilter = value; }
    TPrecica::TANP Ako_Nema_Precice() const { return FAko_Nema_Precice; }
    void SetAko_Nema_Precice(TPrecica::TANP value) { FAko_Nema_Precice = value; }
    bool Naziv_sa_ekstenzijom() const { return FNaziv_sa_ekstenzijom; }
    void SetNaziv_sa_ekstenzijom(bool value) { FNaziv_sa_ekstenzijom = value; }
    bool Auto_promena_fonta() const { return FAuto_promena_fonta; }
    void SetAuto_promena_fonta(bool value) { FAuto_promena_fonta = value; }
    int Max_velicina_fonta() const { return FMax_velicina_fonta; }
    /// A byte: 0 to 255; 0 sets no upper size.
    void SetMax_velicina_fonta(int value) { FMax_velicina_fonta = std::clamp(value, 0, 255); }

    /// Caption of item n (1 to 9).
    QString Naziv(int n) const;
    /// Sets the caption of item 1-5 or 7-9; an empty caption hides its item.
    void SetNaziv(int n, const QString& caption);
    QString Open_title() const { return FOpen_title; }
    void SetOpen_title(const QString& value) { FOpen_title = value; }
    QString Save_title() const { return FSave_title; }
    void SetSave_title(const QString& value) { FSave_title = value; }

    TAM_UcitajEvent OnUcitaj;
    TAM_UcitajEvent OnSnimi;
    TNotifyEvent OnNovi;
    TCloseQueryEvent OnKraj;
    TAM_DefEvent OnOProgramu;
    TAM_FontEvent OnFontChange;

    /// The host's data has unsaved changes; set by the host, cleared after New, a save or a load.
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    /// The current document's name as passed to the host; empty for a new document.
    QString CurrentName() const { return FCurrentName; }
    void SetCurrentName(const QString& value) { FCurrentName = value; }

    /// Item n (1 to 9); item 3 is the item of the recent-files submenu.
    QAction* Stavka(int n) const;
    /// The recent-files submenu under item 3.
    QMenu* PonovoMeni() const { return FPonovo; }
    /// The recent-files list; none until it is first switched on.
    TPrecica* Precica() const { return FPrecica; }
    QFont Font() const { return FFont; }

    /// Called once by the host when its window is created: builds the menu.
    void Aktiviraj();
    /// Detaches the recent-files list and empties the menu.
    void Ocisti();
    /// Fills the menu and sets up the recent-files list.
    void Osvezi();
    /// Sets up or detaches the recent-files list.
    void OSvezi_precicu();
    /// A menu item's click, dispatched by its tag.
    void itemclick(QAction* item);
    /// A recent entry was clicked.
    void Izabrana_precica(QObject* Sender, const QString& naziv);

    void IzabranNovi();
    void IzabranUcitaj();
    void IzabranSnimi();
    void IzabranSnimiKao();
    void IzabranFont();
    void IzabranOProg();
    /// Runs the exit command; always false, the window closes only when the application ends.
    bool IzabranKraj();
    /// The one place that asks about unsaved changes: true when the command may go on.
    bool Proveri();
    /// The owner window's close request: answered by the exit command.
    bool Close();

    /// Where questions, dialogs and the end request go; the Qt dialogs unless set.
    void SetDialogs(TMenuKitDialogs* dialogs);
    /// In the form designer the component leaves the window's close request and every file alone.
    void SetDesignMode(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString HostName(const QString& path) const;
    void UbaciUPrecicu(const QString& naziv);

    TMenuFlavour FFlavour;
    QWidget* FOwner;
    QFont FFont;
    QString FStartDir;  // the current directory when the component was made
    bool FAktiviran = false;
    bool FDesignMode = false;

    bool FUkljuci_precicu = false;
    QPointer<QMenu> FMeni;
    QString FFajlPrecice;
    QString FAutor;
    QString FNaziv_programa;
    QString FDefault_Ekstenzija;
    QString FFilter;
    TPrecica::TANP FAko_Nema_Precice = TPrecica::TANP_Ignorisi;
    bool FNaziv_sa_ekstenzijom = false;
    bool FAuto_promena_fonta = false;
    int FMax_velicina_fonta = 17;

    bool FModified = false;
    QString FCurrentName;
    std::array<QString, ItemCount> FNazivi;  // captions of items 1 to 9
    QString FOpen_title;
    QString FSave_title;
    std::array<QAction*, ItemCount> FStavke{};  // item 3 is the submenu's own item
    QPointer<QMenu> FPonovo;  // the submenu of item 3, "Ponovo ucitaj ..."; a widget in the window, ours to delete
    QPointer<TPrecica> FPrecica;
    TMenuKitDialogs* FDialogs;
};

/// A name without its extension: without the text from the last "." after the last "/".
QString BezExt(const QString& s);

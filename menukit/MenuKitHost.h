// MenuKitHost: the menu kit's components as widgets for forms made in Qt Designer (the Kolpak package).
#pragma once

#include "AutoMenu.h"
#include "Precica.h"

#include <QWidget>

/// A component placed on a form: a small tile in the form designer, hidden and sizeless at run time.
class TKomponentaHost : public QWidget {
    Q_OBJECT
public:
    // Picks the look once: in design mode the widget is resized to 32 by 32 pixels, otherwise it
    // is hidden explicitly. hide() already runs through setVisible() here, which works because
    // FDesignMode is set in the initializer list, before the constructor body.
    TKomponentaHost(QWidget* parent, bool designMode, const QString& tile);

    bool DesignMode() const { return FDesignMode; }
    // Combines the request with FDesignMode, so at run time even show() ends as a hide. Without
    // this override, code that shows the children of a form one by one would bring the tile up in
    // the finished program.
    void setVisible(bool visible) override;
    // Gives a layout 32 by 32 in the designer and 0 by 0 at run time, matching the size set in the
    // constructor.
    QSize sizeHint() const override;

protected:
    // Redraws the whole tile whatever region the event names. The rectangle is one pixel narrower
    // and lower than the widget, since a one-pixel outline adds a pixel at the right and bottom:
    // 31 by 31 covers exactly 32 by 32.
    void paintEvent(QPaintEvent* event) override;

private:
    // Fixed at construction with no setter; the derived hosts pass the same value on to their
    // component, so tile and component agree.
    bool FDesignMode;
    // Short text drawn in the middle of the tile: "Pre" for the recent-files list, "AM" for the
    // menu.
    QString FTile;
};

/// The recent-files list of the package; Precica() gives the component itself.
class TPrecicaHost : public TKomponentaHost {
    Q_OBJECT
    Q_PROPERTY(int Max_Broj_Stavki READ Max_Broj_Stavki WRITE setMax_Broj_Stavki)
    Q_PROPERTY(QString Naziv_Fajla READ Naziv_Fajla WRITE setNaziv_Fajla)
    Q_PROPERTY(QString Pocetak_Opisa READ Pocetak_Opisa WRITE setPocetak_Opisa)
    Q_PROPERTY(QString Kraj_Opisa READ Kraj_Opisa WRITE setKraj_Opisa)
    Q_PROPERTY(bool Auto_Ubaci READ Auto_Ubaci WRITE setAuto_Ubaci)
    Q_PROPERTY(TPrecica::TANP Ako_nema_precice READ Ako_nema_precice WRITE setAko_nema_precice)

public:
    /// designMode: made by the form designer, which must find no file touched.
    explicit TPrecicaHost(QWidget* parent = nullptr, bool designMode = false);

    // The host keeps ownership, so callers must not delete the result or use it after the host is
    // gone.
    TPrecica* Precica() const { return FPrecica; }

    int Max_Broj_Stavki() const { return FPrecica->Max_Broj_Stavki(); }
    // The properties keep no copy in the host: each write goes straight to the component and each
    // read asks it again, so a value the component adjusts is shown as adjusted.
    void setMax_Broj_Stavki(int v) { FPrecica->SetMax_Broj_stavki(v); }
    QString Naziv_Fajla() const { return FPrecica->Naziv_Fajla(); }
    void setNaziv_Fajla(const QString& v) { FPrecica->SetImeFajla(v); }
    QString Pocetak_Opisa() const { return FPrecica->Pocetak_Opisa(); }
    void setPocetak_Opisa(const QString& v) { FPrecica->SetPocetak_Opisa(v); }
    QString Kraj_Opisa() const { return FPrecica->Kraj_Opisa(); }
    void setKraj_Opisa(const QString& v) { FPrecica->SetKraj_Opisa(v); }
    bool Auto_Ubaci() const { return FPrecica->Auto_Ubaci(); }
    void setAuto_Ubaci(bool v) { FPrecica->SetAuto_Ubaci(v); }
    TPrecica::TANP Ako_nema_precice() const { return FPrecica->Ako_nema_precice(); }
    void setAko_nema_precice(TPrecica::TANP v) { FPrecica->SetFANP(v); }

private:
    // Created with the host as its QObject parent, which deletes it. It is told the design mode in
    // the constructor, before a form can set any property.
    TPrecica* FPrecica;
};

/// The file menu of the package (its own captions, filter and overwrite question); AutoMenu() gives the
/// component itself, whose owner is the form's window.
class TAutoMenuHost : public TKomponentaHost {
    Q_OBJECT
    Q_PROPERTY(bool Ukljuci_precicu READ Ukljuci_precicu WRITE setUkljuci_precicu)
    Q_PROPERTY(QString FajlPrecice READ FajlPrecice WRITE setFajlPrecice)
    Q_PROPERTY(QString Autor READ Autor WRITE setAutor)
    Q_PROPERTY(QString Naziv_programa READ Naziv_programa WRITE setNaziv_programa)
    Q_PROPERTY(QString Default_Ekstenzija READ Default_Ekstenzija WRITE setDefault_Ekstenzija)
    Q_PROPERTY(QString Filter READ Filter WRITE setFilter)
    Q_PROPERTY(TPrecica::TANP Ako_Nema_Precice READ Ako_Nema_Precice WRITE setAko_Nema_Precice)
    Q_PROPERTY(bool Naziv_sa_ekstenzijom READ Naziv_sa_ekstenzijom WRITE setNaziv_sa_ekstenzijom)
    Q_PROPERTY(bool Auto_promena_fonta READ Auto_promena_fonta WRITE setAuto_promena_fonta)
    Q_PROPERTY(int Max_velicina_fonta READ Max_velicina_fonta WRITE setMax_velicina_fonta)
    Q_PROPERTY(QString Naziv_Novi READ Naziv_Novi WRITE setNaziv_Novi)
    Q_PROPERTY(QString Naziv_Ucitaj READ Naziv_Ucitaj WRITE setNaziv_Ucitaj)
    Q_PROPERTY(QString Naziv_Reopen READ Naziv_Reopen WRITE setNaziv_Reopen)
    Q_PROPERTY(QString Naziv_Snimi READ Naziv_Snimi WRITE setNaziv_Snimi)
    Q_PROPERTY(QString Naziv_SnimiKao READ Naziv_SnimiKao WRITE setNaziv_SnimiKao)
    Q_PROPERTY(QString Naziv_Font READ Naziv_Font WRITE setNaziv_Font)
    Q_PROPERTY(QString Naziv_OProgramu READ Naziv_OProgramu WRITE setNaziv_OProgramu)
    Q_PROPERTY(QString Naziv_Kraj READ Naziv_Kraj WRITE setNaziv_Kraj)
    Q_PROPERTY(QString Open_title READ Open_title WRITE setOpen_title)
    Q_PROPERTY(QString Save_title READ Save_title WRITE setSave_title)

public:
    /// designMode: made by the form designer, whose own window and files the menu must leave alone.
    explicit TAutoMenuHost(QWidget* parent = nullptr, bool designMode = false);

    // The way to what the designer properties leave out: the events such as OnUcitaj and OnSnimi,
    // the target menu set with SetMeni(), and Aktiviraj(), which builds the menu.
    TAutoMenu* AutoMenu() const { return FAutoMenu; }

    bool Ukljuci_precicu() const { return FAutoMenu->Ukljuci_precicu(); }
    // Unlike most setters here, this one forwards to a function that does more than store a value
    // inline: the menu's recent-files list first comes into being when it is switched on.
    void setUkljuci_precicu(bool v) { FAutoMenu->SetPrecica(v); }
    QString FajlPrecice() const { return FAutoMenu->FajlPrecice(); }
    void setFajlPrecice(const QString& v) { FAutoMenu->SetFajlPrecice(v); }
    QString Autor() const { return FAutoMenu->Autor(); }
    // Only stores the text in the component; nothing is rebuilt by the call. The same holds for
    // the program name, extension, filter and dialog titles.
    void setAutor(const QString& v) { FAutoMenu->SetAutor(v); }
    QString Naziv_programa() const { return FAutoMenu->Naziv_programa(); }
    void setNaziv_programa(const QString& v) { FAutoMenu->SetNaziv_programa(v); }
    QString Default_Ekstenzija() const { return FAutoMenu->Default_Ekstenzija(); }
    void setDefault_Ekstenzija(const QString& v) { FAutoMenu->SetDefault_Ekstenzija(v); }
    QString Filter() const { return FAutoMenu->Filter(); }
    void setFilter(const QString& v) { FAutoMenu->SetFilter(v); }
    TPrecica::TANP Ako_Nema_Precice() const { return FAutoMenu->Ako_Nema_Precice(); }
    // Changes the menu's stored choice only; the call does not itself hand the value to a
    // recent-files list that already exists.
    void setAko_Nema_Precice(TPrecica::TANP v) { FAutoMenu->SetAko_Nema_Precice(v); }
    bool Naziv_sa_ekstenzijom() const { return FAutoMenu->Naziv_sa_ekstenzijom(); }
    void setNaziv_sa_ekstenzijom(bool v) { FAutoMenu->SetNaziv_sa_ekstenzijom(v); }
    bool Auto_promena_fonta() const { return FAutoMenu->Auto_promena_fonta(); }
    void setAuto_promena_fonta(bool v) { FAutoMenu->SetAuto_promena_fonta(v); }
    int Max_velicina_fonta() const { return FAutoMenu->Max_velicina_fonta(); }
    // The component clamps the value, so a read can differ from the write: 300 reads back as 255
    // and -5 as 0, which means no upper size.
    void setMax_velicina_fonta(int v) { FAutoMenu->SetMax_velicina_fonta(v); }

    // the captions share the component's one setter, indexed by item number
    QString Naziv_Novi() const { return FAutoMenu->Naziv(1); }
    void setNaziv_Novi(const QString& v) { FAutoMenu->SetNaziv(1, v); }
    QString Naziv_Ucitaj() const { return FAutoMenu->Naziv(2); }
    void setNaziv_Ucitaj(const QString& v) { FAutoMenu->SetNaziv(2, v); }
    QString Naziv_Reopen() const { return FAutoMenu->Naziv(3); }
    // Item 3 carries the recent-files submenu, so this caption belongs to the entry that opens it,
    // not to the files listed inside.
    void setNaziv_Reopen(const QString& v) { FAutoMenu->SetNaziv(3, v); }
    QString Naziv_Snimi() const { return FAutoMenu->Naziv(4); }
    void setNaziv_Snimi(const QString& v) { FAutoMenu->SetNaziv(4, v); }
    QString Naziv_SnimiKao() const { return FAutoMenu->Naziv(5); }
    void setNaziv_SnimiKao(const QString& v) { FAutoMenu->SetNaziv(5, v); }
    QString Naziv_Font() const { return FAutoMenu->Naziv(7); }
    // The number jumps from 5 to 7 because item 6 has no caption to set; SetNaziv() takes 1 to 5
    // and 7 to 9. Keep these numbers in step with the component's item order.
    void setNaziv_Font(const QString& v) { FAutoMenu->SetNaziv(7, v); }
    QString Naziv_OProgramu() const { return FAutoMenu->Naziv(8); }
    void setNaziv_OProgramu(const QString& v) { FAutoMenu->SetNaziv(8, v); }
    QString Naziv_Kraj() const { return FAutoMenu->Naziv(9); }
    void setNaziv_Kraj(const QString& v) { FAutoMenu->SetNaziv(9, v); }
    QString Open_title() const { return FAutoMenu->Open_title(); }
    void setOpen_title(const QString& v) { FAutoMenu->SetOpen_title(v); }
    QString Save_title() const { return FAutoMenu->Save_title(); }
    void setSave_title(const QString& v) { FAutoMenu->SetSave_title(v); }

private:
    // Built with window() as owner, then reparented to this host, so it acts on the form's window
    // but is deleted with the host. The window is looked up once, in the constructor, so the
    // parent must already sit in its final window by then.
    TAutoMenu* FAutoMenu;
};

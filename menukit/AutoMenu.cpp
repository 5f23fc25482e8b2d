// AutoMenu: the file menu's items, commands, dialogs and the window's close request.
#include "AutoMenu.h"

#include "MenuKitDialogs.h"

#include <QAction>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <stdexcept>

namespace {

// Builds a nine-item file menu for a window and carries out its commands, leaving the actual
// loading and saving to the host's callbacks. A triggered item goes through RunGuarded to
// itemclick, which picks the command by the item's number. FModified and FCurrentName are shared
// by the commands: Proveri asks about unsaved changes before they are given up, and saving without
// a name turns into saving under a new one. The window's close request is caught by an event
// filter and takes the same path as the last item.
const QString UnsavedQuestion =
    QStringLiteral("Dosada{nji podaci su bili modifikovani! Da li zelite da ih snimite?");
const QString OverwriteQuestion =
    QStringLiteral("Vec postoji fajl pod tim imenom. Da li ste sigurni da zelite da ga prebrisete?");

// The position fixes the meaning: caption n - 1 belongs to item n, the number itemclick switches
// on. An "&" marks the letter used with Alt.
std::array<QString, TAutoMenu::ItemCount> Captions(TMenuFlavour flavour)
{
    if (flavour == TMenuFlavour::Package)
        return {"Novi", "Ucitaj", "Ponovo ucitaj ...", "Snimi", "Snimi pod drugim nazivom", "-", "Font",
                "O programu", "Kraj"};
    return {"Novi", "&Ucitaj", "Ponovo ucitaj ...", "&Snimi", "Snimi pod &drugim nazivom", "-", "Font",
            "O programu", "&Kraj"};
}

// Labels and patterns alternate between the bars, so the package flavour offers two choices and
// the other flavour one.
QString DefaultFilter(TMenuFlavour flavour)
{
    if (flavour == TMenuFlavour::Package)
        return QStringLiteral("Tekst fajlovi (*.TXT)|*.TXT|Izvorni fajlovi (*.PAS)|*.PAS");
    return QStringLiteral("GPSS models(*.gps)|*.GPS");
}

bool HasCaption(int n)
{
    return n >= 1 && n <= TAutoMenu::ItemCount && n != 6;
}

}  // namespace

// Cuts only the last extension, and only in the file name: "/m/red.gps" gives "/m/red", while
// "/m.old/red" stays whole because its dot lies before the last slash.
QString BezExt(const QString& s)
{
    const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < s.lastIndexOf(QLatin1Char('/')))
        return s;
    return s.left(dot);
}

// The start folder is taken once, here, so a later change of the current folder does not move a
// list file with a relative name.
TAutoMenu::TAutoMenu(QWidget* owner, TMenuFlavour flavour)
    : QObject(owner),
      FFlavour(flavour),
      FOwner(owner),
      FStartDir(QDir::currentPath()),
      FFilter(DefaultFilter(flavour)),
      FNazivi(Captions(flavour)),
      FOpen_title(QStringLiteral("Izaberite fajl koji zelite da ucitate")),
      FSave_title(QStringLiteral("Izaberite naziv pod kojim ce fajl biti snimljen")),
      FDialogs(&QtMenuKitDialogs())
{
    if (!owner || !owner->isWindow())
        throw std::invalid_argument("TAutoMenu: the owner must be a window");
    FFont = owner->font();
    for (int n = 1; n <= ItemCount; ++n) {
        QAction* item;
        if (n == 3) {
            FPonovo = new QMenu(FNazivi[2], owner);
            FPonovo->setObjectName(QStringLiteral("Auto_Stavka3"));
            // Item 3 is the submenu's own action, so adding it to the menu brings the submenu
            // along.
            item = FPonovo->menuAction();
        } else if (n == 6) {
            item = new QAction(this);  // the separator keeps its caption "-" but shows none
            item->setSeparator(true);
        } else {
            item = new QAction(FNazivi[static_cast<size_t>(n - 1)], this);
        }
        item->setObjectName(QStringLiteral("Auto_Stavka%1").arg(n));
        item->setData(n);  // the tag: the item's number
        // FDialogs is read when the item is triggered, not now, so dialogs set later are the ones
        // used.
        connect(item, &QAction::triggered, this, [this, item] { RunGuarded(*FDialogs, [&] { itemclick(item); }); });
        FStavke[static_cast<size_t>(n - 1)] = item;
    }
    owner->installEventFilter(this);
}

TAutoMenu::~TAutoMenu()
{
    // The submenu is a child of the window, not of this object, so it would otherwise stay behind
    // when this object goes first.
    delete FPonovo;
}

// Null brings back the Qt dialogs. The object is not owned here and must stay alive while it is
// set.
void TAutoMenu::SetDialogs(TMenuKitDialogs* dialogs)
{
    FDialogs = dialogs ? dialogs : &QtMenuKitDialogs();
    if (FPrecica)
        FPrecica->SetDialogs(FDialogs);
}

void TAutoMenu::SetDesignMode(bool on)
{
    FDesignMode = on;
    if (FPrecica)
        FPrecica->SetDesignMode(on);
}

QAction* TAutoMenu::Stavka(int n) const
{
    return n >= 1 && n <= ItemCount ? FStavke[static_cast<size_t>(n - 1)] : nullptr;
}

QString TAutoMenu::Naziv(int n) const
{
    return n >= 1 && n <= ItemCount ? FNazivi[static_cast<size_t>(n - 1)] : QString();
}

// An empty caption takes the item out of the menu. Changing "Font" to "" or back rebuilds an
// active menu; changing one text to another only renames the item.
void TAutoMenu::SetNaziv(int n, const QString& caption)
{
    if (!HasCaption(n) || caption == Naziv(n))
        return;
    const QString old = Naziv(n);
    // Stored before the rebuild, since Osvezi decides from FNazivi which items to add.
    FNazivi[static_cast<size_t>(n - 1)] = caption;
    // an item comes or goes: the menu is built again
    if (FAktiviran && (caption.isEmpty() || old.isEmpty())) {
        Ocisti();
        Osvezi();
    }
    if (n == 3)
        FPonovo->setTitle(caption);
    else
        Stavka(n)->setText(caption);
}

void TAutoMenu::Aktiviraj()
{
    if (FAktiviran)
        return;
    FAktiviran = true;
    Ocisti();
    Osvezi();
}

void TAutoMenu::SetMeni(QMenu* value)
{
    if (value == FMeni)
        return;
    // Before Aktiviraj the menu is only remembered and its contents stay untouched.
    if (!FAktiviran) {
        FMeni = value;
        return;
    }
    // Called for the old menu and again for the new one, so entries the new menu already had are
    // removed too.
    Ocisti();
    FMeni = value;
    Ocisti();
    Osvezi();
}

void TAutoMenu::SetPrecica(bool value)
{
    if (value == FUkljuci_precicu)
        return;
    FUkljuci_precicu = value;
    OSvezi_precicu();
    if (!value)
        EnableMenu(FPonovo, false);
}

void TAutoMenu::SetFajlPrecice(const QString& value)
{
    if (value == FFajlPrecice)
        return;
    FFajlPrecice = value;
    OSvezi_precicu();
}

void TAutoMenu::Ocisti()
{
    if (FPrecica)
        FPrecica->SetPrethodna(nullptr);
    // removeAction only takes an action out and does not delete it, so Osvezi can add the same
    // items again.
    if (FMeni)
        for (QAction* item : FMeni->actions())
            FMeni->removeAction(item);
}

void TAutoMenu::Osvezi()
{
    if (!FMeni)
        return;
    for (QAction* item : FMeni->actions())
        FMeni->removeAction(item);
    for (int n = 1; n <= 5; ++n)
        if (!Naziv(n).isEmpty())
            FMeni->addAction(Stavka(n));
    // The separator needs an item on both sides: at this point the menu holds only items 1 to 5,
    // so with those captions empty it is left out.
    const bool lowerPart = !Naziv(7).isEmpty() || !Naziv(8).isEmpty() || !Naziv(9).isEmpty();
    if (!FMeni->actions().isEmpty() && lowerPart)
        FMeni->addAction(Stavka(6));
    for (int n = 7; n <= 9; ++n)
        if (!Naziv(n).isEmpty())
            FMeni->addAction(Stavka(n));
    OSvezi_precicu();
    if (!FPrecica)
        EnableMenu(FPonovo, false);
}

void TAutoMenu::OSvezi_precicu()
{
    if (!FUkljuci_precicu) {
        // Turning the list off only detaches it from the submenu; the object stays and is used
        // again when the list is turned on.
        if (FPrecica)
            FPrecica->SetPrethodna(nullptr);
        return;
    }
    if (!FPrecica) {
        FPrecica = new TPrecica(this);
        FPrecica->SetDialogs(FDialogs);
        FPrecica->SetDesignMode(FDesignMode);
    }
    FPrecica->SetPrethodna(FPonovo);
    FPrecica->SetFANP(FAko_Nema_Precice);
    FPrecica->OnSelect = [this](QObject* sender, const QString& naziv) { Izabrana_precica(sender, naziv); };
    FPrecica->SetAuto_Ubaci(false);
    // an absolute name (an installed program's list in the user's folder) stands as it is
    QString dir = FStartDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // With start folder "/home/u", the name "a.ini" becomes "/home/u/a.ini".
    FPrecica->SetImeFajla(QDir::isAbsolutePath(FFajlPrecice) ? FFajlPrecice : dir + FFajlPrecice);
}

void TAutoMenu::itemclick(QAction* item)
{
    switch (item->data().toInt()) {
    case 1: IzabranNovi(); break;
    case 2:
        // IzabranUcitaj does not ask about unsaved changes itself, so the question comes here; the
        // commands for items 1 and 9 ask on their own.
        if (Proveri())
            IzabranUcitaj();
        break;
    case 4: IzabranSnimi(); break;
    case 5: IzabranSnimiKao(); break;
    case 7: IzabranFont(); break;
    case 8: IzabranOProg(); break;
    case 9: IzabranKraj(); break;
    default: break;  // item 3 only opens its submenu, item 6 is the separator
    }
}

QString TAutoMenu::HostName(const QString& path) const
{
    return FNaziv_sa_ekstenzijom ? path : BezExt(path);
}

void TAutoMenu::UbaciUPrecicu(const QString& naziv)
{
    if (FUkljuci_precicu && FPrecica)
        FPrecica->Ubaci(naziv);
}

// True means the caller may go on: nothing was modified, the changes were saved, or the user gave
// them up.
bool TAutoMenu::Proveri()
{
    if (!FModified)
        return true;
    switch (FDialogs->Ask(UnsavedQuestion, true)) {
    case TOdgovor::Yes:
        IzabranSnimi();
        return !FModified;  // still set: the user cancelled the save dialog
    case TOdgovor::No:
        return true;
    case TOdgovor::Cancel:
        break;
    }
    return false;
}

void TAutoMenu::IzabranNovi()
{
    if (!Proveri() || !OnNovi)
        return;
    // Cleared before the callback, so that OnNovi starts from an unnamed, unmodified state and
    // whatever it sets stays.
    FCurrentName.clear();
    FModified = false;
    OnNovi(this);
}

void TAutoMenu::IzabranUcitaj()
{
    const auto path = FDialogs->OpenFileName({FOpen_title, FDefault_Ekstenzija, FFilter});
    if (!path)
        return;
    FModified = false;
    FCurrentName = HostName(*path);
    UbaciUPrecicu(FCurrentName);
    if (OnUcitaj)
        OnUcitaj(FCurrentName);
}

void TAutoMenu::Izabrana_precica(QObject*, const QString& naziv)
{
    if (!Proveri() || !OnUcitaj)
        return;
    // the host loads first; the entry moves to the front even when the host could not load it
    OnUcitaj(naziv);
    UbaciUPrecicu(naziv);
    FCurrentName = HostName(naziv);
}

void TAutoMenu::IzabranSnimi()
{
    if (FCurrentName.isEmpty()) {
        IzabranSnimiKao();
        return;
    }
    if (OnSnimi)
        OnSnimi(FCurrentName);
    // Comes after the callback: if OnSnimi throws, the changes still count as unsaved.
    FModified = false;
}

void TAutoMenu::IzabranSnimiKao()
{
    // The package flavour asks about overwriting here, on the full path before its extension is
    // cut; any answer but Yes leaves name and flag as they were.
    const bool packageAsks = FFlavour == TMenuFlavour::Package;
    const auto path = FDialogs->SaveFileName({FSave_title, FDefault_Ekstenzija, FFilter}, !packageAsks);
    if (!path)
        return;
    if (packageAsks && QFileInfo::exists(*path) && FDialogs->Ask(OverwriteQuestion, false) != TOdgovor::Yes)
        return;
    const QString naziv = HostName(*path);
    if (OnSnimi)
        OnSnimi(naziv);
    // Set only once OnSnimi has returned, so a save that throws keeps the old name.
    FCurrentName = naziv;
    UbaciUPrecicu(naziv);
    FModified = false;
}

void TAutoMenu::IzabranFont()
{
    const auto chosen = FDialogs->ChooseFont();
    if (!chosen)
        return;
    // name, style and size are taken; colour and character set stay the window's
    QFont font = FOwner->font();
    font.setFamilies(chosen->families());
    // A style name would take precedence over the weight and italic set below when Qt matches the
    // font.
    font.setStyleName(QString());
    font.setWeight(chosen->weight());
    font.setItalic(chosen->italic());
    font.setUnderline(chosen->underline());
    font.setStrikeOut(chosen->strikeOut());
    const int max = FMax_velicina_fonta;
    // A font sized in pixels reports a point size of -1, hence the second branch. A limit of 0
    // means none; with a limit of 48, a chosen 72 becomes 48.
    if (chosen->pointSizeF() > 0)
        font.setPointSizeF(max > 0 ? std::min(chosen->pointSizeF(), qreal(max)) : chosen->pointSizeF());
    else if (chosen->pixelSize() > 0)
        font.setPixelSize(max > 0 ? std::min(chosen->pixelSize(), max) : chosen->pixelSize());
    FFont = font;
    if (FAuto_promena_fonta)
        FOwner->setFont(FFont);
    if (OnFontChange) {
        OnFontChange(FFont);
        // Set once more, so that FFont wins over whatever the callback did to the window's font.
        if (FAuto_promena_fonta)
            FOwner->setFont(FFont);
    }
}

void TAutoMenu::IzabranOProg()
{
    // The callback can suppress the standard message by setting this to false; without a program
    // name none is shown either.
    bool dozvoli = true;
    if (OnOProgramu)
        OnOProgramu(dozvoli);
    if (dozvoli && !FNaziv_programa.isEmpty())
        FDialogs->ShowMessage(FNaziv_programa + QLatin1Char('\r') + FAutor);
}

bool TAutoMenu::IzabranKraj()
{
    bool CanClose = true;
    if (OnKraj)
        OnKraj(this, CanClose);
    // The host's veto comes first, so the user is not asked about saving when the program stays
    // open anyway.
    if (CanClose && Proveri())
        FDialogs->Terminate();
    // False even after Terminate: the program ends through that call, not by accepting the
    // window's close event.
    return false;
}

bool TAutoMenu::Close()
{
    return IzabranKraj();
}

bool TAutoMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FOwner && event->type() == QEvent::Close && !FDesignMode) {
        // Stays false if the guarded call breaks off, so an error while closing leaves the window
        // open.
        bool closes = false;
        RunGuarded(*FDialogs, [&] { closes = Close(); });
        event->setAccepted(closes);
        // Stops the event here, so the window's own close handling does not run; in design mode
        // the event passes through untouched.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

#include "Main.h"

#include "MainInspection.h"
#include "uFile.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString Text(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }
std::string Bytes(const QString& text) { return text.toLatin1().toStdString(); }
// File names are the file system's bytes, not 8-bit text.
std::string NameBytes(const QString& name) { return QFile::encodeName(name).toStdString(); }
QString NameText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

QString Joined(const TLines& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << Text(line);
    return list.join('\n');
}

/// A font of a control's own: its style is set too, so that a bold or italic window font does not
/// reach it.
QFont PixelFont(const char* family, int pixels)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

/// The designed window font; "Ottawa YU" is not installed here and falls back to the sans-serif face.
QFont DesignedWindowFont() { return PixelFont("Ottawa YU", 14); }

/// Every paragraph of the report starts 30 points in.
void IndentFirstLines(QTextEdit* view)
{
    QTextCursor all(view->document());
    // One edit block: the view lays the report out once, not once for every paragraph.
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    QTextBlockFormat indent;
    indent.setTextIndent(30.0 * view->logicalDpiY() / 72.0);
    all.mergeBlockFormat(indent);
    all.endEditBlock();
}

bool Fits8Bit(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

/// The model editor. A model is 8-bit text: a character it cannot hold (a š typed on a Serbian keyboard)
/// is refused, as the diagram's text boxes refuse it, instead of being saved as "?".
class TModelEditor : public QPlainTextEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (Fits8Bit(event->text()))
            QPlainTextEdit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (Fits8Bit(event->commitString()))
            QPlainTextEdit::inputMethodEvent(event);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        QString text = source->text();
        text.removeIf([](QChar c) { return c.unicode() > 0xFF; });
        insertPlainText(text);
    }
};

}   // namespace

/// The hidden sheet the simulator lays its result tables out for: its parent's width is theirs.
class TAForm::THostSheet : public TSimulatorHost {
public:
    explicit THostSheet(TAForm& form) : form_(form) {}
    void ShowMessage(const std::string& text) override { form_.ShowMessage(text); }
    void Beep() override { QApplication::beep(); }
    int HostWidth() const override { return form_.pcSenka->width(); }

private:
    TAForm& form_;
};

TAForm::TAForm(TModelEngine& engine, const std::string& programDir)
    : TAForm(engine, TProgramPlaces{programDir, programDir, programDir, programDir, "", true})
{
}

TAForm::TAForm(TModelEngine& engine, const TProgramPlaces& places)
    : engine_(engine), host_(std::make_unique<THostSheet>(*this))
{
    setObjectName("AForm");
    setWindowTitle("Zorvik");
    setGeometry(52, 223, 812, 350);
    setFont(DesignedWindowFont());
    CreatePages();
    CreateMenus();
    CreateAM(places);
    ConnectEvents();
    inspection_ = new TInspection(*this, engine_, [this] { RunCommand([this] { workspace_->Simulate(); }); });
    inspection_->Attach(*menuBar()->findChild<QMenu*>("Simulacija1"), *PageControl, *kod, *Simuliraj1);
    workspace_ = std::make_unique<TModelWorkspace>(*this, *this, inspection_->Engine());
    FormCreate();
    workspace_->StartUp(places);
}

TAForm::~TAForm() = default;

void TAForm::CreatePages()
{
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);

    PageControl = new QTabWidget(client);
    PageControl->setObjectName("PageControl");
    // A click on a tab takes the focus, so a page without a text control leaves it on the tabs.
    PageControl->tabBar()->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(PageControl);

    auto textPage = [this](const char* pageName, const char* caption, auto* view, const char* viewName,
                           QFont font) {
        auto* page = new QWidget;
        page->setObjectName(pageName);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        view->setParent(page);
        view->setObjectName(viewName);
        view->setFont(font);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        pageLayout->addWidget(view);
        PageControl->addTab(page, caption);
    };

    kod = new TModelEditor;
    kod->setLineWrapMode(QPlainTextEdit::NoWrap);
    kod->setTabChangesFocus(false);
    textPage("TabKod", "Izvorni kod", kod, "kod", PixelFont("Courier New", 12));

    greske = new QPlainTextEdit;
    greske->setReadOnly(true);
    greske->setLineWrapMode(QPlainTextEdit::NoWrap);
    textPage("TabGreske", "Listing", greske, "greske", PixelFont("Courier New", 12));

    Rezultati = new QTextEdit;
    Rezultati->setReadOnly(true);
    Rezultati->setAcceptRichText(true);
    textPage("TabRezultati", "Rezultati", Rezultati, "Rezultati", PixelFont("Courier New", 13));

    QWidget* tables = CreateTablesPage();
    tables->setObjectName("TabGraph");
    PageControl->addTab(tables, "Tabele i grafikoni");

    Pomoc = new QPlainTextEdit;
    Pomoc->setReadOnly(true);
    Pomoc->setPlainText(HelpText());
    textPage("TabPomoc", "Uputstvo", Pomoc, "Pomoc", PixelFont("Arial", 15));

    // Never seen: it lies behind the pages and only lends its width to the result tables.
    pcSenka = new QTabWidget(client);
    pcSenka->setObjectName("pcSenka");
    TabSenka = new QWidget;
    TabSenka->setObjectName("TabSenka");
    pcSenka->addTab(TabSenka, "TabSenka");
    pcSenka->hide();
    pcSenka->lower();
    client->installEventFilter(this);
}

void TAForm::CreateMenus()
{
    menuBar()->setObjectName("MainMenu1");
    Program1 = menuBar()->addMenu("&Program");
    Program1->setObjectName("Program1");

    QMenu* diagram = menuBar()->addMenu("Blok dijagram");
    diagram->setObjectName("Graficki1");
    UnosGPSSprogramaprekografickogblokdijagrama1 =
        diagram->addAction("Unos GPSS programa preko grafickog blok dijagrama");
    UnosGPSSprogramaprekografickogblokdijagrama1->setObjectName("UnosGPSSprogramaprekografickogblokdijagrama1");

    QMenu* simulation = menuBar()->addMenu("&Simulacija");
    simulation->setObjectName("Simulacija1");
    Simuliraj1 = simulation->addAction("&Zapocni simulaciju");
    Simuliraj1->setObjectName("Simuliraj1");
    simulation->addSeparator()->setObjectName("N1");
    Stampajrezlutate1 = simulation->addAction("Stampaj rezultate");
    Stampajrezlutate1->setObjectName("Stampajrezlutate1");
    IskopirajrezultatenaClipboard1 = simulation->addAction("Kopiraj rezultate na \"clipboard\"");
    IskopirajrezultatenaClipboard1->setObjectName("IskopirajrezultatenaClipboard1");
}

void TAForm::ConnectEvents()
{
    connect(PageControl, &QTabWidget::currentChanged, this, &TAForm::PageControlChange);
    kod->installEventFilter(this);
    auto command = [this](QAction* item, void (TAForm::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] { RunCommand([&] { (this->*handler)(); }); });
    };
    command(UnosGPSSprogramaprekografickogblokdijagrama1, &TAForm::UnosGPSSprogramaprekografickogblokdijagrama1Click);
    command(Simuliraj1, &TAForm::Simuliraj1Click);
    command(Stampajrezlutate1, &TAForm::Stampajrezlutate1Click);
    command(IskopirajrezultatenaClipboard1, &TAForm::IskopirajrezultatenaClipboard1Click);
}

void TAForm::FormCreate()
{
    pcSenka->setGeometry(centralWidget()->rect());
    firstActivation_ = true;
    ShowPage(TWorkspacePage::IzvorniKod);
    AM->Aktiviraj();
    IndentFirstLines(Rezultati);
}

// The Program menu: the menu component builds it, asks its questions, keeps the recent models in
// "ZORVIK.ini" and takes over the window's close request; the window answers its events.
void TAForm::CreateAM(const TProgramPlaces& places)
{
    AM = new TAutoMenu(this);
    AM->setObjectName("AM");
    AM->SetPrecica(true);
    AM->SetMeni(Program1);
    // In a folder of its own the list lies in the start directory; otherwise in the user's folder.
    AM->SetFajlPrecice(places.OwnFolder ? QStringLiteral("ZORVIK.ini") : NameText(places.ConfigDir + "ZORVIK.ini"));
    AM->SetFilter("GPSS models(*.gps)|*.GPS");
    AM->SetNaziv_sa_ekstenzijom(false);
    AM->SetAuto_promena_fonta(true);
    AM->SetMax_velicina_fonta(25);
    AM->OnUcitaj = [this](const QString& naziv) { AMUcitaj(naziv); };
    AM->OnSnimi = [this](const QString& naziv) { AMSnimi(naziv); };
    AM->OnNovi = [this](QObject*) { AMNovi(); };
    AM->OnKraj = [this](QObject* sender, bool& CanClose) { AMKraj(sender, CanClose); };
    AM->OnOProgramu = [this](bool& dozvoli) { AMOProgramu(dozvoli); };
}

bool TAForm::Modified() const { return AM->Modified(); }
void TAForm::SetModified(bool modified) { AM->SetModified(modified); }
std::string TAForm::CurrentName() const { return NameBytes(AM->CurrentName()); }

// {====== Events of the window and the Program menu

void TAForm::AMNovi() { workspace_->NewModel(); }
void TAForm::AMUcitaj(const QString& naziv) { workspace_->LoadModel(NameBytes(naziv)); }
void TAForm::AMSnimi(const QString& naziv) { workspace_->SaveModel(NameBytes(naziv)); }
void TAForm::AMKraj(QObject*, bool&) { workspace_->SaveWindowFont(); }

void TAForm::AMOProgramu(bool& dozvoli)
{
    dozvoli = false;
    if (showAbout_)
        showAbout_();
}

void TAForm::ShowMaximized()
{
    showMaximized();
    activateWindow();
}

// Where no window manager maximized the window, it still has its designed size when it is first
// activated; it then takes the screen's working area itself.
void TAForm::FillWorkingArea()
{
    const QScreen* shown = screen();
    if (!isMaximized() || !shown)
        return;
    const QRect area = shown->availableGeometry();
    if (frameGeometry().width() < area.width() && frameGeometry().height() < area.height())
        setGeometry(area);
}

void TAForm::FormActivate()
{
    if (!firstActivation_)
        return;
    firstActivation_ = false;
    if (!showSplash_)
        return;
    QPoint at = pos();
    move(2000, 2000);
    showSplash_();
    move(at);
}

void TAForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (firstActivation_)
            FillWorkingArea();
        RunCommand([this] { FormActivate(); });
    }
    QMainWindow::changeEvent(event);
}

bool TAForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == kod && event->type() == QEvent::KeyRelease)
        RunCommand([this] { kodKeyUp(); });
    else if (watched == centralWidget() && event->type() == QEvent::Resize)
        pcSenka->setGeometry(centralWidget()->rect());
    return QMainWindow::eventFilter(watched, event);
}

void TAForm::kodKeyUp() { workspace_->NoteEdit(kod->document()->isModified()); }

void TAForm::PageControlChange(int index)
{
    if (pageChangeByProgram_)
        return;
    switch (index) {
    case 0: kod->setFocus(); break;
    case 1: greske->setFocus(); break;
    case 2: Rezultati->setFocus(); break;
    default: break;
    }
}

void TAForm::UnosGPSSprogramaprekografickogblokdijagrama1Click()
{
    if (showDiagram_)
        showDiagram_();
}

void TAForm::ReplaceSourceText(const QString& text) { workspace_->ReplaceSource(SplitLines(Bytes(text))); }

bool TAForm::MayReplaceSource()
{
    bool may = false;   // a save that fails keeps the text
    RunCommand([&] { may = AM->Proveri(); });
    return may;
}

void TAForm::OpenModel(const QString& path)
{
    AM->Izabrana_precica(this, BezExt(QFileInfo(path).absoluteFilePath()));
}

void TAForm::Simuliraj1Click() { workspace_->Simulate(); }
void TAForm::Stampajrezlutate1Click() { workspace_->PrintResults(); }
void TAForm::IskopirajrezultatenaClipboard1Click() { workspace_->CopyResults(); }

void TAForm::RunCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, "Zorvik", QString::fromLocal8Bit(e.what()));
    } catch (...) {
        QMessageBox::critical(this, "Zorvik", "Nepoznata greska!");
    }
}

// {====== What the workspace shows

void TAForm::ShowSource(const TLines& lines) { kod->setPlainText(Joined(lines)); }

// The raw text, not toPlainText(), which turns the byte 0xA0 (a no-break space) into a blank. The
// document ends its lines with paragraph separators, and Shift+Return puts in a line separator; no
// 8-bit character maps to either.
TLines TAForm::EditedSource() const
{
    QString text = kod->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
    return SplitLines(Bytes(text));
}

void TAForm::ShowListing(const TLines& lines) { greske->setPlainText(Joined(lines)); }

void TAForm::ShowReport(const TLines& lines)
{
    Rezultati->setPlainText(Joined(lines));
    IndentFirstLines(Rezultati);
}

void TAForm::ShowPage(TWorkspacePage page)
{
    pageChangeByProgram_ = true;
    PageControl->setCurrentIndex(static_cast<int>(page));
    pageChangeByProgram_ = false;
}

void TAForm::SetCaption(const std::string& caption) { setWindowTitle(NameText(caption)); }

void TAForm::ShowMessage(const std::string& text)
{
    QMessageBox::information(this, "Zorvik", Text(text));
}

TWindowFont TAForm::WindowFont() const
{
    return {Bytes(font().family()), font().bold(), font().italic()};
}

void TAForm::SetWindowFont(const TWindowFont& stored)
{
    QFont f = font();
    f.setFamily(Text(stored.Name));
    f.setBold(stored.Bold);
    f.setItalic(stored.Italic);
    setFont(f);
}

std::unique_ptr<QPrinter> TAForm::Printer()
{
    if (printerSource_)
        return printerSource_(this);
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty()) {
            ShowMessage("Nije instaliran nijedan stampac!");
            return nullptr;
        }
        info = all.first();
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void TAForm::PrintReport(const std::string& jobTitle)
{
    std::unique_ptr<QPrinter> printer = Printer();
    if (!printer)
        return;
    printer->setDocName(NameText(jobTitle));
    Rezultati->document()->print(printer.get());
}

void TAForm::CopyReport()
{
    Rezultati->selectAll();
    Rezultati->copy();
    QTextCursor cursor = Rezultati->textCursor();
    cursor.movePosition(QTextCursor::Start);
    Rezultati->setTextCursor(cursor);
}

TSimulatorHost& TAForm::ResultHost() { return *host_; }

bool TZorvikApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        QMessageBox::critical(activeWindow(), "Zorvik", QString::fromLocal8Bit(e.what()));
    } catch (...) {
        QMessageBox::critical(activeWindow(), "Zorvik", "Nepoznata greska!");
    }
    return false;
}

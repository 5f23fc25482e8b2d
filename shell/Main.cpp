// Main: the main window's pages, menus, result tables and charts, and its part of the workspace.
#include "Main.h"
#include "MainModelGraph.h"

#include "MainEditor.h"
#include "MainProbe.h"
#include "MenuKitDialogs.h"
#include "uFile.h"
#include "uFileWrite.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <thread>

namespace {

QString Text(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }
std::string Bytes(const QString& text) { return text.toLatin1().toStdString(); }

const char* CodecName(TTextEncoding encoding) { return encoding == TTextEncoding::Utf8 ? "UTF-8" : "windows-1250"; }

/// Model text through the model's encoding; the initial byte-order mark is kept as a character.
QString Decoded(const std::string& bytes, TTextEncoding encoding)
{
    QStringDecoder decoder(CodecName(encoding), QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
/// Characters back to the model's bytes; false when one of them has no place in the encoding.
bool Encoded(const QString& text, TTextEncoding encoding, std::string& bytes)
{
    QStringEncoder encoder(CodecName(encoding), QStringConverter::Flag::ConvertInitialBom);
    const QByteArray out = encoder.encode(text);
    bytes.assign(out.constData(), static_cast<size_t>(out.size()));
    return !encoder.hasError();
}
// File names are the file system's bytes, not 8-bit text.
std::string NameBytes(const QString& name) { return QFile::encodeName(name).toStdString(); }
QString NameText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

std::string JoinedBytes(const TLines& lines)
{
    std::string text;
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 1;
    text.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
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
    // This cursor is separate from the view's own, so the user's selection and scroll position are
    // not touched.
    QTextCursor all(view->document());
    // One edit block: the view lays the report out once, not once for every paragraph.
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    QTextBlockFormat indent;
    // Points are turned into pixels at the view's resolution: at 96 dpi, 30 * 96 / 72 = 40 pixels.
    // Merging changes the first-line indent alone and keeps the rest of each paragraph's format.
    indent.setTextIndent(30.0 * view->logicalDpiY() / 72.0);
    all.mergeBlockFormat(indent);
    all.endEditBlock();
}

}   // namespace

/// The hidden sheet the simulator lays its result tables out for: its parent's width is theirs. A run
/// on the worker thread shows its messages on the window's thread and waits until each is closed, and
/// takes the width the sheet had when it began.
class TAForm::THostSheet : public TSimulatorHost {
public:
    explicit THostSheet(TAForm& form) : form_(form) {}
    void ShowMessage(const std::string& text) override
    {
        // the status line shows where the run stands when it stops to show a message
        OnWindowThread([&] {
            form_.ShowProgress();
            form_.ShowMessage(text);
        });
    }
    void Beep() override
    {
        OnWindowThread([] { QApplication::beep(); });
    }
    int HostWidth() const override { return OffWindowThread() ? width_ : form_.pcSenka->width(); }
    void BeginRun() { width_ = form_.pcSenka->width(); }

private:
    bool OffWindowThread() const { return QThread::currentThread() != form_.thread(); }
    void OnWindowThread(const std::function<void()>& show)
    {
        if (OffWindowThread())
            QMetaObject::invokeMethod(&form_, show, Qt::BlockingQueuedConnection);
        else
            show();
    }

    TAForm& form_;
    int width_ = 0;
};

TAForm::TAForm(TModelEngine& engine, const std::string& programDir)
    : TAForm(engine, TProgramPlaces{programDir, programDir, programDir, programDir, "", true})
{
}

TAForm::TAForm(TModelEngine& engine, const TProgramPlaces& places)
    : engine_(engine), host_(std::make_unique<THostSheet>(*this)), dataDir_(places.DataDir)
{
    setObjectName("AForm");
    setWindowTitle("Zorvik");
    setGeometry(52, 223, 812, 350);
    setFont(DesignedWindowFont());
    CreatePages();
    CreateMenus();
    CreateModelGraph();
    CreateAM(places);
    ConnectEvents();
    inspection_ = new TInspection(*this, engine_, [this] { RunCommand([this] { workspace_->Simulate(); }); });
    inspection_->Attach(*menuBar()->findChild<QMenu*>("Simulacija1"), *PageControl, *kod, *Simuliraj1);
    workspace_ = std::make_unique<TModelWorkspace>(*this, *this, inspection_->Engine());
    FormCreate();
    workspace_->StartUp(places);
}

TAForm::~TAForm() = default;

// The model's diagram and theory, in their own window, and the warnings below the listing.
void TAForm::CreateModelGraph()
{
    auto* listingPage = qobject_cast<QVBoxLayout*>(greske->parentWidget()->layout());
    modelGraph_ = new TModelGraphPages(this, menuBar()->findChild<QMenu*>("Graficki1"), listingPage, [this](int line) {
        ShowPage(TWorkspacePage::IzvorniKod);
        kod->GoTo(line, 0);
        raise();
        activateWindow();
    });
}

// {====== A run on the worker thread

void TAForm::RunLive(const std::function<void()>& run, TRunWatch& watch)
{
    host_->BeginRun();
    watch_ = &watch;
    SetRunning(true);
    QEventLoop loop;
    std::exception_ptr failure;
    // The window's thread stays in this loop while the run goes: it paints, shows the progress,
    // takes the stop, and shows the run's messages as the run asks for them.
    std::thread worker([&] {
        try {
            run();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer progress;
    connect(&progress, &QTimer::timeout, this, &TAForm::ShowProgress);
    progress.start(200);
    ShowProgress();
    loop.exec();
    worker.join();
    progress.stop();
    watch_ = nullptr;
    SetRunning(false);
    if (failure)
        std::rethrow_exception(failure);
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TAForm::ShowProgress()
{
    if (!watch_)
        return;
    const TRunProgress progress = watch_->Progress();
    status_->setText(Text(ProgressText(progress)));
    const std::optional<int> percent = ProgressPercent(progress);
    progressBar_->setVisible(percent.has_value());
    if (percent)
        progressBar_->setValue(*percent);
}

void TAForm::SetRunning(bool running)
{
    // What would change the model, its files or its result tables waits for the run to end.
    for (int n : {1, 2, 4, 5})
        if (QAction* item = AM->Stavka(n))
            item->setEnabled(!running);
    if (QMenu* recent = AM->PonovoMeni()) {
        // the recent-models list keeps its own state: it comes back as it was
        if (running)
            recentEnabled_ = recent->isEnabled();
        recent->setEnabled(!running && recentEnabled_);
    }
    for (QAction* item : {Simuliraj1, UnosGPSSprogramaprekografickogblokdijagrama1, IdiNaGresku1, Eksperiment1, Zameni1})
        item->setEnabled(!running);
    if (running)
        finder_->hide();   // its replacing would go past the editor's read-only state
    Prekini1->setEnabled(running);
    kod->setReadOnly(running);
    for (QWidget* control : {static_cast<QWidget*>(TabelaCB), static_cast<QWidget*>(VrstaCB)})
        control->setEnabled(!running);
    progressBar_->setVisible(false);
    if (!running)
        kod->setFocus();
}

void TAForm::Prekini1Click()
{
    if (watch_)
        watch_->RequestStop();
}

// A close request while a run goes: the run is stopped first, then the window closes as ever.
bool TAForm::MayCloseWhileRunning()
{
    if (!watch_)
        return true;
    if (AskYesNo("Simulacija je u toku. Da li zelite da je prekinete i zatvorite program?")) {
        watch_->RequestStop();
        closeAfterRun_ = true;
    }
    return false;
}

void TAForm::ShowStatus(const std::string& text) { status_->setText(Text(text)); }

void TAForm::IdiNaGresku1Click()
{
    const std::optional<TSourcePlace> place = workspace_->ErrorPlace();
    if (!place) {
        ShowStatus("Nema greske na koju bi se moglo preci");
        return;
    }
    ShowPage(TWorkspacePage::IzvorniKod);
    kod->GoTo(place->Line, place->Column);
}

// }======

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
    kod->setObjectName("kod");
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
    SacuvajRezultatePDF1 = simulation->addAction("Sacuvaj rezultate kao PDF...");
    SacuvajRezultatePDF1->setObjectName("SacuvajRezultatePDF1");
    simulation->addSeparator();
    Prekini1 = simulation->addAction("Prekini simulaciju");
    Prekini1->setObjectName("Prekini1");
    Prekini1->setShortcut(Qt::Key_Escape);
    Prekini1->setEnabled(false);
    IdiNaGresku1 = simulation->addAction("Idi na gresku");
    IdiNaGresku1->setObjectName("IdiNaGresku1");
    IdiNaGresku1->setShortcut(Qt::Key_F8);
    CreateExperimentMenu(simulation);
    Simuliraj1->setShortcut(Qt::Key_F9);

    QMenu* edit = menuBar()->addMenu("&Uredi");
    edit->setObjectName("Uredi1");
    Trazi1 = edit->addAction("Trazi...");
    Trazi1->setObjectName("Trazi1");
    Trazi1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Zameni1 = edit->addAction("Trazi i zameni...");
    Zameni1->setObjectName("Zameni1");
    Zameni1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    // the status line: what the last command came to, and the progress of a run
    status_ = new QLabel(this);
    status_->setObjectName("StatusLinija");
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("NapredakSimulacije");
    progressBar_->setRange(0, 100);
    progressBar_->setMaximumWidth(240);
    progressBar_->hide();
    statusBar()->setObjectName("StatusBar");
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(progressBar_);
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
    command(SacuvajRezultatePDF1, &TAForm::SacuvajRezultatePDF1Click);
    command(Prekini1, &TAForm::Prekini1Click);
    command(IdiNaGresku1, &TAForm::IdiNaGresku1Click);
    finder_ = new TFindDialog(kod, this);
    connect(Trazi1, &QAction::triggered, this, [this] { finder_->Open(false); });
    connect(Zameni1, &QAction::triggered, this, [this] { finder_->Open(true); });
    connect(finder_, &TFindDialog::Edited, this, [this] { RunCommand([this] { kodKeyUp(); }); });
    greske->viewport()->installEventFilter(this);
    greske->installEventFilter(this);
    // the caption's mark of unsaved work follows the Program menu's commands
    for (int n = 1; n <= TAutoMenu::ItemCount; ++n)
        if (QAction* item = AM->Stavka(n))
            connect(item, &QAction::triggered, this, &TAForm::UpdateCaption);
    if (AM->PonovoMeni())
        connect(AM->PonovoMeni(), &QMenu::triggered, this, &TAForm::UpdateCaption);
}

void TAForm::FormCreate()
{
    // The event filter follows later resizes only, so the first size is set by hand; the result
    // tables need a width even before the window is resized.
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
    AM->Stavka(1)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    AM->Stavka(2)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AM->Stavka(4)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
}

bool TAForm::Modified() const { return AM->Modified(); }
void TAForm::SetModified(bool modified)
{
    AM->SetModified(modified);
    UpdateCaption();
}
std::string TAForm::CurrentName() const { return NameBytes(AM->CurrentName()); }

// {====== Events of the window and the Program menu

void TAForm::AMNovi()
{
    workspace_->NewModel();
    setWindowTitle(caption_);   // a new model has nothing unsaved
}
void TAForm::AMUcitaj(const QString& naziv) { workspace_->LoadModel(NameBytes(naziv)); }
void TAForm::AMSnimi(const QString& naziv)
{
    workspace_->SaveModel(NameBytes(naziv));
    setWindowTitle(caption_);   // saved: the menu component clears its flag once this returns
}
void TAForm::AMKraj(QObject*, bool& CanClose)
{
    workspace_->SaveWindowFont();
    if (workspace_->Running())
        CanClose = MayCloseWhileRunning();
}

void TAForm::AMOProgramu(bool& dozvoli)
{
    // Cleared before the test, so the component gets the same answer whether or not an about box
    // has been supplied.
    dozvoli = false;
    if (showAbout_)
        showAbout_();
}

// Activating the window leads to changeEvent(), where the first activation shows the splash.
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
    // Acts only when the window is smaller in both directions: 812 x 350 on a 1920 x 1040 area is
    // enlarged, while one already as wide as the area is left alone.
    if (frameGeometry().width() < area.width() && frameGeometry().height() < area.height())
        setGeometry(area);
}

void TAForm::FormActivate()
{
    if (!firstActivation_)
        return;
    // Cleared before the splash is shown, because the splash can take the activation and give it
    // back, which would bring control here again.
    firstActivation_ = false;
    if (!showSplash_)
        return;
    QPoint at = pos();
    // Keeps the window out of sight while the splash runs; it returns to its old place as soon as
    // showSplash_() comes back.
    move(2000, 2000);
    showSplash_();
    move(at);
}

void TAForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The flag has to be read before FormActivate(), which clears it, so the window takes its
        // size before the splash appears.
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
    else if ((watched == greske->viewport() && event->type() == QEvent::MouseButtonDblClick) ||
             (watched == greske && event->type() == QEvent::KeyPress &&
              (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)))
        RunCommand([this] { greskeLineChosen(); });
    else if (watched == centralWidget() && event->type() == QEvent::Resize)
        pcSenka->setGeometry(centralWidget()->rect());
    return QMainWindow::eventFilter(watched, event);
}

void TAForm::kodKeyUp()
{
    workspace_->NoteEdit(kod->document()->isModified());
    UpdateCaption();
}

// A double click or Enter on the listing's error report goes to the error in the source.
void TAForm::greskeLineChosen()
{
    const std::optional<int> errorLine = ListingErrorLine(workspace_->ListingText());
    const int line = greske->textCursor().blockNumber();
    if (errorLine && (line == *errorLine || line == *errorLine + 1))
        IdiNaGresku1Click();
}

// Moves the focus into the text of a page the user picked. The last two pages have no case, so
// there the focus stays on the tabs. Changes made by ShowPage() are skipped and leave the focus
// alone.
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

void TAForm::ReplaceSourceText(const QString& text)
{
    std::string bytes;
    Encoded(text, encoding_, bytes);   // the translation is plain ASCII
    workspace_->ReplaceSource(SplitLines(bytes));
}

bool TAForm::MayReplaceSource()
{
    bool may = false;   // a save that fails keeps the text
    RunCommand([&] { may = AM->Proveri(); });
    return may;
}

void TAForm::OpenModel(const QString& path)
{
    const QString naziv = BezExt(QFileInfo(path).absoluteFilePath());
    // A name that is not there is said so and changes nothing: neither the current name nor the list.
    if (!QFileInfo::exists(naziv + ".gps"))
        RunCommand([&] { workspace_->LoadModel(NameBytes(naziv)); });
    else
        AM->Izabrana_precica(this, naziv);
}

void TAForm::Simuliraj1Click()
{
    workspace_->Simulate();
    modelGraph_->SimulateDone(workspace_->ListingText());
}
void TAForm::Stampajrezlutate1Click() { workspace_->PrintResults(); }
void TAForm::IskopirajrezultatenaClipboard1Click() { workspace_->CopyResults(); }

// An exception must not travel through Qt's event loop, so it ends here in a message box and the
// window carries on. Steps the command had already taken are not undone.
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

void TAForm::ShowSource(const TLines& lines)
{
    kod->setPlainText(Decoded(JoinedBytes(lines), encoding_));
    modelGraph_->Clear("Dijagram i teorija se prikazuju posle simulacije modela.");
}

// The raw text, not toPlainText(), which turns the byte 0xA0 (a no-break space) into a blank. The
// document ends its lines with paragraph separators, and Shift+Return puts in a line separator; no
// 8-bit character maps to either.
TLines TAForm::EditedSource() const
{
    std::string bytes;
    Encoded(RawSource(), encoding_, bytes);
    return SplitLines(bytes);
}

QString TAForm::RawSource() const
{
    QString text = kod->document()->toRawText();
    return text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
}

void TAForm::SetTextEncoding(TTextEncoding encoding) { encoding_ = encoding; }

bool TAForm::SourceFits(TTextEncoding encoding) const
{
    std::string bytes;
    return Encoded(RawSource(), encoding, bytes);
}

bool TAForm::AskYesNo(const std::string& question)
{
    return QtMenuKitDialogs().Ask(Text(question), false) == TOdgovor::Yes;
}

void TAForm::ShowListing(const TLines& lines) { greske->setPlainText(Decoded(JoinedBytes(lines), encoding_)); }

void TAForm::ShowReport(const TLines& lines)
{
    Rezultati->setPlainText(Decoded(JoinedBytes(lines), encoding_));
    IndentFirstLines(Rezultati);
}

// The signal is sent from within setCurrentIndex(), so the flag needs to be up just for that call
// to mark the change as the program's.
void TAForm::ShowPage(TWorkspacePage page)
{
    pageChangeByProgram_ = true;
    PageControl->setCurrentIndex(static_cast<int>(page));
    pageChangeByProgram_ = false;
}

void TAForm::SetCaption(const std::string& caption)
{
    caption_ = NameText(caption);
    UpdateCaption();
}

// A "*" after the caption while the model has unsaved changes.
void TAForm::UpdateCaption() { setWindowTitle(AM && AM->Modified() ? caption_ + " *" : caption_); }

void TAForm::ShowMessage(const std::string& text)
{
    QMessageBox::information(this, "Zorvik", Text(text));
}

TWindowFont TAForm::WindowFont() const
{
    return {Bytes(font().family()), font().bold(), font().italic()};
}

// Starts from the present font, so the pixel size and everything else outside the three stored
// values stay as they are.
void TAForm::SetWindowFont(const TWindowFont& stored)
{
    QFont f = font();
    f.setFamily(Text(stored.Name));
    f.setBold(stored.Bold);
    f.setItalic(stored.Italic);
    setFont(f);
}

// A supplied printer source comes first, then the system's default printer, then the first one
// available. With none at all the user is told and null is returned, so a caller has to check the
// result.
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

QString TAForm::SaveName(const QString& title, const QString& filter)
{
    const std::optional<QString> name = QtMenuKitDialogs().SaveFileName({title, QString(), filter}, true);
    return name ? *name : QString();
}

void WriteThroughTemporary(const QString& target, const std::function<void(const QString& path)>& write)
{
    // Qt writes the PDF itself; it is then put in place by the one writer, so that a failed write
    // leaves an old file whole.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw EInOutError("Ne moze da se napravi privremeni direktorijum");
    const QString path = scratch.filePath("out");
    write(path);
    if (!QFile::exists(path))
        throw EInOutError("Fajl \"" + target.toStdString() + "\" nije napisan");
    WriteFileReplacing(NameBytes(target), ReadWholeFile(NameBytes(path)));
}

std::unique_ptr<QPrinter> PdfPrinter(const QString& path, const QString& title)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setDocName(title);
    return printer;
}

void TAForm::SacuvajRezultatePDF1Click()
{
    if (workspace_->ReportText().size() <= 1) {
        ShowMessage("Nema rezultata koji bi mogli da se sacuvaju!");
        return;
    }
    const QString name = SaveName("Sacuvaj rezultate kao PDF", "PDF dokumenti (*.pdf)|*.pdf");
    if (name.isEmpty())
        return;
    const QString title = NameText("Rezultati simulacije : (" + CurrentName() + ")");
    WriteThroughTemporary(name, [&](const QString& path) { Rezultati->document()->print(PdfPrinter(path, title).get()); });
}

// The copy goes through the view's selection, so the user's own selection is lost. Moving the
// cursor to the start drops the selection again, and it takes effect only through setTextCursor(),
// because textCursor() returns a copy.
void TAForm::CopyReport()
{
    Rezultati->selectAll();
    Rezultati->copy();
    QTextCursor cursor = Rezultati->textCursor();
    cursor.movePosition(QTextCursor::Start);
    Rezultati->setTextCursor(cursor);
}

TSimulatorHost& TAForm::ResultHost() { return *host_; }

// The outer net for exceptions that did not pass through RunCommand(), such as those from the
// workspace calls in the Program menu's events if they get this far. The event is then reported as
// not handled. With no active window the box simply has no parent.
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

// UFormDijagram: the diagram window's toolbar, drawing area, file dialogs and buttons.
#include "UFormDijagram.h"

#include "MenuKitFileDialog.h"
#include "MenuKitDialogs.h"
#include "UFormDijagramModel.h"
#include "uFile.h"
#include "uFileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Builds the diagram window and turns its button clicks into changes to FSymbols, the ordered list
// that is the diagram. Placement, translation and file text come from window-free functions that
// work on records copied out of the symbols, so each operation starts by collecting those records.
// Every rearrangement throws the drawing area away and builds a new one, while the symbols survive
// under the hidden ParkingControl. Loaded or added symbols stay hidden until ArrangeSymbols places
// them. The toolbar, the dialogs and the first drawing area are built in that order by the
// constructor.
std::string FilePath(const QString& name) { return QFile::encodeName(name).toStdString(); }

// A function-local static is made on first use, so SetFolderBase can store a folder before a
// window exists. The returned reference lets it assign straight into the setting, which all
// windows share.
QString& FolderBaseSetting()
{
    static QString folder;
    return folder;
}

QString ProgramFolder(const char* name)
{
    // An empty setting means the program directory. It is looked up on each call, not cached.
    const QString base = FolderBaseSetting().isEmpty() ? QCoreApplication::applicationDirPath() : FolderBaseSetting();
    return QDir(base).filePath(QString::fromLatin1(name));
}

}  // namespace

TFormDijagram::TFormDijagram(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDijagram"));
    setWindowTitle(QStringLiteral("Blok dijagram"));
    resize(767, 567);
    // The window is resized first because its own centre is subtracted: on a 1920 x 1080 area the
    // centres are (959, 539) and (383, 283), which puts the corner at (576, 256). With no screen
    // the pointer is null and the position is left alone.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    // Needs FLayout, and must come before FormCreate: the layout stacks widgets in the order they
    // are added, so the toolbar ends up above the drawing area.
    CreateToolbar();
    CreateDialogs();
    FormCreate();
}

void TFormDijagram::FormCreate()
{
    // Must exist before the first ResetCanvas, since a symbol given a null parent would become a
    // window of its own.
    ParkingControl = new QWidget(this);
    ParkingControl->setObjectName(QStringLiteral("ParkingControl"));
    ParkingControl->hide();
    ResetCanvas();
}

void TFormDijagram::CreateToolbar()
{
    panVrh = new QFrame(this);
    panVrh->setObjectName(QStringLiteral("panVrh"));
    panVrh->setFixedHeight(57);
    panVrh->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panVrh);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    FLayout->addWidget(panVrh);

    // The order of these calls is the order of the buttons from left to right. Each helper returns
    // its button so that it can be connected on the spot.
    connect(AddSpeedButton("SpeedButton3", QStyle::SP_DialogOpenButton,
                           QStringLiteral("Otvori postojeci blok dijagram")),
            &QToolButton::clicked, this, &TFormDijagram::SpeedButton3Click);
    connect(AddSpeedButton("SpeedButton4", QStyle::SP_DialogSaveButton,
                           QStringLiteral("Snimi blok dijagram")),
            &QToolButton::clicked, this, &TFormDijagram::SpeedButton4Click);
    connect(AddSpeedButton("SpeedButton1", QStyle::SP_ArrowForward,
                           QStringLiteral("Prevedi blok dijagram u  GPSS/DRALO program")),
            &QToolButton::clicked, this, &TFormDijagram::SpeedButton1Click);
    connect(AddSpeedButton("SpeedButton2", QStyle::SP_TrashIcon, QStringLiteral("Obrisi blok dijagram")),
            &QToolButton::clicked, this, &TFormDijagram::SpeedButton2Click);
    row->addSpacing(12);
    connect(AddBlockButton("BitBtn1", TSimbolKind::Generate, "Generate.bmp"), &QPushButton::clicked, this,
            &TFormDijagram::BitBtn1Click);
    connect(AddBlockButton("BitBtn2", TSimbolKind::Advance, "Advance.bmp"), &QPushButton::clicked, this,
            &TFormDijagram::BitBtn2Click);
    connect(AddBlockButton("BitBtn3", TSimbolKind::Transfer, "Transfer.bmp"), &QPushButton::clicked, this,
            &TFormDijagram::BitBtn3Click);
    connect(AddBlockButton("BitBtn4", TSimbolKind::Terminate, "Terminate.bmp"), &QPushButton::clicked,
            this, &TFormDijagram::BitBtn4Click);
    connect(AddBlockButton("BitBtn5", TSimbolKind::Start, "Start.bmp"), &QPushButton::clicked, this,
            &TFormDijagram::BitBtn5Click);
    // Takes up the spare width, which keeps the buttons together at the left.
    row->addStretch();
}

QToolButton* TFormDijagram::AddSpeedButton(const char* name, QStyle::StandardPixmap icon,
                                           const QString& hint)
{
    auto* button = new QToolButton(panVrh);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(41, 41);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    panVrh->layout()->addWidget(button);
    return button;
}

// A missing picture is handled here because the exception would otherwise leave through the
// constructor and no window would open at all.
QPushButton* TFormDijagram::AddBlockButton(const char* name, TSimbolKind kind, const char* picture)
{
    auto* button = new QPushButton(panVrh);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(103, 43);
    try {
        button->setIcon(TSimbol::LoadPicture(picture));
        button->setIconSize(QSize(58, 37));
    } catch (const EInOutError&) {
        // Without its picture the button still says what it adds; pressing it reports the missing file.
        button->setText(QString::fromLatin1(KindName(kind)).toUpper());
    }
    panVrh->layout()->addWidget(button);
    return button;
}

// Both dialogs are made once and run again on later clicks, which is why they remember the folder
// they were left in.
void TFormDijagram::CreateDialogs()
{
    const QString filter = QStringLiteral("Blok dijagram (*.bd)");
    odOtvori = new QFileDialog(this, QString(), ProgramFolder("BlokDijagram"), filter);
    odOtvori->setObjectName(QStringLiteral("odOtvori"));
    // The side bar filled at the end of this method belongs to Qt's own dialog, not to a
    // platform's native one.
    odOtvori->setOption(QFileDialog::DontUseNativeDialog, true);
    odOtvori->setAcceptMode(QFileDialog::AcceptOpen);
    odOtvori->setFileMode(QFileDialog::ExistingFile);
    odOtvori->setDefaultSuffix(QStringLiteral("bd"));
    UseQuietIcons(*odOtvori);
    SerbianLabels(*odOtvori);

    QDir().mkpath(ProgramFolder("BlokDijagrami"));   // best effort: without it the dialog starts elsewhere
    // A second folder, with a final "i" in its name: opening starts in BlokDijagram, saving in
    // BlokDijagrami.
    sdSnimi = new QFileDialog(this, QString(), ProgramFolder("BlokDijagrami"), filter);
    sdSnimi->setObjectName(QStringLiteral("sdSnimi"));
    sdSnimi->setOption(QFileDialog::DontUseNativeDialog, true);
    sdSnimi->setAcceptMode(QFileDialog::AcceptSave);
    sdSnimi->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "primer" becomes "primer.bd".
    sdSnimi->setDefaultSuffix(QStringLiteral("bd"));
    UseQuietIcons(*sdSnimi);
    SerbianLabels(*sdSnimi);
    // a saved diagram is found again from the open dialog's side bar, beside the two start folders
    odOtvori->setSidebarUrls(odOtvori->sidebarUrls() << QUrl::fromLocalFile(ProgramFolder("BlokDijagram"))
                                                     << QUrl::fromLocalFile(ProgramFolder("BlokDijagrami")));
}

// --- drawing area ----------------------------------------------------------------------------

void TFormDijagram::ResetCanvas()
{
    // Deleting the scroll area also deletes its canvas and all the canvas's children, so the
    // symbols have to be moved out first or FSymbols would hold dangling pointers.
    for (TSimbol* symbol : FSymbols)
        symbol->setParent(ParkingControl);
    // Null on the first call, where delete does nothing. Later calls end the life of any pointer
    // obtained earlier from sbDijagram().
    delete FsbDijagram;
    FsbDijagram = new QScrollArea(this);
    FsbDijagram->setObjectName(QStringLiteral("sbDijagram"));
    // The canvas keeps the size that ArrangeSymbols gives it, and scroll bars appear once it is
    // larger than the view.
    FsbDijagram->setWidgetResizable(false);
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("canvas"));
    QPalette white = canvas->palette();
    white.setColor(QPalette::Window, Qt::white);
    canvas->setPalette(white);
    // A child widget does not paint its palette background by itself; without this the white set
    // above would not show.
    canvas->setAutoFillBackground(true);
    FsbDijagram->setPalette(white);
    FsbDijagram->viewport()->setPalette(white);
    FsbDijagram->viewport()->setAutoFillBackground(true);
    canvas->resize(0, 0);
    // The scroll area takes ownership of the canvas, which was created without a parent.
    FsbDijagram->setWidget(canvas);
    FLayout->addWidget(FsbDijagram, 1);
}

void TFormDijagram::ArrangeSymbols()
{
    ResetCanvas();
    std::vector<TSimbolRecord> records;
    records.reserve(static_cast<size_t>(FSymbols.size()));
    for (const TSimbol* symbol : FSymbols)
        records.push_back(symbol->Record());
    // The leading :: is needed because the member of the same name hides the free function. The
    // call also writes branch labels into records. Columns follow the window's width at this
    // moment, 313 and 453 for a width of 767, so resizing alone moves nothing.
    const std::vector<TPlacement> placements = ::ArrangeSymbols(records, frameGeometry().width());

    QWidget* canvas = FsbDijagram->widget();
    QSize extent(0, 0);
    for (qsizetype i = 0; i < FSymbols.size(); ++i) {
        TSimbol* symbol = FSymbols[i];
        // There is one placement per record, in list order, so the same index fits the symbol, its
        // record and its place.
        const TPlacement& place = placements[static_cast<size_t>(i)];
        symbol->setParent(canvas);
        if (place.Branch) {
            symbol->ShowBranchPicture();
            // So far the label has changed only in the copied record; this carries it back to the
            // symbol.
            symbol->SetLabelText(records[static_cast<size_t>(i)].Label);
        } else {
            symbol->ShowMainPicture();
        }
        symbol->move(place.Left, place.Top);
        // Changing a widget's parent hides it, so each symbol must be shown again.
        symbol->show();
        // Grows to the furthest right and bottom edges: symbols at (313, 0) and (453, 90) give a
        // width of 453 + kWidth and a height of 90 + kHeight.
        extent = extent.expandedTo(QSize(place.Left + TSimbol::kWidth, place.Top + TSimbol::kHeight));
    }
    canvas->resize(extent);
}

void TFormDijagram::SetFolderBase(const QString& folder) { FolderBaseSetting() = folder; }

// --- diagram ---------------------------------------------------------------------------------

void TFormDijagram::TranslateToGpss()
{
    // Uses the labels as they stand. SpeedButton1Click therefore arranges first, so that targets
    // typed since the last arrangement reach the branch symbols.
    std::vector<TSimbolRecord> records;
    for (const TSimbol* symbol : FSymbols)
        records.push_back(symbol->Record());
    QStringList lines;
    for (const std::string& line : ::TranslateToGpss(records))
        lines << QString::fromLatin1(line);
    emit TranslatedToGpss(lines);
}

void TFormDijagram::SaveDiagram(const QString& fileName)
{
    std::vector<TSimbolRecord> records;
    for (const TSimbol* symbol : FSymbols)
        records.push_back(symbol->Record());
    // The whole text is built in memory before the write begins.
    WriteFileReplacing(FilePath(fileName), DiagramText(records), TLinkRule::Chosen);
}

int TFormDijagram::LoadDiagram(const QString& fileName)
{
    // The file is read completely before a symbol is made, so a failed read leaves the diagram
    // unchanged.
    const std::vector<std::string> lines = SplitLines(ReadWholeFile(FilePath(fileName)));
    // A first pass only counts, so the limit is checked before anything is appended. Lines that
    // describe no block do not count towards it.
    const auto described = std::count_if(lines.begin(), lines.end(),
                                         [](const std::string& line) { return RecordFromLine(line).has_value(); });
    // Exactly kMaxSymbols is still accepted: 4990 symbols plus 10 described lines pass, plus 11
    // are refused.
    if (FSymbols.size() + described > kMaxSymbols)
        throw std::length_error("Blok dijagram bi imao vise od " + std::to_string(kMaxSymbols) +
                                " simbola; fajl \"" + FilePath(fileName) + "\" nije ucitan.");
    int skipped = 0;
    for (const std::string& line : lines) {
        if (TSimbol* symbol = TSimbol::CreateFromLine(line, this)) {
            // The new symbol is a direct child of the window for now; hiding it keeps it from
            // appearing there before it has a place.
            symbol->hide();
            FSymbols.append(symbol);
        } else {
            ++skipped;
        }
    }
    return skipped;
}

void TFormDijagram::AddSymbol(TSimbolKind kind)
{
    try {
        // Comes first so that a failure here leaves the list and the drawing area as they were.
        TSimbol* symbol = TSimbol::Create(kind, this);
        symbol->hide();
        FSymbols.append(symbol);
        ArrangeSymbols();
    } catch (const EInOutError& error) {
        ShowError(error);
    }
}

void TFormDijagram::ShowError(const std::exception& error)
{
    // The text can contain a file name in the system's 8-bit encoding, as LoadDiagram's limit
    // message does, so it is decoded the same way.
    QMessageBox::critical(this, QStringLiteral("Zorvik"), QString::fromLocal8Bit(error.what()));
}

void TFormDijagram::ShowMessage(const QString& text)
{
    QMessageBox::information(this, QStringLiteral("Zorvik"), text);
}

// --- buttons ---------------------------------------------------------------------------------

void TFormDijagram::BitBtn1Click() { AddSymbol(TSimbolKind::Generate); }
void TFormDijagram::BitBtn2Click() { AddSymbol(TSimbolKind::Advance); }
void TFormDijagram::BitBtn3Click() { AddSymbol(TSimbolKind::Transfer); }
void TFormDijagram::BitBtn4Click() { AddSymbol(TSimbolKind::Terminate); }
void TFormDijagram::BitBtn5Click() { AddSymbol(TSimbolKind::Start); }

void TFormDijagram::SpeedButton1Click()
{
    // Asked before anything changes. The first test matters because calling an empty std::function
    // throws; with no check set, the translation goes ahead.
    if (FMayReplace && !FMayReplace())
        return;
    ArrangeSymbols();
    TranslateToGpss();
    // Closes the window only; FSymbols stays, so the diagram is there when the window is opened
    // again.
    accept();
}

void TFormDijagram::SpeedButton2Click()
{
    ResetCanvas();
    qDeleteAll(FSymbols);
    // qDeleteAll frees the symbols but leaves their pointers in the list, and the next ResetCanvas
    // would use them.
    FSymbols.clear();
}

void TFormDijagram::SpeedButton3Click()
{
    // the dialog keeps the folder it was left in, but for one of /proc or the like
    LeavePseudoFolder(*odOtvori, {ProgramFolder("BlokDijagram")});
    if (odOtvori->exec() != QDialog::Accepted || odOtvori->selectedFiles().isEmpty())
        return;
    const QString fileName = odOtvori->selectedFiles().constFirst();
    int skipped = 0;
    // The catch takes std::exception since the size limit arrives as std::length_error. In that
    // case nothing was appended and the same diagram is drawn again.
    try {
        skipped = LoadDiagram(fileName);
    } catch (const std::exception& error) {
        ArrangeSymbols();   // show what was read before the failure
        ShowError(error);
        return;
    }
    ArrangeSymbols();
    QString message = QStringLiteral("Blok dijagram ucitan!");
    if (skipped > 0)
        message += QStringLiteral("\nPreskoceno redova koji ne opisuju blok: %1").arg(skipped);
    ShowMessage(message);
}

void TFormDijagram::SpeedButton4Click()
{
    LeavePseudoFolder(*sdSnimi, {ProgramFolder("BlokDijagrami")});
    if (sdSnimi->exec() != QDialog::Accepted || sdSnimi->selectedFiles().isEmpty())
        return;
    try {
        SaveDiagram(sdSnimi->selectedFiles().constFirst());
    } catch (const EInOutError& error) {
        ShowError(error);
        return;
    }
    ShowMessage(QStringLiteral("Blok dijagram snimljen!"));
}

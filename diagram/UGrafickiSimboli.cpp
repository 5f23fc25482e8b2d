// UGrafickiSimboli: the symbol widgets with their pictures and text boxes.
#include "UGrafickiSimboli.h"

#include "uFileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace {

// The code builds the widgets that stand for the diagram's blocks, fills them from diagram-file
// lines and reads them back as records. A subclass constructor loads its pictures first, passes
// them to the TSimbol constructor, and then adds its text boxes, so OperandEdit is null until the
// subclass body has run. The operand and target live in the text boxes themselves and are read
// when a record is asked for, while the label is a plain string with no box. The picture folder is
// shared by the whole program through one static string.
QString& PictureFolderSetting()
{
    // Built at the first call, so it can be used whatever the order of static initialisation.
    // Empty means no folder was set.
    static QString folder;
    return folder;
}

// The diagram file separates its fields with "~", ends lines with CR or LF and holds 8-bit text:
// a text box takes nothing else.
class TFieldValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // A QChar is one UTF-16 unit: U+00E9 (233) passes, U+010D (269) is refused, and a
        // character beyond 16 bits is refused as its surrogates exceed 0xFF. Empty text is
        // acceptable, so a box may be left blank.
        for (QChar c : input)
            if (c == u'~' || c.unicode() < 0x20 || c.unicode() > 0xFF)
                return Invalid;
        return Acceptable;
    }
};

// The validator holds typed text to 0xFF, so each character becomes one byte and none is replaced.
// It mirrors the fromLatin1 calls in CreateFromLine.
std::string Latin1(const QLineEdit* edit) { return edit->text().toLatin1().toStdString(); }

}  // namespace

// --- TSimbol ---------------------------------------------------------------------------------

QString TSimbol::PictureFolder()
{
    // Looked up at each call, so setting an empty folder brings the default back.
    if (PictureFolderSetting().isEmpty())
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Slicice"));
    return PictureFolderSetting();
}

// Affects symbols made from now on; existing ones keep the pixmaps they were built with.
void TSimbol::SetPictureFolder(const QString& folder) { PictureFolderSetting() = folder; }

QPixmap TSimbol::LoadPicture(const char* fileName)
{
    const QString path = QDir(PictureFolder()).filePath(QString::fromLatin1(fileName));
    QPixmap picture;
    // The format is fixed, so a file in another format fails just as a missing one does.
    if (!picture.load(path, "BMP"))
        throw EInOutError("Datoteka ne moze da se otvori kao slika: \"" + QFile::encodeName(path).toStdString() +
                          "\"");
    return picture;
}

TSimbol* TSimbol::Create(TSimbolKind kind, QWidget* owner)
{
    // The pictures load while the base constructor's arguments are evaluated, before the QFrame
    // exists. A throw from there leaves nothing attached to owner.
    switch (kind) {
    case TSimbolKind::Generate: return new TSimbolGenerate(owner);
    case TSimbolKind::Advance: return new TSimbolAdvance(owner);
    case TSimbolKind::Transfer: return new TSimbolTransfer(owner);
    case TSimbolKind::Terminate: return new TSimbolTerminate(owner);
    case TSimbolKind::Start: return new TSimbolStart(owner);
    }
    return nullptr;
}

TSimbol* TSimbol::CreateFromLine(const std::string& line, QWidget* owner)
{
    // Parsed before a widget is made, so a line without a known kind costs nothing.
    std::optional<TSimbolRecord> record = RecordFromLine(line);
    if (!record)
        return nullptr;
    TSimbol* symbol = Create(record->Kind, owner);
    symbol->SetLabelText(record->Label);
    symbol->OperandEdit->setText(QString::fromLatin1(record->Operand));
    // Null for the other kinds, whose record has no target to set.
    if (auto* transfer = qobject_cast<TSimbolTransfer*>(symbol))
        transfer->TargetEdit->setText(QString::fromLatin1(record->Target));
    return symbol;
}

TSimbol::TSimbol(QWidget* owner, TSimbolKind kind, QPixmap mainPicture, QPixmap branchPicture)
    : QFrame(owner), FKind(kind), SymbolImage(new QLabel(this)), MainPicture(std::move(mainPicture)),
      BranchPicture(std::move(branchPicture))
{
    // The qualified name picks the free function; symbols of one kind share an object name.
    setObjectName(QString::fromLatin1(::KindName(kind)));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFixedSize(kWidth, kHeight);
    SymbolImage->setObjectName(QStringLiteral("SymbolImage"));
    SymbolImage->setGeometry(0, 0, kWidth, kHeight);
    SymbolImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // In a constructor the call resolves to TSimbol's own version. TSimbolTerminate's override,
    // which moves the still null OperandEdit, does not run here.
    ShowMainPicture();
}

// Takes top before left, while setGeometry wants left first. The box belongs to the symbol and the
// validator to the box; being created after SymbolImage, the box lies above the picture.
QLineEdit* TSimbol::AddEdit(const char* name, int top, int left, int width)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new TFieldValidator(edit));
    edit->setGeometry(left, top, width, 21);
    return edit;
}

TSimbolRecord TSimbol::Record() const
{
    // The target stays empty here; TSimbolTransfer::Record fills it in.
    return {FKind, LabelText, Latin1(OperandEdit), {}};
}

// Sets picture and flag together, so ShowsBranchPicture agrees with what is on screen.
void TSimbol::Show(const QPixmap& picture, bool branch)
{
    SymbolImage->setPixmap(picture);
    FBranch = branch;
}

void TSimbol::ShowBranchPicture() { Show(BranchPicture, true); }
void TSimbol::ShowMainPicture() { Show(MainPicture, false); }

// --- the five kinds ----------------------------------------------------------------------------

TSimbolGenerate::TSimbolGenerate(QWidget* owner)
    : TSimbol(owner, TSimbolKind::Generate, LoadPicture("Generate.bmp"), LoadPicture("Generate.bmp"))
{
    OperandEdit = AddEdit("OperandEdit", 35, 27, 111);
}

TSimbolAdvance::TSimbolAdvance(QWidget* owner)
    : TSimbol(owner, TSimbolKind::Advance, LoadPicture("Advance.bmp"), LoadPicture("Advance.bmp"))
{
    OperandEdit = AddEdit("OperandEdit", 30, 27, 90);
}

TSimbolTransfer::TSimbolTransfer(QWidget* owner)
    : TSimbol(owner, TSimbolKind::Transfer, LoadPicture("Transfer.bmp"), LoadPicture("Transfer.bmp"))
{
    OperandEdit = AddEdit("OperandEdit", 35, 55, 35);
    TargetEdit = AddEdit("TargetEdit", 8, 118, 17);
}

TSimbolRecord TSimbolTransfer::Record() const
{
    // GpssLine and SaveLine call the virtual Record, so the target added here reaches both texts.
    TSimbolRecord record = TSimbol::Record();
    record.Target = GetTransferTarget();
    return record;
}

std::string TSimbolTransfer::GetTransferTarget() const { return Latin1(TargetEdit); }

TSimbolTerminate::TSimbolTerminate(QWidget* owner)
    : TSimbol(owner, TSimbolKind::Terminate, LoadPicture("Terminate.bmp"),
              LoadPicture("TerminateLeft.bmp"))
{
    // Same place as in ShowMainPicture, which the base constructor could not apply; change both
    // together.
    OperandEdit = AddEdit("OperandEdit", 35, 107, 30);
}

void TSimbolTerminate::ShowBranchPicture()
{
    TSimbol::ShowBranchPicture();
    // The branch picture needs the box 35 pixels further left (107 to 72). Here x comes first,
    // unlike in AddEdit.
    OperandEdit->move(72, 35);
}

void TSimbolTerminate::ShowMainPicture()
{
    TSimbol::ShowMainPicture();
    OperandEdit->move(107, 35);
}

TSimbolStart::TSimbolStart(QWidget* owner)
    : TSimbol(owner, TSimbolKind::Start, LoadPicture("Start.bmp"), LoadPicture("Start.bmp"))
{
    OperandEdit = AddEdit("OperandEdit", 55, 30, 80);
}

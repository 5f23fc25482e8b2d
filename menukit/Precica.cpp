// Precica: the recent-files list, its menu items and its block in the list file.
#include "Precica.h"

#include "MenuKitDialogs.h"
#include "uFileWrite.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const QString TempName = QStringLiteral("prectemp.tmp");

// The list file is 8-bit text in the system's code page; its entries are file names.
QByteArray ToFileText(const QString& text)
{
    return text.toLocal8Bit();
}

QString FromFileText(const QByteArray& line)
{
    return QString::fromLocal8Bit(line);
}

// One line without its end; CR LF and LF both end a line.
QByteArray ReadLine(QFile& file)
{
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool WriteLine(QIODevice& file, const QByteArray& line)
{
    return file.write(line + "\r\n") == line.size() + 2;
}

std::string PathBytes(const QString& name) { return QFile::encodeName(name).toStdString(); }

/// Opens the list file for reading as a plain file within the reader's bound, never waiting on a pipe;
/// otherwise the reason, as the window shows it.
QString OpenListFile(QFile& file, const std::string& path)
{
    const TReadableFile opened = OpenReadableFile(path);
    if (opened.Fd < 0)
        return QString::fromLocal8Bit(RefusalText(opened));
    if (!file.open(opened.Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.Fd);
        return file.errorString();
    }
    return {};
}

}  // namespace

QString FileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void EnableMenu(QMenu* menu, bool enabled)
{
    menu->setEnabled(enabled);
    menu->menuAction()->setEnabled(enabled);
}

TPrecica::TPrecica(QObject* owner)
    : QObject(owner),
      FPocetak_Opisa(QStringLiteral("[Spisak precica]")),
      FKraj_Opisa(QStringLiteral("[Kraj spiska precica]")),
      FDialogs(&QtMenuKitDialogs())
{
}

TPrecica::~TPrecica()
{
    if (!FNaziv_Fajla.isEmpty())
        Snimi();
}

void TPrecica::SetDialogs(TMenuKitDialogs* dialogs)
{
    FDialogs = dialogs ? dialogs : &QtMenuKitDialogs();
}

void TPrecica::SetMax_Broj_stavki(int value)
{
    if (value < 0 || value > MaxEntries)
        return;
    FMax_Broj_Stavki = value;
    Ocisti();
    Osvezi();
}

void TPrecica::SetPrethodna(QMenu* value)
{
    if (value == FNadredjena_stavka)
        return;
    Ocisti();
    FNadredjena_stavka = value;
    Ocisti();
    Osvezi();
}

void TPrecica::SetImeFajla(const QString& value)
{
    if (value == FNaziv_Fajla)
        return;
    if (!FileNamePart(FNaziv_Fajla).isEmpty())
        Snimi();
    if (value.isEmpty())
        FNaziv_Fajla.clear();  // Ucitaj keeps the old name for an empty one; the property must still clear
    else
        Ucitaj(value);
}

void TPrecica::SetFANP(TANP value)
{
    if (value == FAko_nema_precice)
        return;
    Snimi();
    FAko_nema_precice = value;
    Ucitaj(FNaziv_Fajla);
}

QStringList TPrecica::Precice() const
{
    return QStringList(FStavke.begin(), FStavke.begin() + FBroj);
}

void TPrecica::Ubaci(const QString& naziv)
{
    const bool listed = Precice().contains(naziv);
    // carry the name down slot by slot until it meets its old place or fills the slot after the last entry
    QString carried = naziv;
    for (int i = 0; i <= FBroj && i <= MaxEntries; ++i) {
        std::swap(carried, FStavke[static_cast<size_t>(i)]);
        if (listed && carried == naziv)
            break;
    }
    if (!listed && FBroj < MaxEntries)
        ++FBroj;
    Ocisti();
    Osvezi();
}

void TPrecica::Ocisti()
{
    QMenu* menu = FNadredjena_stavka;
    if (!menu)
        return;
    for (QAction* item : menu->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (item == menu->menuAction())
            continue;
        menu->removeAction(item);
        item->deleteLater();  // the item may be the one whose click is being handled
    }
    for (QAction* item : menu->actions())
        menu->removeAction(item);
}

void TPrecica::Osvezi()
{
    QMenu* menu = FNadredjena_stavka;
    if (!menu)
        return;
    const int shown = std::min(FBroj, FMax_Broj_Stavki);
    for (int n = 1; n <= shown; ++n) {
        auto* item = new QAction(QStringLiteral("%1: %2").arg(n).arg(FStavke[static_cast<size_t>(n - 1)]), menu);
        item->setObjectName(QStringLiteral("Stavka_Precice%1").arg(n));
        item->setData(n);  // the tag: the entry's number
        connect(item, &QAction::triggered, this, [this, item] { RunGuarded(*FDialogs, [&] { click(item); }); });
        menu->addAction(item);
    }
    EnableMenu(menu, FBroj > 0);
}

void TPrecica::click(QAction* item)
{
    const int n = item->data().toInt();
    if (n < 1 || n > FBroj)
        return;
    const QString naziv = FStavke[static_cast<size_t>(n - 1)];
    if (FAuto_Ubaci)
        Ubaci(naziv);
    if (OnSelect)
        OnSelect(this, naziv);
}

bool TPrecica::SveOk(const QString& naziv)
{
    if (naziv.isEmpty())
        return false;
    if (FAko_nema_precice == TANP_Ignorisi)
        return true;
    // a file of that name, with any extension or none, in the current directory
    const QString name = FileNamePart(naziv);
    const QFileInfoList files = QDir::current().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files)
        if (!name.isEmpty() && (file.fileName() == name || file.fileName().startsWith(name + QLatin1Char('.'))))
            return true;
    if (FAko_nema_precice == TANP_AutomatskiIzbaci)
        return false;
    const QString question = QStringLiteral("Precica : \"") + naziv +
                             QStringLiteral("\" ne postoji. Da li zelite da ignorisem ovu precicu?");
    return FDialogs->Ask(question, false) != TOdgovor::Yes;
}

bool TPrecica::Ucitaj(const QString& naziv)
{
    if (!naziv.isEmpty())
        FNaziv_Fajla = naziv;
    if (FDesignMode || FileNamePart(FNaziv_Fajla).isEmpty())
        return true;
    // a link that the list file may not be written through is not this program's list either
    const QString target = ListFileTarget();
    if (QFileInfo(target).isSymLink() || !QFileInfo(target).isFile())
        return true;
    QFile file;
    if (const QString why = OpenListFile(file, PathBytes(target)); !why.isEmpty()) {
        ReportFileError(FNaziv_Fajla, why);
        return false;
    }
    const QByteArray start = ToFileText(FPocetak_Opisa);
    const QByteArray end = ToFileText(FKraj_Opisa);
    // the new list is built aside, so a failed read leaves the old one in place
    std::array<QString, MaxEntries + 1> stavke;
    int broj = 0;
    bool started = false;
    while (!started && !file.atEnd())
        started = ReadLine(file) == start;
    while (started && broj < MaxEntries && !file.atEnd()) {
        const QByteArray line = ReadLine(file);
        if (line == end)
            break;
        const QString entry = FromFileText(line);
        if (SveOk(entry))
            stavke[static_cast<size_t>(broj++)] = entry;
    }
    if (file.error() != QFileDevice::NoError) {
        ReportFileError(FNaziv_Fajla, file.errorString());
        return false;
    }
    FStavke = stavke;
    FBroj = broj;
    Ocisti();
    Osvezi();
    return true;
}

bool TPrecica::Ubaci_sekciju(QIODevice& file) const
{
    bool ok = WriteLine(file, ToFileText(FPocetak_Opisa));
    for (int i = 0; ok && i < FBroj; ++i)
        ok = WriteLine(file, ToFileText(FStavke[static_cast<size_t>(i)]));
    return ok && WriteLine(file, ToFileText(FKraj_Opisa));
}

bool TPrecica::Snimi()
{
    if (FDesignMode || FileNamePart(FNaziv_Fajla).isEmpty())
        return false;
    // The list file is derived from the program's name: a link that another user planted, or one that
    // leads nowhere, is replaced by a new file and never read or written through.
    const QString target = ListFileTarget();
    const QFileInfo file(target);
    if (file.isSymLink() || !file.exists())
        return WriteNewFile();
    if (!file.isFile()) {
        // a folder, a pipe or a device: reading it for the other lines could block or never end
        ReportFileError(FNaziv_Fajla, QStringLiteral("nije obican fajl"));
        return false;
    }
    if (QFileInfo::exists(TempName)) {
        FDialogs->ShowMessage(QStringLiteral("Prectemp.tmp exists. Please remove if not needed!"));
        return false;
    }
    return RewriteThroughTemp(target);
}

bool TPrecica::WriteNewFile() const
{
    QBuffer block;
    block.open(QIODevice::WriteOnly);
    Ubaci_sekciju(block);
    const std::string why = TryWriteFileReplacing(PathBytes(FNaziv_Fajla), block.data().toStdString());
    if (!why.empty()) {
        ReportFileError(FNaziv_Fajla, QString::fromLocal8Bit(why));
        return false;
    }
    return true;
}

// The old file's lines around the block go into prectemp.tmp, which then takes the old file's name by a
// rename that replaces it in one step: at no moment is the list file missing, and a failure leaves it whole.
bool TPrecica::RewriteThroughTemp(const QString& target)
{
    QFile old;
    if (const QString why = OpenListFile(old, PathBytes(target)); !why.isEmpty()) {
        ReportFileError(FNaziv_Fajla, why);
        return false;
    }
    const QString tempPath = QDir::current().absoluteFilePath(TempName);
    QFile temp(tempPath);
    if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        ReportFileError(tempPath, temp.errorString());
        return false;
    }
    const QByteArray start = ToFileText(FPocetak_Opisa);
    const QByteArray end = ToFileText(FKraj_Opisa);
    bool ok = true;
    bool written = false;
    bool skipping = false;
    while (ok && !old.atEnd()) {
        const QByteArray line = ReadLine(old);
        if (skipping) {
            skipping = line != end;
        } else if (!written && line == start) {
            ok = Ubaci_sekciju(temp);
            written = skipping = true;
        } else {
            ok = WriteLine(temp, line);
        }
    }
    if (ok && !written)
        ok = Ubaci_sekciju(temp);
    QString reason;
    if (old.error() != QFileDevice::NoError)
        reason = old.errorString();
    else if (!ok || !temp.flush() || ::fsync(temp.handle()) != 0)
        reason = temp.errorString();
    temp.setPermissions(QFileInfo(target).permissions());
    old.close();
    temp.close();

    if (reason.isEmpty()) {
        if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(target).constData()) == 0) {
            SyncFolderOf(PathBytes(target));
            return true;
        }
        if (errno == EXDEV) {
            // prectemp.tmp lies on another file system: its text is written beside the list file instead
            std::string why = "?";
            if (temp.open(QIODevice::ReadOnly)) {
                const QByteArray text = temp.readAll();
                why = temp.error() != QFileDevice::NoError ? temp.errorString().toStdString()
                                                           : TryWriteFileReplacing(PathBytes(target), text.toStdString());
            }
            if (why.empty()) {
                temp.remove();
                return true;
            }
            reason = QString::fromLocal8Bit(why);
        } else {
            reason = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    temp.remove();
    ReportFileError(FNaziv_Fajla, reason);
    return false;
}

QString TPrecica::ListFileTarget() const
{
    return QFile::decodeName(QByteArray::fromStdString(DerivedWriteTarget(PathBytes(FNaziv_Fajla))));
}

void TPrecica::ReportFileError(const QString& fileName, const QString& reason) const
{
    FDialogs->ShowError(QStringLiteral("Greska pri radu sa fajlom %1: %2").arg(fileName, reason));
}

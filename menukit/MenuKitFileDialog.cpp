// MenuKitFileDialog: file dialogs that never read a file to show it nor start in a pseudo folder.
#include "MenuKitFileDialog.h"

#include "uFolders.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStyle>

namespace {

// Gives Qt file dialogs generic icons and start folders that pass the pseudo-folder check. Folder
// names pass through NameBytes as encoded bytes to the std::string functions of uFolders.h, and
// the folder picked there is decoded back to a QString. The icon provider takes its pictures from
// the application style and its type names from the suffix, so neither needs a file's content.
std::string NameBytes(const QString& name) { return QFile::encodeName(name).toStdString(); }

class TQuietIconProvider final : public QAbstractFileIconProvider {
public:
    TQuietIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(IconType type) const override
    {
        QStyle* style = QApplication::style();
        switch (type) {
        case Computer: return style->standardIcon(QStyle::SP_ComputerIcon);
        case Desktop: return style->standardIcon(QStyle::SP_DesktopIcon);
        case Trashcan: return style->standardIcon(QStyle::SP_TrashIcon);
        case Network: return style->standardIcon(QStyle::SP_DriveNetIcon);
        case Drive: return style->standardIcon(QStyle::SP_DriveHDIcon);
        case Folder: return style->standardIcon(QStyle::SP_DirIcon);
        case File: break;
        }
        return style->standardIcon(QStyle::SP_FileIcon);
    }

    // isDir() follows symbolic links, so a link to a directory gets the folder icon.
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }

    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Direktorijum");
        // suffix() is the text after the last dot: "a.tar.gz" shows as "GZ fajl", a name without a
        // dot as "Fajl".
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Fajl") : suffix.toUpper() + QStringLiteral(" fajl");
    }
};

}   // namespace

QAbstractFileIconProvider& QuietIconProvider()
{
    // Dialogs and their models keep a bare pointer and do not own the provider, so it must outlive
    // them.
    static TQuietIconProvider provider;
    return provider;
}

bool IsPseudoDialogFolder(const QString& folder) { return IsPseudoFolder(NameBytes(folder)); }

QString SafeDialogFolder(const QStringList& folders)
{
    std::vector<std::string> candidates;
    // The caller's order is kept in the candidates.
    for (const QString& folder : folders)
        candidates.push_back(NameBytes(folder));
    return QFile::decodeName(QByteArray::fromStdString(SafeStartFolder(candidates)));
}

void UseQuietIcons(QFileDialog& dialog)
{
    // on the dialog's own model: QFileDialog::setIconProvider also refills the side bar, whose
    // selection then names the folder on the accept button in place of the dialog's own label
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        model->setIconProvider(&QuietIconProvider());
    else
        dialog.setIconProvider(&QuietIconProvider());
}

// A shown folder that no longer exists is replaced too; otherwise the dialog stays where it is.
void LeavePseudoFolder(QFileDialog& dialog, const QStringList& folders)
{
    const QString shown = dialog.directory().absolutePath();
    if (!QFileInfo(shown).isDir() || IsPseudoDialogFolder(shown))
        dialog.setDirectory(SafeDialogFolder(folders));
}

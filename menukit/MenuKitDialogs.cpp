// MenuKitDialogs: the Qt dialogs behind the menu kit's seam.
#include "MenuKitDialogs.h"

#include "MenuKitFileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>

namespace {

QString BoxTitle()
{
    return QGuiApplication::applicationDisplayName();
}

class TQtMenuKitDialogs final : public TMenuKitDialogs {
public:
    void ShowMessage(const QString& text) override
    {
        // a single carriage return is the original's line break
        QString shown = ShownText(text);
        shown.replace(QRegularExpression(QStringLiteral("\r\n?")), QStringLiteral("\n"));
        QMessageBox::information(QApplication::activeWindow(), BoxTitle(), shown);
    }

    void ShowError(const QString& text) override
    {
        QMessageBox::critical(QApplication::activeWindow(), BoxTitle(), text);
    }

    TOdgovor Ask(const QString& text, bool withCancel) override
    {
        QMessageBox box(QMessageBox::Question, BoxTitle(), ShownText(text),
                        withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                   : QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
        SerbianButtons(box);
        switch (box.exec()) {
        case QMessageBox::Yes: return TOdgovor::Yes;
        case QMessageBox::No: return TOdgovor::No;
        default: return withCancel ? TOdgovor::Cancel : TOdgovor::No;
        }
    }

    std::optional<QString> OpenFileName(const TFileDialogSettings& settings) override
    {
        QFileDialog dlg(QApplication::activeWindow(), QString(), StartFolder());
        Prepare(dlg, settings);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        return Run(dlg);
    }

    std::optional<QString> SaveFileName(const TFileDialogSettings& settings, bool askOverwrite) override
    {
        QFileDialog dlg(QApplication::activeWindow(), QString(), StartFolder());
        Prepare(dlg, settings);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !askOverwrite);
        return Run(dlg);
    }

    std::optional<QFont> ChooseFont() override
    {
        if (!FontDialog) {
            FontDialog = new QFontDialog;
            FontDialog->setOption(QFontDialog::DontUseNativeDialog, true);
            // The general font's family is often an alias that the list does not hold, and the dialog
            // would then offer its first family at its smallest size: start it on the face the alias names,
            // with that face's own name for its upright style ("Book", "Regular").
            QFont initial = QApplication::font();
            const QFontInfo face(initial);
            initial.setFamily(face.family());
            initial.setStyleName(face.styleName());
            FontDialog->setCurrentFont(initial);
        }
        if (FontDialog->exec() != QDialog::Accepted)
            return std::nullopt;
        return FontDialog->selectedFont();
    }

    void Terminate() override
    {
        // exit, not quit: in Qt 6 quit() asks every window to close, and the menu refuses that request
        QCoreApplication::exit(0);
    }

private:
    void Prepare(QFileDialog& dlg, const TFileDialogSettings& settings)
    {
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        // Qt's dialogs share one last folder, and other windows' dialogs move it (the diagram window's to
        // its diagram folders); models are looked for where the last model was, at first in the current
        // directory.
        UseQuietIcons(dlg);   // made in StartFolder(), never in a folder of /proc or the like
        dlg.setWindowTitle(settings.Title);
        dlg.resize(dlg.sizeHint().expandedTo(QSize(760, 460)));   // room for the size and date columns
        QString ext = settings.DefaultExt;
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        // A bare name is saved with the filter's extension (banka as banka.gps): the dialog completes it so,
        // and so asks before that file is overwritten and finds it when opening.
        if (ext.isEmpty())
            ext = FilterExtension(settings.Filter);
        dlg.setDefaultSuffix(ext);
        const QStringList filters = QtNameFilters(settings.Filter);
        if (!filters.isEmpty())
            dlg.setNameFilters(filters);
    }

    std::optional<QString> Run(QFileDialog& dlg)
    {
        SerbianLabels(dlg);   // once its mode is set, which names the accept button
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = dlg.selectedFiles().constFirst();
        // a model is never kept in /proc or the like: the next dialog starts where the last model was
        if (const QString folder = QFileInfo(chosen).absolutePath(); !IsPseudoDialogFolder(folder))
            Folder = folder;
        return chosen;
    }

    /// Where a dialog is made: no folder that could block it, before it has its icon provider.
    QString StartFolder() const { return SafeDialogFolder({Folder, QDir::currentPath()}); }

    QPointer<QFontDialog> FontDialog;  // made on first use and kept; it lives until the program ends
    QString Folder;                    // where the last model was chosen; empty before the first
};

}  // namespace

void SerbianButtons(QMessageBox& box)
{
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Yes, "Da"}, {QMessageBox::No, "Ne"}, {QMessageBox::Cancel, "Otkazi"}};
    for (const auto& [which, text] : texts)
        if (QAbstractButton* button = box.button(which))
            button->setText(QString::fromLatin1(text));
}

void SerbianLabels(QFileDialog& dialog)
{
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Trazi u:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Naziv fajla:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Vrsta fajlova:"));
    // the accept button follows the dialog's mode
    dialog.setLabelText(QFileDialog::Accept, dialog.acceptMode() == QFileDialog::AcceptSave
                                                 ? QStringLiteral("Snimi") : QStringLiteral("Otvori"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Otkazi"));
}

bool RunGuarded(TMenuKitDialogs& dialogs, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        dialogs.ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogs.ShowError(QStringLiteral("Nepoznata greska!"));
    }
    return false;
}

TMenuKitDialogs& QtMenuKitDialogs()
{
    static TQtMenuKitDialogs dialogs;
    return dialogs;
}

QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            for (const QString& form : {p.trimmed(), p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!form.isEmpty() && !patterns.contains(form))
                    patterns << form;
        }
        if (patterns.isEmpty())
            continue;
        // the description often shows its patterns already; Qt reads them from one trailing "(...)"
        QString description = parts[i].trimmed();
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)$")));
        if (description.isEmpty())
            description = patterns.join(QLatin1Char(' '));
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return result;
}

QString FilterExtension(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return {};
    const QString pattern = parts[1].split(QLatin1Char(';')).constFirst().trimmed();
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch match = plain.match(pattern);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QString ShownText(const QString& text)
{
    static const QString substitutes = QStringLiteral("[\\]^@{|}~`");
    static const QString letters = QString::fromUtf8("ŠĐĆČŽšđćčž");
    QString shown = text;
    for (QChar& c : shown) {
        const qsizetype k = substitutes.indexOf(c);
        if (k >= 0)
            c = letters[k];
    }
    return shown;
}

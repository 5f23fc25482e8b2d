// tst_FileDialogs: file dialogs read no file to show it and never start in /proc or the like.
#include "MenuKitDialogs.h"
#include "MenuKitFileDialog.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_FileDialogs : public QObject {
    Q_OBJECT

private slots:
    void iconsAndTypesReadNoFile();
    void dialogsNeverStartInAPseudoFileSystem();

private:
    /// Opens a dialog by `call` and answers it: notes the folder it starts in and whether it has the
    /// quiet icon provider, then types `pick` (or cancels when it is empty).
    template <typename Call>
    auto Answering(const QString& pick, const Call& call)
    {
        StartedIn.clear();
        Quiet = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            if (StartedIn.isEmpty()) {
                StartedIn = dlg->directory().absolutePath();
                Quiet = dlg->iconProvider() == &QuietIconProvider();
            }
            if (pick.isEmpty()) {
                dlg->reject();
            } else {
                dlg->findChild<QLineEdit*>("fileNameEdit")->setText(pick);
                QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            }
        });
        poll.start(20);
        return call();
    }

    QString StartedIn;
    bool Quiet = false;
};

// A file is opened by nothing that shows it: inotify would see the open.
void tst_FileDialogs::iconsAndTypesReadNoFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plain = dir.filePath("kmsg");   // no extension: a reading provider guesses from the bytes
    const QString model = dir.filePath("banka.gps");
    for (const QString& name : {plain, model}) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n SIMULATE\n");
    }
    const QString pipe = dir.filePath("cev");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    const int watch = ::inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    for (const QString& name : {plain, model, pipe})
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(name).constData(), IN_OPEN | IN_ACCESS) >= 0);

    const QAbstractFileIconProvider& provider = QuietIconProvider();
    QCOMPARE(provider.type(QFileInfo(plain)), QStringLiteral("Fajl"));
    QCOMPARE(provider.type(QFileInfo(model)), QStringLiteral("GPS fajl"));
    QCOMPARE(provider.type(QFileInfo(dir.path())), QStringLiteral("Direktorijum"));
    for (const QString& name : {plain, model, pipe})
        QVERIFY(!provider.icon(QFileInfo(name)).isNull());
    QVERIFY(!provider.icon(QFileInfo(dir.path())).isNull());

    char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    ::close(watch);
    QCOMPARE(n, ssize_t(-1));   // nothing to read: no file was opened
}

void tst_FileDialogs::dialogsNeverStartInAPseudoFileSystem()
{
    QTemporaryDir home, work;
    QVERIFY(home.isValid() && work.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString before = QDir::currentPath();
    const TFileDialogSettings settings{"Izaberite fajl", "", "GPSS models(*.gps)|*.GPS"};

    // started from /proc, with no model chosen yet: the home folder
    QVERIFY(QDir::setCurrent("/proc"));
    const auto none = Answering(QString(), [&] { return QtMenuKitDialogs().OpenFileName(settings); });
    const QString fromProc = StartedIn;
    const bool quietOpen = Quiet;

    // a name under /proc chosen in the save dialog (its save fails) does not become the next start
    QVERIFY(QDir::setCurrent(work.path()));
    const auto saved = Answering(QStringLiteral("/proc/banka.gps"),
                                 [&] { return QtMenuKitDialogs().SaveFileName(settings, false); });
    const QString saveStart = StartedIn;
    const bool quietSave = Quiet;
    const auto again = Answering(QString(), [&] { return QtMenuKitDialogs().OpenFileName(settings); });
    const QString afterProc = StartedIn;

    QDir::setCurrent(before);
    qputenv("HOME", oldHome);
    QVERIFY(!none.has_value());
    QCOMPARE(fromProc, QDir(home.path()).absolutePath());
    QVERIFY(quietOpen && quietSave);
    QCOMPARE(saveStart, QDir(work.path()).absolutePath());
    QVERIFY(saved.has_value());
    QCOMPARE(*saved, QStringLiteral("/proc/banka.gps"));
    QCOMPARE(afterProc, QDir(work.path()).absolutePath());
    QVERIFY(!again.has_value());
}

QTEST_MAIN(tst_FileDialogs)
#include "tst_FileDialogs.moc"

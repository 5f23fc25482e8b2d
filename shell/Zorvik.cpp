// Zorvik: the desktop program. `zorvik [MODEL.gps]` opens the model given; --version and --help answer
// on the terminal without a window.
#include "Main.h"
#include "ZorvikWindows.h"
#include "uFileWrite.h"
#include "uPlaces.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QStandardPaths>
#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: zorvik [MODEL.gps]\n"
    "Opens the GPSS desktop environment, with the model MODEL.gps when one is named.\n"
    "  --version  print the version and exit\n"
    "  --help     print this text and exit\n";

// encodeName gives the byte form the file system uses, so folder names outside ASCII survive. With
// /home/u/.local/share as the location the result is /home/u/.local/share/zorvik, with no slash at
// the end.
std::string UserFolder(QStandardPaths::StandardLocation location)
{
    return QFile::encodeName(QStandardPaths::writableLocation(location) + "/zorvik").toStdString();
}

}   // namespace

int main(int argc, char** argv)
{
    // Runs before the application object exists, because creating that needs a display. Every
    // argument is scanned, so `zorvik a.gps --help` prints the help too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zorvik %s\n", ZORVIK_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    TZorvikApplication app(argc, argv);
    QApplication::setApplicationName("Zorvik");
    QApplication::setApplicationVersion(ZORVIK_VERSION);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zorvik/zorvik-256.png")));
    // From here on printf and strtod follow the user's locale, so 1.5 may be written as 1,5.
    std::setlocale(LC_NUMERIC, "");
    const QStringList models = QApplication::arguments().mid(1);   // Qt's own options are taken out
    // A lone "-" passes as a model name, while "-x" or two names end with the usage text and exit
    // code 3.
    if (models.size() > 1 || (!models.isEmpty() && models.first().startsWith('-') && models.first() != "-")) {
        std::fputs(kUsage, stderr);
        return 3;
    }

    const TProgramPlaces places = FindProgramPlaces(ExecutableDir(), UserFolder(QStandardPaths::GenericDataLocation),
                                                    UserFolder(QStandardPaths::GenericConfigLocation),
                                                    QApplication::applicationPid());
    // A failure here is reported, and the start then goes on.
    try {
        PrepareUserFolders(places);
    } catch (const EInOutError& error) {
        QMessageBox::critical(nullptr, "Zorvik", QString::fromLocal8Bit(error.what()));
    }
    TSimbol::SetPictureFolder(QFile::decodeName(QByteArray::fromStdString(places.DataDir + "Slicice")));
    if (!places.OwnFolder)
        TFormDijagram::SetFolderBase(QFile::decodeName(QByteArray::fromStdString(places.StateDir)));

    // The order matters: windows is destroyed before form, so its dialogs leave their Qt parent
    // before that parent would delete them.
    TAForm form(BuiltInEngine(), places);
    TZorvikWindows windows(form);
    if (!models.isEmpty())
        form.OpenModel(models.first());
    form.ShowMaximized();
    return QApplication::exec();
}

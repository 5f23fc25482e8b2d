// Zorvik: the desktop program.
#include "Main.h"
#include "ZorvikWindows.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv)
{
    TZorvikApplication app(argc, argv);
    QApplication::setApplicationName("Zorvik");
    // The user's locale decides the decimal separator that CellNumber expects; it must be set
    // before a table is charted.
    std::setlocale(LC_NUMERIC, "");
    TAForm form(BuiltInEngine(), ExecutableDir());
    TZorvikWindows windows(form);
    form.ShowMaximized();
    return QApplication::exec();
}

// Zorvik: the desktop program. The application object's general error handler shows whatever a
// command let through, and the program keeps running.
#include "Main.h"

#include <QApplication>
#include <QMessageBox>
#include <clocale>

namespace {

/// The general error handler: what a command let through is shown, and the program keeps running.
class TZorvikApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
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
};

}   // namespace

int main(int argc, char** argv)
{
    TZorvikApplication app(argc, argv);
    QApplication::setApplicationName("Zorvik");
    std::setlocale(LC_NUMERIC, "");
    TAForm form(BuiltInEngine(), ExecutableDir());
    form.showMaximized();
    return QApplication::exec();
}

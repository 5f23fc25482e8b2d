// ZorvikWindows: the About, splash and diagram windows made beside the main window.
#include "ZorvikWindows.h"

#include "Main.h"

TZorvikWindows::TZorvikWindows(TAForm& form) : About(&form), Splash(&form), FormDijagram(&form)
{
    form.SetAbout([this] { About.ShowModal(); });
    form.SetSplash([this] { Splash.exec(); });
    form.SetDiagramWindow([this] { FormDijagram.exec(); });
    FormDijagram.SetTranslationCheck([&form] { return form.MayReplaceSource(); });
    QObject::connect(&FormDijagram, &TFormDijagram::TranslatedToGpss, &form,
                     [&form](const QStringList& lines) { form.ReplaceSourceText(lines.join(u'\n')); });
}

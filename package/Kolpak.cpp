// Kolpak: registration of the menu kit's components for the form designer.
#include "Kolpak.h"

#include "MenuKitHost.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

TKolpakStavka::TKolpakStavka(QString name, QString objectName, QString toolTip, TFactory factory)
    : FName(std::move(name)), FObjectName(std::move(objectName)), FToolTip(std::move(toolTip)),
      FFactory(std::move(factory))
{
}

// The letter on the tile is the second character of the class name, past the leading T:
// "TPrecicaHost" gives P, "TAutoMenuHost" gives A.
QIcon TKolpakStavka::icon() const
{
    QPixmap tile(22, 22);
    tile.fill(Qt::lightGray);
    QPainter p(&tile);
    // A one-pixel outline reaches one pixel past the given size, so 21 keeps the right and bottom
    // edges inside the 22-pixel tile.
    p.drawRect(0, 0, 21, 21);
    p.drawText(tile.rect(), Qt::AlignCenter, FName.mid(1, 1));
    return QIcon(tile);
}

QString TKolpakStavka::domXml() const
{
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"%2\">\n"
                          "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>32</width>"
                          "<height>32</height></rect></property>\n"
                          " </widget>\n"
                          "</ui>\n")
        .arg(FName, FObjectName);
}

// customWidgets() hands the entries out in the order they are added here, and offersBothOnTamber()
// compares that order.
TKolpak::TKolpak(QObject* parent) : QObject(parent)
{
    FStavke.push_back(std::make_unique<TKolpakStavka>(
        QStringLiteral("TPrecicaHost"), QStringLiteral("Precica1"),
        QStringLiteral("TPrecica: spisak poslednjih fajlova u meniju"),
        [](QWidget* parent, bool designMode) { return new TPrecicaHost(parent, designMode); }));
    FStavke.push_back(std::make_unique<TKolpakStavka>(
        QStringLiteral("TAutoMenuHost"), QStringLiteral("AutoMenu1"),
        QStringLiteral("TAutoMenu: meni za rad sa fajlovima"),
        [](QWidget* parent, bool designMode) { return new TAutoMenuHost(parent, designMode); }));
}

TKolpak::~TKolpak() = default;

// The pointers stay owned by FStavke, so a caller must not delete them or use them after this
// object. Repeated calls give the same entries, so a flag set by initialize() survives between
// calls.
QList<QDesignerCustomWidgetInterface*> TKolpak::customWidgets() const
{
    QList<QDesignerCustomWidgetInterface*> list;
    for (const auto& stavka : FStavke)
        list << stavka.get();
    return list;
}

// MenuKitHost: tiles in the form designer, invisible components at run time.
#include "MenuKitHost.h"

#include <QPainter>

namespace {
constexpr int TileSize = 32;
}

TKomponentaHost::TKomponentaHost(QWidget* parent, bool designMode, const QString& tile)
    : QWidget(parent), FDesignMode(designMode), FTile(tile)
{
    if (designMode)
        resize(TileSize, TileSize);
    else
        hide();  // explicitly, so that showing the form does not show it
}

void TKomponentaHost::setVisible(bool visible)
{
    QWidget::setVisible(visible && FDesignMode);
}

QSize TKomponentaHost::sizeHint() const
{
    return FDesignMode ? QSize(TileSize, TileSize) : QSize(0, 0);
}

void TKomponentaHost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, palette().button());
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(r, Qt::AlignCenter, FTile);
}

TPrecicaHost::TPrecicaHost(QWidget* parent, bool designMode)
    : TKomponentaHost(parent, designMode, QStringLiteral("Pre")), FPrecica(new TPrecica(this))
{
    FPrecica->SetDesignMode(designMode);
}

TAutoMenuHost::TAutoMenuHost(QWidget* parent, bool designMode)
    : TKomponentaHost(parent, designMode, QStringLiteral("AM"))
{
    // the form's window is the menu's owner; made parentless, the host is its own window
    FAutoMenu = new TAutoMenu(window(), TMenuFlavour::Package);
    FAutoMenu->setParent(this);
    FAutoMenu->SetDesignMode(designMode);
}

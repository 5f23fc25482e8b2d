// fAbout: the About window with its labels, links and picture.
#include "fAbout.h"

#include "fAboutSettings.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>

namespace {

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed coordinates of
// the window whatever the screen's resolution.
QFont Arial(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The font is set before adjustSize, which measures the text with it. Returning the label lets
// creation and placement share one expression.
QLabel* PlaceLabel(QLabel* label, const char* name, const QFont& font, int left, int top)
{
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->move(left, top);
    label->adjustSize();
    return label;
}

TLinkLabel* Link(const char* name, const char* text, const char* address, int pixels, int left, int top,
                 QWidget* parent)
{
    auto* label = new TLinkLabel(QString::fromUtf8(text), QString::fromUtf8(address), parent);
    PlaceLabel(label, name, Arial(pixels, true), left, top);
    return label;
}

}  // namespace

// An empty address leaves the label navy but with the ordinary cursor, and a click on it does
// nothing.
TLinkLabel::TLinkLabel(const QString& text, const QString& address, QWidget* parent)
    : QLabel(text, parent), address_(address)
{
    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    setPalette(navy);
    if (!address_.isEmpty())
        setCursor(Qt::PointingHandCursor);
}

// The address goes to the desktop's own opener, never through a command line; when no browser or
// mail program takes it, nothing happens.
void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The button must be released inside the label, so dragging off it cancels the click.
    // StrictMode makes a malformed address invalid instead of repairing it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !address_.isEmpty())
        QDesktopServices::openUrl(QUrl(address_, QUrl::StrictMode));
}

TAbout::TAbout(QWidget* parent) : QDialog(parent)
{
    using namespace ZorvikAbout;
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("O programu..."));
    // The size is fixed because the children are placed by absolute coordinates, with no layout to
    // move them.
    setFixedSize(534, 263);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 204, 176);
    Image1->setPixmap(QPixmap(QStringLiteral(":/zorvik/About.jpg")));

    Label1 = Link("Label1", kInstitution, kInstitutionWeb, 13, 228, 12, this);
    Label2 = Link("Label2", kLaboratory, kLaboratoryWeb, 13, 228, 34, this);
    Label3 = PlaceLabel(new QLabel(QStringLiteral("GPSS/DRALO"), this), "Label3", Arial(19), 228, 70);
    Label4 = PlaceLabel(new QLabel(QStringLiteral("v3.04"), this), "Label4", Arial(11), 228, 100);
    Label5 = PlaceLabel(new QLabel(QStringLiteral("Zorvik95 ver. 4.0"), this), "Label5", Arial(11), 228, 118);
    // Without a mail the address stays empty. A bare "mailto:" would count as an address and make
    // the label clickable.
    const QString mail = QString::fromUtf8(kAuthorMail);
    Label6 = new TLinkLabel(QString::fromUtf8(kAuthor),
                            mail.isEmpty() ? QString() : QStringLiteral("mailto:") + mail, this);
    PlaceLabel(Label6, "Label6", Arial(11, true), 228, 144);
    Label7 = Link("Label7", kLaboratoryShort, kLaboratoryWeb, 11, 228, 164, this);
    Label8 = new QLabel(QString::fromUtf8(kCredits), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setFont(Arial(11));
    Label8->setWordWrap(true);
    // Wrapped text gets a fixed box ending at x = 493, so credits needing more than 33 pixels of
    // height are cut off.
    Label8->setGeometry(228, 190, 265, 33);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("&Nazad"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(8, 226, 100, 28);
    // accept ends the exec() begun by ShowModal. It only hides the window, which can be shown
    // again.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // There may be no primary screen, and then the position is left to the system. On a free area
    // of 1920 x 1080 at the origin the centres are (959, 539) and (266, 131), so the window goes
    // to (693, 408).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

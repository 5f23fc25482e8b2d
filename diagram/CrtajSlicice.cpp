// Draws the pictures that come with the program: the block symbols of the diagram window (into the
// program directory's Slicice folder), the splash and About pictures (built into the program) and the
// program's icon for the desktop (zorvik.svg and zorvik-N.png in ICON_FOLDER, when given).
// Run by the build, so the pictures are made the same way on every machine and none is stored.
//
//   zorvik_slicice SLICICE_FOLDER PICTURE_FOLDER [ICON_FOLDER]

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 141;   // every symbol is 141 x 91
constexpr int kHeight = 91;
constexpr int kCentre = 70;   // where the main column's flow line runs

const QColor kInk(0x10, 0x20, 0x50);
const QColor kFill(0xE8, 0xF0, 0xFF);

QFont NameFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// Writes text centred in box, in the largest bold size up to maxPixels that fits.
void DrawName(QPainter& p, const QRectF& box, const QString& text, int maxPixels = 11)
{
    int pixels = maxPixels;
    while (pixels > 6 && QFontMetricsF(NameFont(pixels)).horizontalAdvance(text) > box.width())
        --pixels;
    p.setFont(NameFont(pixels));
    p.setPen(kInk);
    p.drawText(box, Qt::AlignCenter, text);
}

void Arrowhead(QPainter& p, QPointF tip, QPointF direction)
{
    const QPointF back = -direction * 6, side(direction.y() * 4, -direction.x() * 4);
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF{tip, tip + back + side, tip + back - side});
}

void FlowLine(QPainter& p, QPointF from, QPointF to, bool arrow)
{
    p.setPen(QPen(kInk, 2));
    p.drawLine(from, to);
    if (arrow) {
        QPointF d = to - from;
        d /= std::max(1.0, std::hypot(d.x(), d.y()));
        p.setPen(QPen(kInk, 1));
        Arrowhead(p, to, d);
    }
}

/// A closed outline through the given corners.
QPainterPath Polygon(std::initializer_list<QPointF> corners)
{
    QPainterPath shape;
    shape.addPolygon(QPolygonF(corners));
    shape.closeSubpath();
    return shape;
}

void Outline(QPainter& p, const QPainterPath& shape)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(kFill);
    p.drawPath(shape);
}

// GENERATE: flat top, round bottom; transactions leave downward. The names are written in at most
// namePixels: larger where the symbol is drawn small.
void DrawGenerate(QPainter& p, int namePixels = 11)
{
    QPainterPath shape;
    shape.moveTo(2, 4);
    shape.lineTo(139, 4);
    shape.lineTo(139, 57);
    shape.arcTo(QRectF(2, 37, 137, 40), 0, -180);
    shape.closeSubpath();
    Outline(p, shape);
    DrawName(p, QRectF(6, 8, 129, 24), QStringLiteral("GENERATE"), namePixels);
    FlowLine(p, {kCentre, 77}, {kCentre, 91}, false);
}

// ADVANCE: a plain box on the flow line.
void DrawAdvance(QPainter& p, int namePixels = 11)
{
    FlowLine(p, {kCentre, 0}, {kCentre, 8}, true);
    QPainterPath shape;
    shape.addRect(QRectF(20, 8, 101, 64));
    Outline(p, shape);
    DrawName(p, QRectF(22, 10, 97, 20), QStringLiteral("ADVANCE"), namePixels);
    FlowLine(p, {kCentre, 72}, {kCentre, 91}, false);
}

// TRANSFER: the next block below, the other exit to the right towards the branch column,
// with its target written above that exit.
void DrawTransfer(QPainter& p)
{
    FlowLine(p, {kCentre, 0}, {kCentre, 8}, true);
    Outline(p, Polygon({{40, 8}, {105, 8}, {111, 40}, {105, 72}, {40, 72}, {34, 40}}));
    DrawName(p, QRectF(40, 12, 65, 20), QStringLiteral("TRANSFER"));
    FlowLine(p, {kCentre, 72}, {kCentre, 91}, false);
    FlowLine(p, {111, 40}, {141, 40}, false);
    p.setPen(QPen(kInk, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(116.5, 6.5, 21, 25));
}

// TERMINATE: round top, flat bottom; nothing leaves it. In the main column the flow comes from above
// and the count stands at the right; in the branch column the flow comes from the TRANSFER at the left.
void DrawTerminate(QPainter& p, bool branch, int namePixels = 11)
{
    const qreal left = branch ? 40 : 2, right = 139;
    if (branch)
        FlowLine(p, {0, 40}, {left + 2, 40}, true);
    else
        FlowLine(p, {kCentre, 0}, {kCentre, 12}, true);
    QPainterPath shape;
    shape.moveTo(left, 80);
    shape.lineTo(left, 34);
    shape.arcTo(QRectF(left, 12, right - left, 44), 180, -180);
    shape.lineTo(right, 80);
    shape.closeSubpath();
    Outline(p, shape);
    if (branch)
        DrawName(p, QRectF(left + 8, 60, right - left - 16, 18), QStringLiteral("TERMINATE"), namePixels);
    else
        DrawName(p, QRectF(8, 35, 96, 21), QStringLiteral("TERMINATE"), namePixels);
}

// START: the control card that ends a batch, with the termination count below its name.
void DrawStart(QPainter& p)
{
    FlowLine(p, {kCentre, 0}, {kCentre, 8}, true);
    Outline(p, Polygon({{10, 8}, {114, 8}, {130, 24}, {130, 84}, {10, 84}}));
    DrawName(p, QRectF(14, 16, 112, 34), QStringLiteral("START"), 18);
}

QImage Symbol(const std::function<void(QPainter&)>& draw, QColor background = Qt::white)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// A short stack of symbols, drawn scaled: the motif of the splash and About pictures.
void DrawStack(QPainter& p, QPointF at, qreal scale)
{
    const std::function<void(QPainter&)> stack[] = {[](QPainter& q) { DrawGenerate(q); },
                                                    [](QPainter& q) { DrawAdvance(q); }, DrawTransfer};
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    for (int i = 0; i < 3; ++i)
        p.drawImage(QPointF(0, i * 90), Symbol(stack[i], Qt::transparent));
    p.drawImage(QPointF(140, 180), Symbol([](QPainter& q) { DrawTerminate(q, true); }, Qt::transparent));
    p.drawImage(QPointF(0, 270), Symbol([](QPainter& q) { DrawTerminate(q, false); }, Qt::transparent));
    p.restore();
}

QImage Splash()
{
    QImage image(594, 347, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 594, 347);
    sky.setColorAt(0, QColor(0x0B, 0x1E, 0x4A));
    sky.setColorAt(1, QColor(0x1F, 0x6F, 0x8B));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 215));
    p.drawRoundedRect(QRectF(356, 32, 226, 288), 14, 14);
    DrawStack(p, {368, 46}, 0.72);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(72);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(36, 90, 340, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZORVIK"));
    QFont text(QStringLiteral("DejaVu Sans"));
    text.setPixelSize(17);
    p.setFont(text);
    p.drawText(QRectF(40, 180, 330, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("GPSS okruzenje za modeliranje i simulaciju"));
    text.setPixelSize(13);
    p.setFont(text);
    p.setPen(QColor(0xC8, 0xDC, 0xF0));
    p.drawText(QRectF(40, 290, 330, 24), Qt::AlignLeft, QStringLiteral("GPSS/DRALO v3.04"));
    return image;
}

QImage About()
{
    QImage image(204, 176, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF7, 0xFC));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Drawn at the size it is shown, not drawn large and shrunk: three symbols at about half their
    // size, with names in a size that stays legible there.
    constexpr qreal scale = 0.52;
    p.save();
    p.translate((204 - kWidth * scale) / 2, 4);
    p.scale(scale, scale);
    DrawGenerate(p, 20);
    p.translate(0, kHeight);
    DrawAdvance(p, 20);
    p.translate(0, kHeight);
    DrawTerminate(p, false, 20);
    p.restore();
    p.setPen(kInk);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(0, 150, 204, 24), Qt::AlignCenter, QStringLiteral("ZORVIK"));
    return image;
}

// --- the icon: a small GENERATE, ADVANCE, TERMINATE column on a blue tile, on a 256-unit grid -----

constexpr qreal kIconGrid = 256;
const QColor kIconTop(0x1F, 0x6F, 0x8B);
const QColor kIconBottom(0x0B, 0x1E, 0x4A);

struct TIconPart {
    QPainterPath Shape;
    bool Filled;   // a white symbol with an ink outline; otherwise a white flow line
};

std::vector<TIconPart> IconParts()
{
    std::vector<TIconPart> parts;
    QPainterPath generate;   // flat top, round bottom
    generate.moveTo(64, 30);
    generate.lineTo(192, 30);
    generate.lineTo(192, 62);
    generate.cubicTo(192, 86, 64, 86, 64, 62);
    generate.closeSubpath();
    parts.push_back({generate, true});
    QPainterPath advance;
    advance.addRect(QRectF(80, 108, 96, 48));
    parts.push_back({advance, true});
    QPainterPath terminate;   // round top, flat bottom
    terminate.moveTo(64, 226);
    terminate.lineTo(64, 206);
    terminate.cubicTo(64, 178, 192, 178, 192, 206);
    terminate.lineTo(192, 226);
    terminate.closeSubpath();
    parts.push_back({terminate, true});
    for (qreal top : {80.0, 156.0}) {
        QPainterPath flow;
        flow.moveTo(128, top);
        flow.lineTo(128, top + 18);
        parts.push_back({flow, false});
        QPainterPath head;
        head.moveTo(118, top + 16);
        head.lineTo(138, top + 16);
        head.lineTo(128, top + 28);
        head.closeSubpath();
        parts.push_back({head, true});
    }
    return parts;
}

QImage IconPng(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kIconGrid, size / kIconGrid);
    QLinearGradient tile(0, 0, 0, kIconGrid);
    tile.setColorAt(0, kIconTop);
    tile.setColorAt(1, kIconBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
    for (const TIconPart& part : IconParts()) {
        p.setPen(part.Filled ? QPen(kInk, 6) : QPen(Qt::white, 10));
        p.setBrush(part.Filled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        p.drawPath(part.Shape);
    }
    return image;
}

QString SvgPath(const QPainterPath& path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: d += QStringLiteral("M%1 %2 ").arg(e.x).arg(e.y); break;
        case QPainterPath::LineToElement: d += QStringLiteral("L%1 %2 ").arg(e.x).arg(e.y); break;
        case QPainterPath::CurveToElement: d += QStringLiteral("C%1 %2 ").arg(e.x).arg(e.y); break;
        case QPainterPath::CurveToDataElement: d += QStringLiteral("%1 %2 ").arg(e.x).arg(e.y); break;
        }
    }
    return d.trimmed();
}

QString IconSvg()
{
    QString svg = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <defs><linearGradient id=\"tile\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"%1\"/><stop offset=\"1\" stop-color=\"%2\"/></linearGradient></defs>\n"
        "  <rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"40\" fill=\"url(#tile)\"/>\n")
                      .arg(kIconTop.name(), kIconBottom.name());
    for (const TIconPart& part : IconParts())
        svg += part.Filled
                   ? QStringLiteral("  <path d=\"%1\" fill=\"#ffffff\" stroke=\"%2\" stroke-width=\"6\"/>\n")
                         .arg(SvgPath(part.Shape), kInk.name())
                   : QStringLiteral("  <path d=\"%1\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"10\"/>\n")
                         .arg(SvgPath(part.Shape));
    return svg + QStringLiteral("</svg>\n");
}

bool SaveIcons(const QDir& folder)
{
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = folder.filePath(QStringLiteral("zorvik-%1.png").arg(size));
        if (!IconPng(size).save(path, "PNG")) {
            std::fprintf(stderr, "zorvik_slicice: cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    QFile svg(folder.filePath(QStringLiteral("zorvik.svg")));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(IconSvg().toUtf8()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "zorvik_slicice: cannot write %s\n", qPrintable(svg.fileName()));
        ok = false;
    }
    return ok;
}

bool Save(const QImage& image, const QDir& folder, const char* name, const char* format)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (image.convertToFormat(QImage::Format_RGB32).save(path, format, 92))
        return true;
    std::fprintf(stderr, "zorvik_slicice: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: zorvik_slicice SLICICE_FOLDER PICTURE_FOLDER [ICON_FOLDER]\n");
        return 2;
    }
    const QDir symbols(QString::fromLocal8Bit(argv[1])), pictures(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(symbols.path()) || !QDir().mkpath(pictures.path())) {
        std::fprintf(stderr, "zorvik_slicice: cannot make the output folders\n");
        return 1;
    }
    bool ok = Save(Symbol([](QPainter& p) { DrawGenerate(p); }), symbols, "Generate.bmp", "BMP");
    ok &= Save(Symbol([](QPainter& p) { DrawAdvance(p); }), symbols, "Advance.bmp", "BMP");
    ok &= Save(Symbol(DrawTransfer), symbols, "Transfer.bmp", "BMP");
    ok &= Save(Symbol([](QPainter& p) { DrawTerminate(p, false); }), symbols, "Terminate.bmp", "BMP");
    ok &= Save(Symbol([](QPainter& p) { DrawTerminate(p, true); }), symbols, "TerminateLeft.bmp", "BMP");
    ok &= Save(Symbol(DrawStart), symbols, "Start.bmp", "BMP");
    ok &= Save(Splash(), pictures, "Splash.jpg", "JPG");
    ok &= Save(About(), pictures, "About.jpg", "JPG");
    if (argc == 4) {
        const QDir icons(QString::fromLocal8Bit(argv[3]));
        ok &= QDir().mkpath(icons.path()) && SaveIcons(icons);
    }
    return ok ? 0 : 1;
}

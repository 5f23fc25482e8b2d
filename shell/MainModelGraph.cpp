// MainModelGraph: the window with the model's diagram page and its theory page.
#include "MainModelGraph.h"

#include "USimulator.h"
#include "uFileWrite.h"

#include <QAction>
#include <QBuffer>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Draws the assembled model as a diagram, with a theory text beside it and warnings below the
// listing. SimulateDone decides from the listing whether there is a model to show: ShowModel then
// builds graph, warnings, run figures and drawing in turn, and otherwise Clear empties the pages.
// The SVG text in svg_ is the source for both the view and SaveDiagram, and its being empty means
// there is nothing to save. Clicks go the other way: the view turns a point back into drawing
// units, finds the block there and passes its source line to goToLine_.
QString Latin1(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }
// Bounds on Zoom() for ZoomBy, where 1 is the drawing at its own size.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8;
}  // namespace

TDiagramView::TDiagramView(QWidget* parent) : QGraphicsView(parent)
{
    // setScene does not take ownership, so the scene is made a child of the view.
    setScene(new QGraphicsScene(this));
    setDragMode(QGraphicsView::ScrollHandDrag);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Scaling keeps the point under the mouse in place, so the wheel zooms in on what the user
    // points at.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setBackgroundBrush(Qt::white);
}

TDiagramView::~TDiagramView()
{
    // Members are destroyed right after this body, but the scene is a child and would go only
    // later, in the base class, with its item still pointing at a deleted renderer.
    scene()->clear();   // the item goes before the renderer it draws with
}

void TDiagramView::ShowDrawing(const TDrawing& drawing, const std::string& svg)
{
    // Kept for finding blocks under the mouse, so it has to describe the same picture as the SVG
    // text.
    drawing_ = drawing;
    scene()->clear();
    // clear() has deleted the item, so the old pointer must not outlive it.
    item_ = nullptr;
    auto renderer = std::make_unique<QSvgRenderer>(QByteArray::fromStdString(svg));
    item_ = new QGraphicsSvgItem;
    // The item only borrows the renderer; renderer_ owns it and has to live as long as the item.
    item_->setSharedRenderer(renderer.get());
    scene()->addItem(item_);
    // Set by hand because a scene's automatic rectangle grows but does not shrink: after a large
    // model a small one would keep the large scroll area.
    scene()->setSceneRect(item_->boundingRect());
    renderer_ = std::move(renderer);   // after the item has left the scene with the old one
}

void TDiagramView::ZoomBy(double factor)
{
    const double z = Zoom() * factor;
    // A step past a bound is refused whole, not cut down to the bound: at zoom 7 a factor of 1.25
    // would give 8.75, so the zoom stays 7.
    if (z < kMinZoom || z > kMaxZoom)
        return;
    scale(factor, factor);
}

void TDiagramView::FitWhole()
{
    if (!item_)
        return;
    // Scales up as well as down: a 200 by 100 drawing in an 800 by 800 view would come out at zoom
    // 4, and the check below puts it back to 1.
    fitInView(item_, Qt::KeepAspectRatio);
    // a small model is shown at its own size, not blown up
    if (Zoom() > 1)
        setTransform(QTransform());
}

// The view is scaled alike both ways and not rotated, so the horizontal factor alone is the zoom.
double TDiagramView::Zoom() const { return transform().m11(); }

int TDiagramView::BlockAtViewPoint(QPoint point) const
{
    if (!item_ || !renderer_)
        return 0;
    const QPointF scenePoint = mapToScene(point);
    // The item stays at the scene's origin, so its own box can be compared with scene points
    // directly.
    const QRectF box = item_->boundingRect();
    const QRectF viewBox = renderer_->viewBoxF();
    if (box.width() <= 0 || box.height() <= 0)
        return 0;
    // the drawing's points are the SVG's viewBox units
    const double x = viewBox.x() + (scenePoint.x() - box.x()) * viewBox.width() / box.width();
    // Moves the point from the item's box to the viewBox in proportion: with a box 800 wide and a
    // viewBox from 0 to 400, scene x 200 becomes 0 + 200 * 400 / 800 = 100.
    const double y = viewBox.y() + (scenePoint.y() - box.y()) * viewBox.height() / box.height();
    return drawing_.BlockAt(x, y);
}

void TDiagramView::wheelEvent(QWheelEvent* event)
{
    // One notch of a usual wheel is 120. A delta of 240 gives 2 steps and a factor of 1.44, -120
    // divides by 1.2, and 60 from a fine touchpad rounds to 0 and scrolls the view as usual.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    ZoomBy(std::pow(1.2, steps));
    event->accept();
}

void TDiagramView::mousePressEvent(QMouseEvent* event)
{
    pressedAt_ = event->pos();
    // The base class does the panning by hand drag, so it must see the press and the release too.
    QGraphicsView::mousePressEvent(event);
}

void TDiagramView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    // a click, not the end of a drag that moved the drawing
    if (event->button() != Qt::LeftButton || (event->pos() - pressedAt_).manhattanLength() > 4)
        return;
    // Pressed at (100, 100) and released at (102, 101), the distance is 3 and counts as a click;
    // released at (103, 102) it is 5 and counts as a drag.
    const int block = BlockAtViewPoint(event->pos());
    if (!block || !OnBlockClicked)
        return;
    for (const TDrawnBlock& b : drawing_.Blocks)
        if (b.Block == block)
            OnBlockClicked(b.Line);
}

TModelGraphPages::TModelGraphPages(QWidget* owner, QMenu* menu, QVBoxLayout* listingPage,
                                   std::function<void(int)> goToLine)
    : QObject(owner), goToLine_(std::move(goToLine))
{
    // The window flag makes this a separate top-level window, while the parent still destroys it
    // along with the owner.
    window_ = new QWidget(owner, Qt::Window);
    window_->setObjectName("DijagramModela");
    window_->setWindowTitle("Zorvik - dijagram modela");
    window_->resize(760, 900);
    auto* windowLayout = new QVBoxLayout(window_);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget;
    pages_->setObjectName("StraneDijagrama");
    windowLayout->addWidget(pages_);
    QTabWidget* pages = pages_;

    auto* page = new QWidget;
    page->setObjectName("TabDijagram");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        b->setObjectName(name);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* zoomIn = button("Uvecaj", "Uvecaj");
    QPushButton* zoomOut = button("Umanji", "Umanji");
    QPushButton* whole = button("CeoDijagram", "Ceo dijagram");
    QPushButton* save = button("SacuvajDijagram", "Sacuvaj kao SVG/PNG");
    status_ = new QLabel;
    status_->setObjectName("DijagramStanje");
    bar->addWidget(status_, 1);
    layout->addLayout(bar);
    view_ = new TDiagramView;
    view_->setObjectName("Dijagram");
    layout->addWidget(view_, 1);
    view_->OnBlockClicked = [this](int line) {
        if (goToLine_)
            goToLine_(line);
    };
    // The two button factors undo each other, 1.25 * 0.8 = 1, so one press of each restores the
    // zoom.
    connect(zoomIn, &QPushButton::clicked, view_, [this] { view_->ZoomBy(1.25); });
    connect(zoomOut, &QPushButton::clicked, view_, [this] { view_->ZoomBy(0.8); });
    connect(whole, &QPushButton::clicked, view_, [this] { view_->FitWhole(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveClick(); });
    pages->addTab(page, "Dijagram modela");

    theory_ = new QPlainTextEdit;
    theory_->setObjectName("Teorija");
    theory_->setReadOnly(true);
    theory_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(12);
    theory_->setFont(mono);
    auto* theoryPage = new QWidget;
    theoryPage->setObjectName("TabTeorija");
    auto* theoryLayout = new QVBoxLayout(theoryPage);
    theoryLayout->setContentsMargins(0, 0, 0, 0);
    theoryLayout->addWidget(theory_);
    pages->addTab(theoryPage, "Teorija");
    QAction* showDiagram = menu->addAction("Dijagram modela");
    showDiagram->setObjectName("DijagramModela1");
    QAction* showTheory = menu->addAction("Teorija masovnog opsluzivanja");
    showTheory->setObjectName("Teorija1");
    // The numbers are tab positions and rest on the diagram being added before the theory.
    connect(showDiagram, &QAction::triggered, this, [this] { ShowWindow(0); });
    connect(showTheory, &QAction::triggered, this, [this] { ShowWindow(1); });

    // the warnings below the listing, seen only when there are some; a click shows the block's line
    warnings_ = new QListWidget;
    warnings_->setObjectName("Upozorenja");
    warnings_->setMaximumHeight(110);
    warnings_->hide();
    listingPage->addWidget(warnings_);
    connect(warnings_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = warnings_->row(item);
        // A row of the list is the index into warningLines_, which ShowModel fills in the same
        // order.
        if (goToLine_ && row >= 0 && row < static_cast<int>(warningLines_.size()))
            goToLine_(warningLines_[static_cast<size_t>(row)]);
    });

    // The default way to ask for a name; SetSaveName can put another in its place, so saving can
    // go on without this dialog.
    saveName_ = [](QWidget* parent, QString& filter) {
        return QFileDialog::getSaveFileName(parent, "Sacuvaj dijagram modela", QString(),
                                            "SVG slika (*.svg);;PNG slika (*.png)", &filter,
                                            QFileDialog::DontUseNativeDialog);
    };
    // Last in the constructor, because Clear writes to the view, the status, the warnings and the
    // theory text.
    Clear("Dijagram i teorija se prikazuju posle simulacije modela.");
}

TModelGraphPages::~TModelGraphPages() = default;

void TModelGraphPages::ShowWindow(int page)
{
    pages_->setCurrentIndex(page);
    window_->show();
    // show() does nothing to a window that is already visible, so raising and activating bring it
    // forward from behind the main one.
    window_->raise();
    window_->activateWindow();
}

void TModelGraphPages::SimulateDone(const std::vector<std::string>& listing)
{
    bool clean = false;
    // rfind with position 0 tests only the start of a line, so the words further inside a line do
    // not count.
    for (const std::string& line : listing)
        clean = clean || line.rfind("No errors detected", 0) == 0;
    if (!clean) {
        Clear("U modelu ima gresaka: dijagram se crta kad se model prevede bez gresaka.");
        return;
    }
    const TRunState& run = RunState();
    // The run's state may belong to another model or to none. Comparing addresses makes sure its
    // counts are drawn only on the model it ran; otherwise the diagram comes without them.
    ShowModel(AssembledModel(), run.Model == &AssembledModel() ? &run : nullptr);
}

void TModelGraphPages::Clear(const QString& why)
{
    svg_.clear();
    // The blank picture goes only to the view. svg_ stays empty, so SaveClick still reports that
    // there is no diagram.
    view_->ShowDrawing(TDrawing(), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    status_->setText(why);
    warnings_->clear();
    warningLines_.clear();
    warnings_->hide();
    theory_->setPlainText(why);
}

void TModelGraphPages::ShowModel(const TAssembledModel& model, const TRunState* run)
{
    const TModelGraph graph = BuildModelGraph(model);
    const std::vector<TModelWarning> warnings = ModelWarnings(graph, model);
    std::vector<TBlockFigures> figures;
    if (run)
        figures = CollectBlockFigures(*run, static_cast<int>(graph.Nodes.size()));
    // A null figures pointer stands for no run, which differs from a run whose counts are zero.
    const TDrawing drawing = DrawModelGraph(graph, run ? &figures : nullptr, &warnings);
    svg_ = DrawingSvg(drawing);
    view_->ShowDrawing(drawing, svg_);
    QString status = QString("Blokova: %1").arg(graph.Nodes.size());
    if (run)
        status += ", posle simulacije (N ukupno, W sada; crveno: transakcije koje cekaju)";
    if (!warnings.empty())
        status += QString(", upozorenja: %1").arg(warnings.size());
    // A drawing error replaces the whole status, block count and warnings included.
    if (!drawing.Error.empty())
        status = Latin1(drawing.Error);
    status_->setText(status);

    // The list and the line numbers are emptied and filled together, or an activated row would
    // lead to the wrong line.
    warnings_->clear();
    warningLines_.clear();
    for (const TModelWarning& w : warnings) {
        warnings_->addItem("Upozorenje: " + Latin1(w.Text));
        warningLines_.push_back(w.Line);
    }
    warnings_->setVisible(!warnings.empty());

    theory_->setPlainText(Latin1(TheoryText(AnalyseTheory(graph, model, run))));
}

bool TModelGraphPages::SaveDiagram(const QString& name)
{
    std::string bytes = svg_;
    // Only a .png ending, in any case, is rendered as an image; any other name gets the SVG text
    // as it is.
    if (name.endsWith(".png", Qt::CaseInsensitive)) {
        QSvgRenderer renderer(QByteArray::fromStdString(svg_));
        const QSizeF size = renderer.viewBoxF().size() * 2;   // twice the points: sharp on a page
        // A viewBox of 300 by 200 gives an image of 600 by 400. The lower bound of 1 by 1 keeps an
        // empty viewBox from making a null image, which cannot be painted on.
        QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is encoded.
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            renderer.render(&painter);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        bytes = png.toStdString();
    }
    // The result is the reason for a failure, and empty text means the file was written.
    const std::string why = TryWriteFileReplacing(QFile::encodeName(name).toStdString(), bytes);
    if (why.empty())
        return true;
    QMessageBox::warning(window_, "Zorvik", "Dijagram nije sacuvan u \"" + name + "\": " + Latin1(why));
    return false;
}

void TModelGraphPages::SaveClick()
{
    if (svg_.empty()) {
        QMessageBox::information(window_, "Zorvik", "Nema dijagrama: model jos nije preveden bez gresaka.");
        return;
    }
    QString filter;
    QString name = saveName_ ? saveName_(window_, filter) : QString();
    if (name.isEmpty())
        return;
    // The chosen filter supplies a missing ending: "model" with the PNG filter becomes
    // "model.png", and "model.v2" with the SVG filter becomes "model.v2.svg". "x.PNG" is kept.
    if (!name.contains('.') || (!name.endsWith(".svg", Qt::CaseInsensitive) && !name.endsWith(".png", Qt::CaseInsensitive)))
        name += filter.contains("png", Qt::CaseInsensitive) ? ".png" : ".svg";
    SaveDiagram(name);
}

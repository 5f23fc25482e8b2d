// MainModelGraph: the pages over the model's graph, in a window of their own beside the main window:
// "Dijagram modela" (the block diagram with the run's counts, zoom, pan, a click that finds the block's
// line, saving as SVG or PNG) and "Teorija" (the queueing systems beside the run's figures); and the
// warnings below the listing.
#pragma once

#include "UModelGraph.h"
#include "UQueueTheory.h"

#include <QGraphicsView>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGraphicsSvgItem;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSvgRenderer;
class QTabWidget;
class QVBoxLayout;

/// The drawing in a scrolling, zooming view; a click on a block reports the block's source line.
class TDiagramView : public QGraphicsView {
    Q_OBJECT
public:
    explicit TDiagramView(QWidget* parent = nullptr);
    ~TDiagramView() override;
    /// Shows the drawing (SVG text and the blocks' places); the zoom stays as the user left it.
    void ShowDrawing(const TDrawing& drawing, const std::string& svg);
    void ZoomBy(double factor);
    void FitWhole();
    double Zoom() const;
    /// The block under a point of the view, 0 for none.
    int BlockAtViewPoint(QPoint point) const;

    std::function<void(int line)> OnBlockClicked;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TDrawing drawing_;
    std::unique_ptr<QSvgRenderer> renderer_;
    QGraphicsSvgItem* item_ = nullptr;
    QPoint pressedAt_;
};

/// Asks where to save the diagram; an empty name cancels. `filter` receives the chosen filter.
using TDiagramSaveName = std::function<QString(QWidget* parent, QString& filter)>;

class TModelGraphPages : public QObject {
    Q_OBJECT
public:
    /// Makes the window of the two pages (owned by `owner`), the menu items that show it, and the
    /// warnings below the listing on `listingPage`'s layout. `goToLine` puts the editor's cursor on a
    /// source line.
    TModelGraphPages(QWidget* owner, QMenu* menu, QVBoxLayout* listingPage, std::function<void(int line)> goToLine);
    ~TModelGraphPages() override;

    /// A Simulate command has ended with this listing: after a clean assembly the pages are drawn anew
    /// from the assembled model and what its run left; otherwise they are emptied.
    void SimulateDone(const std::vector<std::string>& listing);
    /// Another model is in the editor: the pages no longer show it.
    void Clear(const QString& why);
    /// Draws the pages for a model and, with a run, its counts and the theory's comparison.
    void ShowModel(const TAssembledModel& model, const TRunState* run);

    void SetSaveName(TDiagramSaveName source) { saveName_ = std::move(source); }
    /// Writes the diagram as SVG, or as PNG when the name ends so; false (the user told) on failure.
    bool SaveDiagram(const QString& name);

    TDiagramView* View() const { return view_; }
    QWidget* Window() const { return window_; }
    /// Shows the window with page 0 (the diagram) or 1 (the theory) in front.
    void ShowWindow(int page);
    const std::string& Svg() const { return svg_; }

private:
    void SaveClick();

    QWidget* window_ = nullptr;
    QTabWidget* pages_ = nullptr;
    TDiagramView* view_ = nullptr;
    QLabel* status_ = nullptr;
    QListWidget* warnings_ = nullptr;
    QPlainTextEdit* theory_ = nullptr;
    std::vector<int> warningLines_;
    std::string svg_;
    TDiagramSaveName saveName_;
    std::function<void(int)> goToLine_;
};

// The page "Tabele i grafikoni": a result table of the last run as a grid, and one of its columns as a
// bar chart, flat or with depth faces, in colour or in black and white.
#include "Main.h"

#include "uFileWrite.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsPolygonItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Shows one result table as a grid and one of its columns as bars. Choosing a table fills the grid
// and the list of columns that can be charted; choosing a column empties the series and adds a bar
// per row. SelectedTable turns the combo box index into a table, either a page of the last run or
// the experiment's own, which comes after them. The depth faces are separate scene items placed in
// pixels, so a change of bars, style or plot area has to end in Rebuild3dFaces. CreateTablesPage
// must run first, since it builds the widgets that the other methods use.
const QColor kBarBlue(0, 0, 255);

/// The page's own font; its style is set too, so that a bold or italic window font does not reach it.
QFont PageFont()
{
    QFont font("Ottawa YU");
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// A row or column out of range reads as empty text. So the callers may loop over the table's
// stated Rows and Cols even where Cells holds fewer rows or a row is short.
QString CellText(const TResultTable& table, int col, int row)
{
    if (row < 0 || col < 0 || row >= static_cast<int>(table.Cells.size()))
        return {};
    const auto& cells = table.Cells[static_cast<size_t>(row)];
    if (col >= static_cast<int>(cells.size()))
        return {};
    const std::string& text = cells[static_cast<size_t>(col)];
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

/// A cell's text as a number, with the decimal separator of the current locale.
double CellNumber(const QString& text)
{
    // strtod reads by the same C locale, so the separator allowed here is the one it will accept:
    // where it is a point, "12.5" passes and "12,5" is refused.
    const char point = *std::localeconv()->decimal_point;
    std::string bytes = text.trimmed().toLatin1().toStdString();
    // strtod alone would also take "inf", "nan" and hexadecimal numbers; this test of the
    // characters keeps them out.
    bool plain = !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [point](char c) {
        return (c >= '0' && c <= '9') || c == point || c == '-' || c == '+' || c == 'e' || c == 'E';
    });
    char* end = nullptr;
    errno = 0;
    double value = plain ? std::strtod(bytes.c_str(), &end) : 0.0;
    // The end test catches text that has only allowed characters but is no number: in "1-2" strtod
    // stops after the 1. Empty text is refused as well, so a caller that wants it to count as zero
    // must check for it first.
    if (!plain || end != bytes.c_str() + bytes.size() || errno == ERANGE || !std::isfinite(value))
        throw std::runtime_error("'" + text.toStdString() + "' nije ispravan realan broj");
    return value;
}

/// A push button whose caption keeps clear of its border, whatever font it is given.
class TRoomyButton : public QPushButton {
public:
    TRoomyButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}
    QSize sizeHint() const override
    {
        const QSize hint = QPushButton::sizeHint();
        // The wider of the style's own hint and the caption with its margin: a caption of 60
        // pixels with an average character of 7 asks for at least 60 + 14 + 12 = 86.
        return {std::max(hint.width(), fontMetrics().horizontalAdvance(text()) + 2 * fontMetrics().averageCharWidth() + 12),
                hint.height()};
    }
    // The same size as the minimum keeps a layout from squeezing the button until the caption is
    // cut.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

}   // namespace

// Gives the captions for the second combo box with the table column each one charts. The order
// matters, since the first entry is charted as soon as a table is chosen. Column 0 holds the rows'
// labels and is never offered. The numbers have to follow the layout of the result tables, and a
// title not known here gives an empty list: the table then shows as a grid without bars.
std::vector<TDataKind> DataKindsFor(const std::string& title)
{
    // Only the beginning is compared, so "Tabela 5" matches too; the titles below must match
    // whole.
    if (title.compare(0, 6, "Tabela") == 0)
        return {{"Frekvencije", 1}, {"Procenti", 2}, {"Kumulativni procenti", 3}};
    if (title == "Skladista")
        return {{"Prosecni sadrzaj", 2}, {"Prosecna iskoriscenost", 3}, {"Broj ulazaka", 4},
                {"Prosecno zadrzavanje", 5}};
    if (title == "Uredjaji")
        return {{"Prosecna iskoriscenost", 1}, {"Broj ulazaka", 2}, {"Prosecno zadrzavanje", 3}};
    if (title == "Redovi")
        return {{"Broj ulazaka", 3}, {"Broj ulazaka bez zadrzavanja", 4}, {"Prosecni sadrzaj", 2},
                {"Prosecno zadrzavanje", 6}};
    if (title == "Korisnicki redovi")
        return {{"Broj ulazaka", 1}, {"Prosecno zadrzavanje", 2}, {"Prosecni sadrzaj", 4},
                {"Maksimalni sadrzaj", 5}};
    return {};
}

QWidget* TAForm::CreateTablesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* selectorRow = new QWidget(page);
    selectorRow->setObjectName("TableSelectorRow");
    selectorRow->setFixedHeight(33);
    auto* rowLayout = new QHBoxLayout(selectorRow);
    rowLayout->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel("Odaberite tabelu:", selectorRow);
    Label1->setObjectName("Label1");
    Label1->setFont(PageFont());
    TabelaCB = new QComboBox(selectorRow);
    TabelaCB->setObjectName("TabelaCB");
    TabelaCB->setEditable(false);
    TabelaCB->setMinimumWidth(220);
    rowLayout->addWidget(Label1);
    rowLayout->addWidget(TabelaCB);
    rowLayout->addStretch();
    layout->addWidget(selectorRow);

    PageControl1 = new QTabWidget(page);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setFont(PageFont());
    sgTabela = new QTableWidget;
    sgTabela->setObjectName("sgTabela");
    sgTabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTabela->horizontalHeader()->hide();
    sgTabela->verticalHeader()->hide();
    sgTabela->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    auto* gridPage = new QWidget;
    gridPage->setObjectName("TabelarniPrikaz");
    auto* gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto* gridButtons = new QHBoxLayout;
    gridButtons->setContentsMargins(4, 2, 4, 2);
    KopirajTabelu = new TRoomyButton("Kopiraj", gridPage);
    KopirajTabelu->setObjectName("KopirajTabelu");
    KopirajTabelu->setToolTip("Tabela na \"clipboard\", kolone odvojene tabulatorom");
    SacuvajCSV = new TRoomyButton("Sacuvaj kao CSV...", gridPage);
    SacuvajCSV->setObjectName("SacuvajCSV");
    gridButtons->addWidget(KopirajTabelu);
    gridButtons->addWidget(SacuvajCSV);
    gridButtons->addStretch();
    gridLayout->addLayout(gridButtons);
    gridLayout->addWidget(sgTabela);
    // Hidden until a table is chosen. The copy and CSV commands read this state as "no table
    // chosen".
    sgTabela->hide();
    PageControl1->addTab(gridPage, "Tabelarni prikaz");
    // CreateChartPage makes the combo box, check boxes and buttons that the connections below use,
    // so it has to come before them.
    PageControl1->addTab(CreateChartPage(), "Grafikon");
    layout->addWidget(PageControl1);

    // activated fires only on the user's choice, not on setCurrentIndex. Code that sets an index
    // therefore calls the handler itself, as SelectFirstTable and TabelaCBChange do.
    connect(TabelaCB, &QComboBox::activated, this, [this] { RunCommand([this] { TabelaCBChange(); }); });
    connect(VrstaCB, &QComboBox::activated, this, [this] { RunCommand([this] { VrstaCBChange(); }); });
    connect(CB3d, &QCheckBox::clicked, this, [this] { RunCommand([this] { CB3dClick(); }); });
    connect(mono, &QCheckBox::clicked, this, [this] { RunCommand([this] { monoClick(); }); });
    connect(Kopiraj, &QPushButton::clicked, this, [this] { RunCommand([this] { KopirajClick(); }); });
    connect(Stampaj, &QPushButton::clicked, this, [this] { RunCommand([this] { StampajClick(); }); });
    connect(SacuvajPDF, &QPushButton::clicked, this, [this] { RunCommand([this] { SacuvajPDFClick(); }); });
    connect(KopirajTabelu, &QPushButton::clicked, this, [this] { RunCommand([this] { KopirajTabeluClick(); }); });
    connect(SacuvajCSV, &QPushButton::clicked, this, [this] { RunCommand([this] { SacuvajCSVClick(); }); });
    return page;
}

QWidget* TAForm::CreateChartPage()
{
    auto* page = new QWidget;
    page->setObjectName("Grafikon");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* options = new QWidget(page);
    options->setObjectName("OptionPanel");
    options->setFixedHeight(75);
    auto* optionsLayout = new QHBoxLayout(options);
    optionsLayout->setContentsMargins(6, 2, 6, 2);

    auto* kindGroup = new QGroupBox("Vrsta podataka", options);
    kindGroup->setObjectName("GroupBox1");
    auto* kindLayout = new QHBoxLayout(kindGroup);
    kindLayout->setContentsMargins(8, 4, 8, 6);
    VrstaCB = new QComboBox(kindGroup);
    VrstaCB->setObjectName("VrstaCB");
    VrstaCB->setMinimumWidth(240);
    kindLayout->addWidget(VrstaCB);

    auto* optionGroup = new QGroupBox("Opcije grafikona", options);
    optionGroup->setObjectName("GroupBox2");
    auto* optionLayout = new QHBoxLayout(optionGroup);
    optionLayout->setContentsMargins(8, 4, 8, 6);
    CB3d = new QCheckBox("3D", optionGroup);
    CB3d->setObjectName("CB3d");
    CB3d->setChecked(true);
    mono = new QCheckBox("Monohromatski", optionGroup);
    mono->setObjectName("mono");
    Kopiraj = new TRoomyButton("Kopiraj na \"clipboard\"", optionGroup);
    Kopiraj->setObjectName("Kopiraj");
    Stampaj = new TRoomyButton("Stampaj", optionGroup);
    Stampaj->setObjectName("Stampaj");
    SacuvajPDF = new TRoomyButton("Sacuvaj kao PDF", optionGroup);
    SacuvajPDF->setObjectName("SacuvajPDF");
    // The casts give the braced list a single element type; its order is the order of the widgets
    // in the row.
    for (QWidget* w : {static_cast<QWidget*>(CB3d), static_cast<QWidget*>(mono), static_cast<QWidget*>(Kopiraj),
                       static_cast<QWidget*>(Stampaj), static_cast<QWidget*>(SacuvajPDF)})
        optionLayout->addWidget(w);

    optionsLayout->addWidget(kindGroup);
    optionsLayout->addWidget(optionGroup);
    optionsLayout->addStretch();
    layout->addWidget(options);

    // Has to follow the two check boxes, because CreateChart ends in RestyleChart, which reads
    // both.
    CreateChart();
    layout->addWidget(chart);
    return page;
}

// Builds an empty chart with a single bar series that stays for the life of the page; later only
// its bar set is replaced. The view made near the end takes ownership of the chart.
void TAForm::CreateChart()
{
    chartModel_ = new QChart;
    chartModel_->setObjectName("chartModel");
    chartModel_->legend()->setVisible(true);
    chartModel_->legend()->setAlignment(Qt::AlignTop);
    chartModel_->setTitle(QString());
    chartModel_->setBackgroundBrush(Qt::white);
    chartModel_->setBackgroundRoundness(0);
    chartModel_->setPlotAreaBackgroundVisible(false);
    chartModel_->setAnimationOptions(QChart::NoAnimation);

    Series1 = new QBarSeries;
    Series1->setObjectName("Series1");
    Series1->setBarWidth(0.6);
    Series1->setLabelsVisible(false);   // no marks
    chartModel_->addSeries(Series1);
    axisX_ = new QBarCategoryAxis;
    axisY_ = new QValueAxis;
    axisY_->setRange(0, 1);
    axisY_->setLabelFormat("%g");   // 0.25 and 200 alike, not every label with one decimal
    // An axis must be in the chart before a series can be attached to it, hence addSeries, addAxis
    // and then attachAxis.
    chartModel_->addAxis(axisX_, Qt::AlignBottom);
    chartModel_->addAxis(axisY_, Qt::AlignLeft);
    Series1->attachAxis(axisX_);
    Series1->attachAxis(axisY_);

    chart = new QChartView(chartModel_);
    chart->setObjectName("chart");
    chart->setRenderHint(QPainter::Antialiasing);
    chart->setBackgroundBrush(Qt::white);
    // The faces have pixel positions, so they are computed again when resizing or wider axis
    // labels move the plot area.
    connect(chartModel_, &QChart::plotAreaChanged, this, [this] { Rebuild3dFaces(); });
    RestyleChart();
}

// Null pages leave an empty list. The grid is not touched here and still holds the old cells;
// HideTableGrid is the separate step that takes it from view.
void TAForm::RefillTableList(const TResultPages* pages)
{
    experiment_.reset();   // an experiment's table goes with the results it stood beside
    TabelaCB->clear();
    VrstaCB->clear();
    if (pages)
        for (const TResultTable& table : *pages)
            TabelaCB->addItem(QString::fromLatin1(table.Title.data(), static_cast<qsizetype>(table.Title.size())));
    // A combo box selects the first item added to it. Taking that back leaves no table chosen, and
    // SelectedTable gives null until the user or SelectFirstTable picks one.
    TabelaCB->setCurrentIndex(-1);
    ClearChart();
}

// Removes the bars but keeps the series and its axes, so that AddBar can start again. The axis
// categories go together with the bars, because AddBar adds one of each and bar i must stand over
// category i.
void TAForm::ClearChart()
{
    for (QAbstractSeries* series : chartModel_->series())
        if (auto* bars = qobject_cast<QBarSeries*>(series))
            bars->clear();
    ClearBarLabels();
    axisY_->setRange(0, 1);
    ClearIntervals();
    Rebuild3dFaces();
}

// An axis without categories is never laid out again and would go on showing the last labels and grid
// lines; it stays hidden until the next bar comes.
void TAForm::ClearBarLabels()
{
    axisX_->clear();
    axisX_->setVisible(false);
}

// This also turns off the copy and CSV commands, which test whether the grid is hidden.
void TAForm::HideTableGrid() { sgTabela->hide(); }

void TAForm::SelectFirstTable()
{
    if (TabelaCB->count() == 0)
        return;
    // Setting the index does not emit activated, so the handler is called directly.
    TabelaCB->setCurrentIndex(0);
    TabelaCBChange();
}

// With four pages, indexes 0 to 3 are the run's tables and 4 is the experiment's; without pages
// the experiment's table is at 0. The pointer leads into the engine's pages or into this form, so
// it is fetched anew for each command and not kept.
const TResultTable* TAForm::SelectedTable() const
{
    const TResultPages* pages = engine_.ResultPages();
    int index = TabelaCB->currentIndex();
    const int runTables = pages ? static_cast<int>(pages->size()) : 0;
    if (experiment_ && index == runTables)
        return &experimentTable_;   // the experiment's table comes after the run's
    if (!pages || index < 0 || index >= static_cast<int>(pages->size()))
        return nullptr;
    return &(*pages)[static_cast<size_t>(index)];
}

void TAForm::FillGrid(const TResultTable& table)
{
    // clear drops the items but not the dimensions, which are set next. A negative count in the
    // table becomes 0, an empty grid.
    sgTabela->clear();
    sgTabela->setColumnCount(std::max(table.Cols, 0));
    sgTabela->setRowCount(std::max(table.Rows, 0));
    sgTabela->horizontalHeader()->setDefaultSectionSize(std::max(table.ColWidth, 1));
    for (int c = 0; c < sgTabela->columnCount(); ++c)
        sgTabela->setColumnWidth(c, std::max(table.ColWidth, 1));
    const QBrush fixed = palette().button();
    for (int r = 0; r < sgTabela->rowCount(); ++r)
        for (int c = 0; c < sgTabela->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(CellText(table, c, r));
            if (r == 0 || c == 0) {   // the fixed header row and first column
                item->setBackground(fixed);
                item->setFlags(Qt::ItemIsEnabled);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            sgTabela->setItem(r, c, item);
        }
    // Column headers are longer than the columns are wide: the header row grows to show them whole.
    if (sgTabela->rowCount() > 0)
        sgTabela->resizeRowToContents(0);
}

// Empties the chart before looking for the table, so that with none chosen no old bars remain. The
// grid is filled before the chart: a cell that is no number makes VrstaCBChange throw, and by then
// the table is already on show.
void TAForm::TabelaCBChange()
{
    VrstaCB->clear();
    ClearChart();
    const TResultTable* table = SelectedTable();
    if (!table)
        return;
    sgTabela->show();
    FillGrid(*table);
    // Told apart by address, not by title, because the experiment's table has its own list of
    // kinds.
    if (table == &experimentTable_)
        for (const std::string& kind : ExperimentKinds())
            VrstaCB->addItem(QString::fromLatin1(kind.data(), static_cast<qsizetype>(kind.size())));
    else
        for (const TDataKind& kind : DataKindsFor(table->Title))
            VrstaCB->addItem(kind.Text);
    if (VrstaCB->count() > 0) {
        VrstaCB->setCurrentIndex(0);
        VrstaCBChange();
    }
}

// Adds one category and one value together and then fits the value axis to all the bars so far.
// The bar set is made with the first bar, since clearing the series has deleted the old one.
void TAForm::AddBar(const QString& label, double value)
{
    if (Series1->count() == 0) {
        auto* set = new QBarSet(QString());
        Series1->append(set);
        // A new set has the library's default colours until this call.
        RestyleChart();
    }
    QBarSet* set = Series1->barSets().first();
    // The axis keeps one category per distinct text; equal labels stay apart by invisible marks.
    QString category = label;
    // The axis ignores a category it already has, which would leave fewer labels than bars and
    // shift the later ones. Of three rows named "A" the second gets one zero-width space and the
    // third two.
    while (axisX_->categories().contains(category))
        category += QChar(0x200B);
    axisX_->append(category);
    axisX_->setVisible(true);
    set->append(value);

    // Starting both at 0 keeps the zero line, from which the bars grow, inside the range.
    double low = 0, high = 0;
    for (int i = 0; i < set->count(); ++i) {
        low = std::min(low, set->at(i));
        high = std::max(high, set->at(i));
    }
    // Equal only when all values are zero; the axis then gets a range to show instead of an empty
    // one.
    if (high == low)
        high = low + 1;
    // Headroom above the highest bar for its depth face. Nice numbers are taken over ten steps: over the
    // axis's own two they would round 100 up to 200 and leave half the chart empty.
    axisY_->setRange(low < 0 ? low * 1.15 : 0, high > 0 ? high * 1.15 : 0);
    // Set again for every bar, because applyNiceNumbers replaces the tick count with its own. A
    // highest value of 100 gives a range of 0 to 115 here, which is then rounded outwards.
    axisY_->setTickCount(11);
    axisY_->applyNiceNumbers();
}

// Recharts the chosen column from nothing. The experiment's table has its own filling and leaves
// early. Otherwise the combo box index points into the same DataKindsFor list that TabelaCBChange
// filled the box from, so both must get it for the same table.
void TAForm::VrstaCBChange()
{
    Series1->clear();
    ClearBarLabels();
    ClearIntervals();
    const TResultTable* table = SelectedTable();
    if (table && table == &experimentTable_) {
        FillExperimentChart();
        return;
    }
    std::vector<TDataKind> kinds = table ? DataKindsFor(table->Title) : std::vector<TDataKind>{};
    int kind = VrstaCB->currentIndex();
    if (!table || kind < 0 || kind >= static_cast<int>(kinds.size())) {
        // The bars are already gone, and this removes the faces that stood beside them.
        Rebuild3dFaces();
        return;
    }
    const int column = kinds[static_cast<size_t>(kind)].Column;
    struct Redraw {   // the faces follow the bars even when a bad cell ends the filling
        TAForm* form;
        // Runs on the normal way out too, after the bar width is set at the end; the faces take
        // their width from it.
        ~Redraw() { form->Rebuild3dFaces(); }
    } redraw{this};
    // Row 0 is the header, so the bars start at row 1. An empty cell counts as 0 and keeps its
    // place on the axis; text that is no number throws and ends the filling.
    for (int r = 1; r < table->Rows; ++r) {
        QString value = CellText(*table, column, r);
        AddBar(CellText(*table, 0, r), value.isEmpty() ? 0.0 : CellNumber(value));
    }
    Series1->setVisible(true);
    Series1->setName(VrstaCB->currentText());
    if (Series1->count() > 0)
        Series1->barSets().first()->setLabel(VrstaCB->currentText());
    // the axes say what they count: the rows' entity and the charted column's header
    axisX_->setTitleText(CellText(*table, 0, 0));
    axisY_->setTitleText(CellText(*table, column, 0));
    // a lone bar no wider than a third of the plot
    Series1->setBarWidth(std::min(0.6, axisX_->count() / 3.0));
}

// The 3D box needs no handling of its own, because RestyleChart ends in Rebuild3dFaces, which
// reads it.
void TAForm::CB3dClick() { RestyleChart(); }
void TAForm::monoClick() { RestyleChart(); }

// Colours the sets and axes that exist now, without touching values or ranges. A set made later
// gets its colours because AddBar calls this again.
void TAForm::RestyleChart()
{
    const bool blackAndWhite = mono->isChecked();
    for (QBarSet* set : Series1->barSets()) {
        set->setColor(blackAndWhite ? QColor(Qt::white) : kBarBlue);
        // In black and white the bars are filled with white, so the black border is what sets them
        // off from the background.
        set->setBorderColor(blackAndWhite ? QColor(Qt::black) : kBarBlue.darker(150));
    }
    const QColor ink = Qt::black;
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(axisX_), static_cast<QAbstractAxis*>(axisY_)}) {
        axis->setLabelsColor(ink);
        axis->setLinePenColor(ink);
        axis->setGridLinePen(blackAndWhite ? QPen(Qt::black, 1, Qt::DotLine) : QPen(QColor(Qt::lightGray), 1));
    }
    Rebuild3dFaces();
}

// The chart component draws flat bars; depth is added as a top and a side face beside each bar and a
// left wall, all in the chart's scene so that grabs, copies and prints carry them.
void TAForm::Rebuild3dFaces()
{
    RebuildIntervals();   // the intervals follow the bars as their faces do
    // Deleting an item also takes it out of the scene. This comes before the early returns, so
    // that switching 3D off or emptying the chart clears the old faces.
    qDeleteAll(faces_);
    faces_.clear();
    if (!CB3d->isChecked() || Series1->count() == 0)
        return;
    const QBarSet* set = Series1->barSets().first();
    const bool blackAndWhite = mono->isChecked();
    const QRectF area = chartModel_->plotArea();
    // Before the chart is first laid out there is nothing to measure; the plotAreaChanged signal
    // brings us back once there is.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const qreal w = Series1->barWidth();
    // The bar width is a share of a category, so its two edges around category 0 are mapped to the
    // scene and their distance gives the pixels.
    const qreal barPixels = chartModel_->mapToPosition(QPointF(w / 2, 0), Series1).x() -
                            chartModel_->mapToPosition(QPointF(-w / 2, 0), Series1).x();
    // About a third of the bar, within limits: a bar of 40 pixels gives 14, one of 100 would give
    // 35 and is held at 18, one of 5 is raised to 4. The faces rise by three quarters of that; y
    // is negative because it grows downwards.
    const qreal dx = std::clamp(barPixels * 0.35, 4.0, 18.0);
    const QPointF depth(dx, -dx * 0.75);

    // The chart as parent puts the polygon in its scene, and the entry in faces_ lets the next
    // rebuild delete it. The pen of width 0 stays one pixel wide at any scale.
    auto face = [&](const QPolygonF& polygon, const QBrush& brush, qreal z) {
        auto* item = new QGraphicsPolygonItem(polygon, chartModel_);
        item->setBrush(brush);
        item->setPen(QPen(blackAndWhite ? QColor(Qt::black) : kBarBlue.darker(150), 0));
        item->setZValue(z);
        faces_.append(item);
    };
    // The left wall: green with forward-diagonal hatching, black hatching in black and white.
    const QPointF bottomLeft = area.bottomLeft(), topLeft = area.topLeft();
    // A hatched brush leaves the gaps between its lines unpainted, so a plain white wall goes
    // underneath. Its z of -0.5 is below the hatching's -0.4.
    auto* wallBack = new QGraphicsPolygonItem(
        QPolygonF{bottomLeft, topLeft, topLeft + depth, bottomLeft + depth}, chartModel_);
    wallBack->setBrush(Qt::white);
    wallBack->setPen(Qt::NoPen);
    wallBack->setZValue(-0.5);
    faces_.append(wallBack);
    auto* wall = new QGraphicsPolygonItem(QPolygonF{bottomLeft, topLeft, topLeft + depth, bottomLeft + depth},
                                          chartModel_);
    wall->setBrush(QBrush(blackAndWhite ? QColor(Qt::black) : QColor(0, 128, 0), Qt::FDiagPattern));
    wall->setPen(QPen(Qt::black, 0));
    wall->setZValue(-0.4);
    faces_.append(wall);

    const QColor bar = blackAndWhite ? QColor(Qt::white) : kBarBlue;
    // Black and white has no lighter or darker shade to use, so two dot patterns of different
    // density tell the top from the side.
    const QBrush top = blackAndWhite ? QBrush(Qt::black, Qt::Dense6Pattern) : QBrush(bar.lighter(160));
    const QBrush side = blackAndWhite ? QBrush(Qt::black, Qt::Dense4Pattern) : QBrush(bar.darker(160));
    for (int i = 0; i < set->count(); ++i) {
        const qreal v = set->at(i);
        // Bar i is centred on x = i: with a width of 0.6, bar 2 reaches from 1.7 to 2.3. The third
        // corner lies on the zero line, where the side face ends.
        const QPointF tl = chartModel_->mapToPosition(QPointF(i - w / 2, v), Series1);
        const QPointF tr = chartModel_->mapToPosition(QPointF(i + w / 2, v), Series1);
        const QPointF br = chartModel_->mapToPosition(QPointF(i + w / 2, 0), Series1);
        face(QPolygonF{tl, tr, tr + depth, tl + depth}, top, 10);
        face(QPolygonF{tr, br, br + depth, tr + depth}, side, 10);
    }
}

// Draws the view into an image of its size on screen. The white fill comes first because a new
// image has undefined contents, and the painter is ended before the image is handed to the
// clipboard.
void TAForm::KopirajClick()
{
    QImage bitmap(chart->size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    chart->render(&painter);
    painter.end();
    QApplication::clipboard()->setImage(bitmap);
}

void TAForm::StampajClick()
{
    std::unique_ptr<QPrinter> printer = Printer();
    // No printer means there is nothing to print on, and the command ends without a message.
    if (!printer)
        return;
    if (printer->docName().isEmpty())
        printer->setDocName("Zorvik");
    PrintChart(*printer);
}

// Serves both paper and PDF. The smaller of the two ratios keeps the proportions and fits the
// whole chart: a page of 4800 by 6800 and a chart of 800 by 400 give min(6, 17) = 6, so 4800 by
// 2400 from the painter's origin.
void TAForm::PrintChart(QPrinter& printer)
{
    QPainter painter(&printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const qreal scale = std::min(page.width() / chart->width(), page.height() / chart->height());
    chart->render(&painter, QRectF(0, 0, chart->width() * scale, chart->height() * scale), chart->rect());
}

void TAForm::SacuvajPDFClick()
{
    const QString name = SaveName("Sacuvaj grafikon kao PDF", "PDF dokumenti (*.pdf)|*.pdf");
    if (name.isEmpty())
        return;
    // The chart is drawn to the path handed to the lambda, not to the chosen name. PrintChart's
    // painter is local, so the drawing has ended when the lambda returns.
    WriteThroughTemporary(name, [&](const QString& path) { PrintChart(*PdfPrinter(path, "Zorvik")); });
}

void TAForm::KopirajTabeluClick()
{
    const TResultTable* table = SelectedTable();
    // isHidden is true only after an explicit hide. A grid that is merely behind the chart's tab
    // still counts as shown, so copying works from there too.
    if (!table || sgTabela->isHidden())
        return;
    // The text is made from the result table and not from the grid's cells, so a selection in the
    // grid has no effect on it.
    const std::string text = ResultTableText(*table, '\t');
    QApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

// Tests the same condition as KopirajTabeluClick but tells the user when no table is chosen. An
// empty name from SaveName ends the command before anything is written.
void TAForm::SacuvajCSVClick()
{
    const TResultTable* table = SelectedTable();
    if (!table || sgTabela->isHidden()) {
        ShowMessage("Nije izabrana nijedna tabela!");
        return;
    }
    const QString name = SaveName("Sacuvaj tabelu kao CSV", "CSV tabele (*.csv)|*.csv");
    if (name.isEmpty())
        return;
    WriteFileReplacing(QFile::encodeName(name).toStdString(), ResultTableText(*table, ','));
}

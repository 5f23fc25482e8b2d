// MainSeriesPage: step plots of the series, a line series per segment and a mark where RESET or
// CLEAR began one.
#include "MainSeriesPage.h"

#include "MenuKitDialogs.h"
#include "uFileWrite.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace {

// Draws the recorded series of a run against the clock and lets the user pick, zoom and save them.
// ShowSeries takes a recorder, refills the check list and ends in Rebuild, which makes one chart
// view per ticked row; a tick by the user leads to the same Rebuild. Row i of the list stands for
// series i of the recorder, so the list must be filled in the recorder's order. The page keeps
// only a pointer to the recorder and reads it again at each rebuild and save, so ShowSeries must
// be given another recorder, or null, before the old one goes away.
QString Text(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }

QString KindWord(TSeriesKind kind)
{
    switch (kind) {
    case skQueue: return "Red";
    case skStorage: return "Skladiste";
    case skFacility: return "Uredjaj (zauzet)";
    case skSavevalue: return "Promenljiva";
    }
    return QString();
}

// Joins the kind's name and the number and leaves out the entity's own name. ShowSeries uses this
// text to find a series again in the next run's list.
QString Key(const TSeries& s) { return QString("%1%2").arg(SeriesKindName(s.Kind)).arg(s.Number); }

QString Title(const TSeries& s)
{
    return QString("%1 %2 (%3%4)").arg(KindWord(s.Kind), Text(s.Name), SeriesKindName(s.Kind)).arg(s.Number);
}

/// A chart view that zooms into the rectangle drawn with the mouse.
QChartView* StepChart(const TSeries& s, const std::vector<TSeriesSegment>& segments)
{
    auto* chart = new QChart;
    chart->setTitle(Title(s) + (s.Thinned ? " - proredjeno" : ""));
    // Starting from 0 and 1 keeps zero on the axis and the range from being empty: values 3 to 7
    // give 0 to 7, and a series of zeros gives 0 to 1. Both must be final before the loop below,
    // because the marks are drawn from lo to hi.
    std::int32_t lo = 0;
    std::int32_t hi = 1;
    for (const TSeriesPoint& p : s.Points) {
        lo = std::min(lo, p.Value);
        hi = std::max(hi, p.Value);
    }
    auto* x = new QValueAxis;
    x->setTitleText("Vreme (apsolutno)");
    x->setLabelFormat("%d");
    auto* y = new QValueAxis;
    y->setLabelFormat("%d");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const QColor colour(30, 90, 170);
    // A line of its own per segment keeps the plot from joining the last value before a RESET or
    // CLEAR to the first one after it.
    for (std::uint32_t seg = 0; seg < segments.size(); ++seg) {
        auto* line = new QLineSeries;
        line->setColor(colour);
        bool any = false;
        double last = 0;
        for (const TSeriesPoint& p : s.Points) {
            if (p.Segment != seg)
                continue;
            // With points (0, 2) and (5, 3) and a segment end of 9, the line runs (0, 2), (5, 2),
            // (5, 3), (9, 3).
            if (any)
                line->append(p.Time, last);   // the step: the old value up to the change
            line->append(p.Time, p.Value);
            last = p.Value;
            any = true;
        }
        if (!any)
            continue;
        // No later point carries the last value on, so it is drawn level up to the segment's end.
        line->append(segments[seg].End, last);
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
        // The legend has markers for a line only once the line is in the chart, so this follows
        // addSeries.
        for (QLegendMarker* marker : chart->legend()->markers(line))
            marker->setVisible(false);   // the legend names the marks of RESET and CLEAR only
        if (seg > 0) {
            // where RESET or CLEAR began the segment
            auto* mark = new QLineSeries;
            mark->setName(segments[seg].Cleared ? "CLEAR" : "RESET");
            QPen pen(Qt::red);
            pen.setStyle(Qt::DashLine);
            mark->setPen(pen);
            mark->append(segments[seg].Start, lo);
            mark->append(segments[seg].Start, hi);
            chart->addSeries(mark);
            mark->attachAxis(x);
            mark->attachAxis(y);
        }
    }
    chart->legend()->setVisible(segments.size() > 1);
    const std::int32_t start = segments.empty() ? 0 : segments.front().Start;
    // At least one clock unit wide, so that a run that ended where it began still gets a usable
    // axis.
    const std::int32_t end = segments.empty() ? 1 : std::max(segments.back().End, start + 1);
    x->setRange(start, end);
    // whole numbers on the value axis: at most about eight steps of a whole size
    y->setRange(lo, hi);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(lo);
    // The division rounds up to a whole step: a range of 20 gives 27 / 8 = 3, a range of 5 gives
    // 1. The ticks count from lo, so they fall on whole values.
    y->setTickInterval(std::max(1, (hi - lo + 7) / 8));
    auto* view = new QChartView(chart);
    view->setObjectName("Grafik" + Key(s));
    view->setRubberBand(QChartView::RectangleRubberBand);
    view->setMinimumHeight(260);
    return view;
}

}  // namespace

TSeriesPage::TSeriesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("TabKrozVreme");
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    SnimajTok = new QCheckBox("Snimaj tok kroz vreme pri simulaciji");
    SnimajTok->setObjectName("SnimajTok");
    left->addWidget(SnimajTok);
    opis_ = new QLabel;
    opis_->setObjectName("OpisSerija");
    opis_->setWordWrap(true);
    left->addWidget(opis_);
    izbor_ = new QListWidget;
    izbor_->setObjectName("IzborSerija");
    left->addWidget(izbor_, 1);
    SacuvajCSV = new QPushButton("Sacuvaj kao CSV");
    SacuvajCSV->setObjectName("SacuvajCSV");
    left->addWidget(SacuvajCSV);
    PonistiZum = new QPushButton("Ponisti zumiranje");
    PonistiZum->setObjectName("PonistiZum");
    left->addWidget(PonistiZum);
    layout->addLayout(left);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    charts_ = new QWidget;
    charts_->setObjectName("Grafici");
    chartsLayout_ = new QVBoxLayout(charts_);
    // This stretch stays the last entry of the layout; Rebuild puts the charts in before it.
    chartsLayout_->addStretch();
    scroll->setWidget(charts_);
    layout->addWidget(scroll, 1);

    // itemChanged also fires when the program changes an item, which is why ShowSeries blocks the
    // list's signals while it fills it.
    connect(izbor_, &QListWidget::itemChanged, this, &TSeriesPage::Rebuild);
    connect(SacuvajCSV, &QPushButton::clicked, this, &TSeriesPage::SaveCsvClick);
    connect(PonistiZum, &QPushButton::clicked, this, [this] {
        for (QChartView* view : charts_->findChildren<QChartView*>())
            view->chart()->zoomReset();
    });
    ShowSeries(nullptr);
}

// The ticked keys are gathered before the list is cleared and looked up while it is refilled. A
// series missing from the new run loses its tick for good, since nothing but the list remembers
// it.
void TSeriesPage::ShowSeries(const TSeriesRecorder* series)
{
    QSet<QString> chosen;
    for (int i = 0; i < izbor_->count(); ++i)
        if (izbor_->item(i)->checkState() == Qt::Checked)
            chosen.insert(izbor_->item(i)->data(Qt::UserRole).toString());
    series_ = series;
    // Without the blocker each item's setup would start a Rebuild on a half-filled list. It holds
    // to the end of the method, so Rebuild is called by hand below.
    const QSignalBlocker quiet(izbor_);
    izbor_->clear();
    if (!series_) {
        opis_->setText("Ukljucite snimanje i pokrenite simulaciju: ovde ce biti sadrzaji redova i skladista, "
                       "zauzetost uredjaja i promenljive kroz vreme.");
    } else {
        opis_->setText(QString("Serija: %1, delova (RESET, CLEAR): %2. Izaberite sta da se prikaze.")
                           .arg(series_->Series().size())
                           .arg(series_->Segments().size()));
        for (const TSeries& s : series_->Series()) {
            auto* item = new QListWidgetItem(Title(s), izbor_);
            item->setData(Qt::UserRole, Key(s));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(chosen.contains(Key(s)) ? Qt::Checked : Qt::Unchecked);
        }
    }
    SacuvajCSV->setEnabled(series_ != nullptr);
    Rebuild();
}

// Makes the charts anew from the ticks, so a zoom is lost whenever a tick changes. The old views
// go first, even when there is no recorder.
void TSeriesPage::Rebuild()
{
    for (QChartView* view : charts_->findChildren<QChartView*>())
        delete view;
    if (!series_)
        return;
    for (int i = 0; i < izbor_->count(); ++i) {
        if (izbor_->item(i)->checkState() != Qt::Checked)
            continue;
        const TSeries& s = series_->Series()[static_cast<size_t>(i)];
        // The last layout index belongs to the stretch, so each chart lands just before it and the
        // charts keep the list's order.
        chartsLayout_->insertWidget(chartsLayout_->count() - 1, StepChart(s, series_->Segments()));
    }
}

// The text comes from the recorder as a whole; the ticks in the list play no part in it.
QString TSeriesPage::SaveCsv(const QString& path) const
{
    if (!series_)
        return "Nema snimljenog toka kroz vreme.";
    const std::string why = TryWriteFileReplacing(QFile::encodeName(path).toStdString(), series_->Csv());
    return Text(why);
}

void TSeriesPage::SaveCsvClick()
{
    QFileDialog dialog(this, "Sacuvaj tok kroz vreme kao CSV", QString(), "CSV (*.csv)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("csv");
    SerbianLabels(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString why = SaveCsv(dialog.selectedFiles().first());
    if (!why.isEmpty())
        QMessageBox::warning(this, "Zorvik", "CSV nije sacuvan: " + why);
}

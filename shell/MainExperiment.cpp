// The main window's experiment: Simulacija -> Eksperiment..., the summary as the table "Eksperiment" on
// the tables page, and its chart: the means of one statistic as bars, each with its 95 % interval.
#include "Main.h"

#include "fEksperiment.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsLineItem>
#include <QMenu>
#include <QPen>
#include <QCheckBox>
#include <QTabWidget>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <filesystem>

void TAForm::CreateExperimentMenu(QMenu* simulation)
{
    simulation->addSeparator()->setObjectName("N2");
    Eksperiment1 = simulation->addAction("Eksperiment...");
    Eksperiment1->setObjectName("Eksperiment1");
    connect(Eksperiment1, &QAction::triggered, this, [this] { RunCommand([this] { Eksperiment1Click(); }); });
}

void TAForm::Eksperiment1Click()
{
    std::string source;
    for (const std::string& line : EditedSource())
        source += line + "\r\n";
    std::unique_ptr<TMSLst> listing;
    const std::filesystem::path data(dataDir_);
    if (AssembleSource(source, MessageFileSource((data / "GPSSASM.ERR").string()), listing)) {
        ShowStatus("U modelu ima gresaka");
        ShowMessage("U modelu ima gresaka!!!");
        return;
    }
    const std::string name = CurrentName();
    TExperimentSettings settings;
    settings.MessagePath = (data / "GPSS.ERR").string();
    settings.HostWidth = pcSenka->width();
    TFormEksperiment dialog(TakeAssembledModel(),
                            name.empty() ? std::string("model") : std::filesystem::path(name).filename().string() + ".gps",
                            settings, this);
    connect(&dialog, &TFormEksperiment::ExperimentFinished, this, [this, &dialog] {
        if (const TExperimentSummary* summary = dialog.Summary())
            ShowExperiment(*summary);
    });
    dialog.exec();
}

void TAForm::ShowExperiment(const TExperimentSummary& summary)
{
    experiment_ = summary;
    experimentTable_ = SummaryTable(summary, pcSenka->width());
    const TResultPages* pages = engine_.ResultPages();
    const int runTables = pages ? static_cast<int>(pages->size()) : 0;
    // the run's tables stay as they were; the experiment's is listed after them
    while (TabelaCB->count() > runTables)
        TabelaCB->removeItem(TabelaCB->count() - 1);
    TabelaCB->addItem(kExperimentTableTitle);
    TabelaCB->setCurrentIndex(runTables);
    TabelaCBChange();
    PageControl->setCurrentWidget(findChild<QWidget*>("TabGraph"));
    std::string status = "Eksperiment: zavrseno " + std::to_string(summary.Completed) + " od " +
                         std::to_string(summary.Replications) + " replikacija";
    if (!summary.Errors.empty())
        status += ", sa greskom " + std::to_string(summary.Errors.size());
    ShowStatus(status);
}

std::vector<std::string> TAForm::ExperimentKinds() const
{
    // one kind per statistic, in the order of first appearance: each charts figures of one unit
    std::vector<std::string> kinds;
    if (experiment_)
        for (const TSummaryRow& row : experiment_->Rows) {
            const std::string name = StatisticName(row.Key.Statistic);
            if (std::find(kinds.begin(), kinds.end(), name) == kinds.end())
                kinds.push_back(name);
        }
    return kinds;
}

void TAForm::FillExperimentChart()
{
    const std::vector<std::string> kinds = ExperimentKinds();
    const int kind = VrstaCB->currentIndex();
    if (!experiment_ || kind < 0 || kind >= static_cast<int>(kinds.size())) {
        Rebuild3dFaces();
        return;
    }
    double low = 0, high = 0;
    for (size_t r = 0; r < experiment_->Rows.size(); ++r) {
        const TSummaryRow& row = experiment_->Rows[r];
        if (StatisticName(row.Key.Statistic) != kinds[static_cast<size_t>(kind)])
            continue;
        const std::string& label = experimentTable_.Cells[r + 1][0];
        AddBar(QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())), row.Mean);
        intervals_.push_back(row);
        low = std::min({low, row.Mean, row.HasInterval ? row.Low : row.Mean});
        high = std::max({high, row.Mean, row.HasInterval ? row.High : row.Mean});
    }
    // room for the intervals as well as the bars, as AddBar leaves it for the bars
    if (high == low)
        high = low + 1;
    axisY_->setRange(low < 0 ? low * 1.15 : 0, high > 0 ? high * 1.15 : 0);
    axisY_->setTickCount(11);
    axisY_->applyNiceNumbers();
    Series1->setVisible(true);
    Series1->setName(VrstaCB->currentText());
    if (Series1->count() > 0)
        Series1->barSets().first()->setLabel(VrstaCB->currentText());
    Rebuild3dFaces();
}

void TAForm::ClearIntervals()
{
    intervals_.clear();
    RebuildIntervals();
}

// Qt Charts has no error bars: each interval is a line from its low to its high end with a cap at
// both, drawn in the chart's scene over the bar, so that grabs, copies and prints carry it.
void TAForm::RebuildIntervals()
{
    qDeleteAll(intervalItems_);
    intervalItems_.clear();
    const QRectF area = chartModel_->plotArea();
    if (intervals_.empty() || area.width() <= 0 || area.height() <= 0 || Series1->count() == 0)
        return;
    const QPen pen(mono->isChecked() ? QColor(Qt::black) : QColor(220, 0, 0), 2);
    const qreal cap = Series1->barWidth() / 6;
    auto line = [&](QPointF a, QPointF b) {
        auto* item = new QGraphicsLineItem(QLineF(a, b), chartModel_);
        item->setPen(pen);
        item->setZValue(20);   // over the bars and their depth faces
        intervalItems_.append(item);
    };
    for (size_t i = 0; i < intervals_.size(); ++i) {
        const TSummaryRow& row = intervals_[i];
        if (!row.HasInterval)
            continue;
        const qreal x = static_cast<qreal>(i);
        auto at = [&](qreal dx, double y) { return chartModel_->mapToPosition(QPointF(x + dx, y), Series1); };
        line(at(0, row.Low), at(0, row.High));
        line(at(-cap, row.Low), at(cap, row.Low));
        line(at(-cap, row.High), at(cap, row.High));
    }
}

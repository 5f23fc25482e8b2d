// MainSeriesPage: the page "Kroz vreme": the series of the last recorded run as step plots against the
// clock, one chart per chosen entity, with zoom, and their CSV.
#pragma once

#include "USeries.h"

#include <QWidget>

class QCheckBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QLabel;

class TSeriesPage : public QWidget {
    Q_OBJECT
public:
    explicit TSeriesPage(QWidget* parent = nullptr);

    /// Lists the series of a recorded run (none: nothing recorded yet); the charts chosen before stay
    /// chosen where the new run has them.
    void ShowSeries(const TSeriesRecorder* series);
    /// Writes the series as CSV; the reason of a failure, or empty.
    QString SaveCsv(const QString& path) const;

    QCheckBox* SnimajTok = nullptr;
    QPushButton* SacuvajCSV = nullptr;
    QPushButton* PonistiZum = nullptr;

private:
    void Rebuild();
    void SaveCsvClick();

    const TSeriesRecorder* series_ = nullptr;
    QListWidget* izbor_ = nullptr;
    QLabel* opis_ = nullptr;
    QWidget* charts_ = nullptr;
    QVBoxLayout* chartsLayout_ = nullptr;
};

// fEksperiment: the experiment dialog. It runs replications of the assembled model on worker
// threads, shows how many are done, stops them on request, and hands the summary to the window.
#pragma once

#include "UExperiment.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

class TFormEksperiment : public QDialog {
    Q_OBJECT
public:
    /// The dialog keeps its own copy of the model, which the replications read while they run.
    TFormEksperiment(TAssembledModel model, std::string modelName, TExperimentSettings settings,
                     QWidget* parent = nullptr);
    ~TFormEksperiment() override;

    /// The summary of the experiment last run here; none before the first ends.
    const TExperimentSummary* Summary() const { return summary_ ? &*summary_ : nullptr; }
    bool Running() const { return worker_.joinable(); }

signals:
    /// An experiment has ended, to its last replication or stopped; Summary() holds it.
    void ExperimentFinished();

public slots:
    void reject() override;   // closing the dialog stops a running experiment first

private:
    void PokreniClick();
    void ZaustaviClick();
    void ShowProgress(int done, int total);
    void Finish(std::vector<TReplicationResult> results, std::string failure);
    void StopAndWait();

    const TAssembledModel model_;
    const std::string modelName_;
    const TExperimentSettings settings_;
    std::optional<TExperimentSummary> summary_;
    std::thread worker_;
    std::atomic<bool> stop_{false};

    QSpinBox* BrojReplikacija = nullptr;
    QSpinBox* BrojRadnika = nullptr;
    QProgressBar* Napredak = nullptr;
    QLabel* Stanje = nullptr;
    QPushButton* Pokreni = nullptr;
    QPushButton* Zaustavi = nullptr;
    QPushButton* Zatvori = nullptr;
};

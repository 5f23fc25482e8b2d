// fEksperiment: the experiment dialog.
#include "fEksperiment.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

// Runs an experiment on a background thread while the window stays responsive. PokreniClick locks
// the inputs and starts worker_, whose progress and result come back as queued calls to
// ShowProgress and Finish, so widgets and summary_ are touched only on the window's thread. The
// worker reads the const model and settings, and stop_ is the flag through which the window asks
// it to end. A run counts as running until its thread is joined, in Finish or in StopAndWait.
TFormEksperiment::TFormEksperiment(TAssembledModel model, std::string modelName, TExperimentSettings settings,
                                   QWidget* parent)
    : QDialog(parent), model_(std::move(model)), modelName_(std::move(modelName)), settings_(std::move(settings))
{
    setObjectName("FormEksperiment");
    setWindowTitle("Eksperiment");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    BrojReplikacija = new QSpinBox(this);
    BrojReplikacija->setObjectName("BrojReplikacija");
    BrojReplikacija->setRange(1, 100000);
    BrojReplikacija->setValue(30);
    BrojRadnika = new QSpinBox(this);
    BrojRadnika->setObjectName("BrojRadnika");
    BrojRadnika->setRange(1, 1024);
    // hardware_concurrency may return 0 when the number is unknown, and then one worker is
    // offered.
    BrojRadnika->setValue(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    form->addRow("Broj replikacija:", BrojReplikacija);
    form->addRow("Broj paralelnih radnika:", BrojRadnika);
    layout->addLayout(form);

    Napredak = new QProgressBar(this);
    Napredak->setObjectName("Napredak");
    // A range of 0 to 1 shows an empty bar; 0 to 0 would show Qt's busy animation.
    Napredak->setRange(0, 1);
    Napredak->setValue(0);
    layout->addWidget(Napredak);
    Stanje = new QLabel("Replikacije su nezavisna ponavljanja modela sa drugim slucajnim brojevima.", this);
    Stanje->setObjectName("Stanje");
    Stanje->setWordWrap(true);
    layout->addWidget(Stanje);

    auto* buttons = new QHBoxLayout;
    Pokreni = new QPushButton("Pokreni", this);
    Pokreni->setObjectName("Pokreni");
    Pokreni->setDefault(true);
    Zaustavi = new QPushButton("Zaustavi", this);
    Zaustavi->setObjectName("Zaustavi");
    Zaustavi->setEnabled(false);
    Zatvori = new QPushButton("Zatvori", this);
    Zatvori->setObjectName("Zatvori");
    buttons->addStretch();
    for (QPushButton* b : {Pokreni, Zaustavi, Zatvori})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(Pokreni, &QPushButton::clicked, this, &TFormEksperiment::PokreniClick);
    connect(Zaustavi, &QPushButton::clicked, this, &TFormEksperiment::ZaustaviClick);
    connect(Zatvori, &QPushButton::clicked, this, &TFormEksperiment::reject);
}

// Destroying a joinable std::thread ends the program, and the worker still uses members of this
// object, so it must be finished before they go.
TFormEksperiment::~TFormEksperiment() { StopAndWait(); }

void TFormEksperiment::PokreniClick()
{
    // Assigning to worker_ while it is joinable would end the program.
    if (Running())
        return;
    const int count = BrojReplikacija->value();
    const int jobs = BrojRadnika->value();
    // Cleared before the thread starts, or the stop of an earlier run would carry over into this
    // one.
    stop_ = false;
    Napredak->setRange(0, count);
    Napredak->setValue(0);
    Stanje->setText("Eksperiment je u toku...");
    for (QWidget* w : {static_cast<QWidget*>(BrojReplikacija), static_cast<QWidget*>(BrojRadnika),
                       static_cast<QWidget*>(Pokreni)})
        w->setEnabled(false);
    Zaustavi->setEnabled(true);
    // The replications read only the dialog's own model and settings; what they report comes back to
    // the window's thread through its event queue.
    worker_ = std::thread([this, count, jobs] {
        std::vector<TReplicationResult> results;
        std::string failure;
        // An exception leaving a thread function ends the program, so its text is carried to
        // Finish instead.
        try {
            results = RunReplications(model_, settings_, 1, count, jobs, [this](int done, int total) {
                QMetaObject::invokeMethod(this, [this, done, total] { ShowProgress(done, total); },
                                          Qt::QueuedConnection);
            }, &stop_);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results), failure]() mutable { Finish(std::move(results), failure); },
            Qt::QueuedConnection);
    });
}

// Only asks for the stop. The inputs stay locked until Finish arrives with whatever results there
// are.
void TFormEksperiment::ZaustaviClick()
{
    stop_ = true;
    Zaustavi->setEnabled(false);
    Stanje->setText("Eksperiment se zaustavlja...");
}

void TFormEksperiment::ShowProgress(int done, int total)
{
    Napredak->setValue(done);
    Stanje->setText(QString("Zavrseno replikacija: %1 od %2").arg(done).arg(total));
}

void TFormEksperiment::Finish(std::vector<TReplicationResult> results, std::string failure)
{
    // StopAndWait may already have joined the thread while this call was waiting in the queue, and
    // a second join would throw.
    if (worker_.joinable())
        worker_.join();
    for (QWidget* w : {static_cast<QWidget*>(BrojReplikacija), static_cast<QWidget*>(BrojRadnika),
                       static_cast<QWidget*>(Pokreni)})
        w->setEnabled(true);
    Zaustavi->setEnabled(false);
    // After a failure summary_ keeps the result of an earlier run, if any, and no signal is sent.
    if (!failure.empty()) {
        Stanje->setText(QString::fromStdString("Eksperiment nije uspeo: " + failure));
        return;
    }
    // Stored before the signal below, since its receivers read Summary(). With 30 replications, 28
    // completed, 1 error and 1 not finished, the text reads "Zavrsene replikacije: 28 od 30, sa
    // greskom: 1, zaustavljene: 1".
    summary_ = Summarize(modelName_, std::move(results));
    QString text = QString("Zavrsene replikacije: %1 od %2").arg(summary_->Completed).arg(summary_->Replications);
    if (!summary_->Errors.empty())
        text += QString(", sa greskom: %1").arg(summary_->Errors.size());
    if (!summary_->NotFinished.empty())
        text += QString(", zaustavljene: %1").arg(summary_->NotFinished.size());
    Stanje->setText(text + ". Rezultati su na strani \"Tabele i grafikoni\".");
    emit ExperimentFinished();
}

void TFormEksperiment::StopAndWait()
{
    // The flag is set before the join, otherwise the window would wait for all remaining
    // replications. The join blocks the window's thread, which is why the worker's calls must stay
    // queued: a blocking call would leave both threads waiting for each other.
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

void TFormEksperiment::reject()
{
    StopAndWait();
    QDialog::reject();
}

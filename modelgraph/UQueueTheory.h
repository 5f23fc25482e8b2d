// UQueueTheory: the textbook queueing systems that a model's graph shows, and their figures set against
// a run's: M/M/1, M/D/1, M/G/1 (Pollaczek-Khinchine), M/M/c (Erlang C), D/M/1, and Erlang's loss system.
#pragma once

#include "UModelGraph.h"

#include <string>
#include <vector>

struct TRunState;

// ---- the formulas

/// Erlang's loss formula: the share of arrivals that find all c servers busy, offered load a = lambda/mu.
double ErlangB(int c, double a);
/// Erlang's delay formula: the probability of waiting in M/M/c; 1 when a >= c.
double ErlangC(int c, double a);
/// The mean number waiting in M/G/1 (Pollaczek-Khinchine) for arrival rate lambda and the service's mean
/// and variance; infinite when the load is 1 or more.
double PollaczekKhinchineLq(double lambda, double serviceMean, double serviceVariance);
/// D/M/1: the root sigma in (0, 1) of sigma = exp(-mu T (1 - sigma)), T the interval between arrivals;
/// the probability that an arrival waits.
double DM1Sigma(double interval, double serviceRate);

/// The figures of one system in the steady state.
struct TQueueFigures {
    double Utilisation = 0;   ///< per server
    double MeanQueue = 0;     ///< Lq
    double MeanWait = 0;      ///< Wq, over all arrivals
    double WaitProbability = 0;   ///< loss systems: the share of arrivals turned away
    bool Stable = true;
};

enum class TTime { Markov, Deterministic, General };

/// The figures for c servers, arrivals every `interArrival` on average (Markov or Deterministic), service
/// of mean and variance (Markov: exponential; General: M/G/1 only); loss: no waiting room.
TQueueFigures QueueFigures(TTime arrivals, double interArrival, TTime service, double serviceMean,
                           double serviceVariance, int servers, bool loss);

// ---- recognising the systems of a model

/// A time as the model writes it (GENERATE's or ADVANCE's A and B): its distribution, mean and variance
/// on the simulator's whole-number clock.
struct TTimeSpec {
    bool Known = false;
    TTime Kind = TTime::General;
    double Mean = 0;
    double Variance = 0;
    std::string Why;          ///< how it was read, in the page's words
};

struct TTheoryFigure {
    std::string Name;         ///< "iskoriscenost", …
    double Theory = 0;
    bool HasRun = false;
    double Run = 0;
    bool HasDifference = false;
    double RelativeDifference = 0;   ///< (run - theory) / theory
};

struct TTheorySystem {
    std::string Kind;         ///< "M/M/1", "M/D/1", "M/G/1", "M/M/c", "D/M/1", "M/M/c/c"
    std::string Resource;     ///< "F FIXER", "S INSPECT"
    std::string Queue;        ///< "Q BENCH"; empty for a loss system
    int Servers = 1;
    int GenerateBlock = 0;
    double ArrivalRate = 0;
    double ServiceMean = 0;
    double ServiceVariance = 0;
    bool Loss = false;
    TQueueFigures Theory;
    std::vector<TTheoryFigure> Figures;
    std::string Why;          ///< what was recognised, and from which blocks
    std::vector<std::string> Cautions;   ///< a short run, no warm-up removed, a load near 1
};

struct TTheoryReport {
    std::vector<TTheorySystem> Systems;
    std::vector<std::string> NotRecognised;   ///< why a resource or GENERATE was not taken
    bool Ran = false;
};

/// What counts as exponential: a continuous FUNCTION of RN whose points lie on -ln(1-u).
extern const char* const kExponentialRule;

/// The systems of the model; with a run, its figures beside the theory's.
TTheoryReport AnalyseTheory(const TModelGraph& graph, const TAssembledModel& model, const TRunState* run);

/// The page's text (Serbian, plain letters), one system after another.
std::string TheoryText(const TTheoryReport& report);

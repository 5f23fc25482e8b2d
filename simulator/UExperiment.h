// UExperiment: independent replications of a model, and the summary of their reports with
// confidence intervals. A replication is an ordinary run whose random streams start further along:
// replication 1 is the ordinary run itself, and nothing in the run knows that it is one of many.
#pragma once

#include "USimulator.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// ---- the random streams of the replications

/// Replication k starts every generator (k - 1) strides of kStride draws further along its own
/// stream. The multiplier 16807 has order 2^28 modulo 2^31, so a stream of odd seeds comes back to
/// its start after kStreamPeriod draws: kDisjointReplications replications of up to kStride draws
/// per generator use parts of the streams that do not overlap. 2^18 keeps a class's experiment of a
/// thousand replications apart and gives each a quarter of a million draws per generator, which
/// runs of 10^5 terminations of the usual models stay under.
inline constexpr int kStrideBits = 18;
inline constexpr std::int64_t kStride = std::int64_t{1} << kStrideBits;
inline constexpr std::int64_t kStreamPeriod = std::int64_t{1} << 28;
inline constexpr std::int64_t kDisjointReplications = kStreamPeriod / kStride;

/// The seed that `draws` draws of a generator lead to from `seed`: seed x multiplier^draws modulo
/// 2^31, the power by squaring. A seed of 0 stays 0.
std::int32_t JumpAhead(std::int32_t seed, std::int32_t multiplier, std::uint64_t draws);
/// The number of draws, below the period of the multiplier, that lead from the odd seed `from` to
/// `to`; none when `to` does not lie on the stream of `from` (or `from` is even).
std::optional<std::int64_t> DrawsBetween(std::int32_t from, std::int32_t to, std::int32_t multiplier);
/// Moves every generator of a freshly created store to the start of replication k's streams.
void StartReplication(TEntityStore& store, int replication);

// ---- the figures of one replication

/// The sections of the summary, in the order of the report.
enum class TSection : std::uint8_t { Clocks, Storages, Tables, Queues, Facilities, UserChains, Savevalues };
/// The statistics that the summary takes from a report; each belongs to one section.
enum class TStatistic : std::uint8_t {
    RelativeClock, AbsoluteClock,                      // clocks
    AverageContents, Utilisation, AverageTime,          // storages, facilities, queues, user chains
    Mean, StandardDeviation,                            // tables
    MaxContents, ZeroEntries, PercentZeros,             // queues
    Entries,                                            // facilities
    Value,                                              // savevalues
};

/// Which figure of which report: the report of the replication's n-th reporting batch, a section,
/// an entity number (0 for the clocks) and a statistic.
struct TFigureKey {
    int Report = 1;
    TSection Section = TSection::Clocks;
    std::int32_t Entity = 0;
    TStatistic Statistic = TStatistic::RelativeClock;
    bool operator==(const TFigureKey&) const = default;
};
/// The order in which the report lists them.
bool operator<(const TFigureKey& a, const TFigureKey& b);
/// The place of a statistic among its section's columns; -1 when the section has no such column.
int StatisticRank(TSection section, TStatistic statistic);
struct TFigure {
    TFigureKey Key;
    double Value = 0;
};

/// The name of a section or statistic in the summary text, and its name in JSON.
const char* SectionTitle(TSection section);
const char* SectionKey(TSection section);
const char* StatisticTitle(TStatistic statistic);
const char* StatisticKey(TStatistic statistic);
std::optional<TSection> SectionFromKey(const std::string& key);
std::optional<TStatistic> StatisticFromKey(const std::string& key);

/// What the summary needs of one replication.
struct TReplicationResult {
    int Number = 0;
    bool Finished = false;            ///< ran to its end, with or without an error; false: stopped
    int ErrorNumber = 0;              ///< the error that stopped it; 0 none
    int Reports = 0;                  ///< reports written
    /// The most draws that one of its generators made, and which ("RN1", "internal generator 2");
    /// DrawsCounted false when a generator's stream could not be followed.
    std::int64_t MostDraws = 0;
    std::string MostDrawsGenerator;
    bool DrawsCounted = true;
    std::vector<TFigure> Figures;     ///< in key order; savevalues only where not 0
    std::string Report;               ///< the report's text, when asked for
};

/// The figures that a written report shows, appended to `figures` for report number `report`.
void CollectFigures(const TRunState& run, int report, std::vector<TFigure>& figures);

// ---- running

struct TExperimentSettings {
    std::string MessagePath = "GPSS.ERR";
    int HostWidth = 800;
    bool Reference = false;           ///< the plain scan (the same results, slower)
    bool KeepReports = false;         ///< keep every replication's report text, not only the first's
};

/// Runs replication k of `model`. `stop`, when given and set, ends it at the next clock update; it
/// then has Finished false.
TReplicationResult RunReplication(const TAssembledModel& model, const TExperimentSettings& settings,
                                  int replication, const std::atomic<bool>* stop = nullptr);

/// Called after each replication, from the worker that ran it, one call at a time.
using TExperimentProgress = std::function<void(int done, int total)>;

/// Runs replications first .. first + count - 1 on `jobs` threads (at least 1), which share only
/// the model, and returns them in order of number. A replication stopped by `stop` and those not
/// started are returned with Finished false.
std::vector<TReplicationResult> RunReplications(const TAssembledModel& model,
                                                const TExperimentSettings& settings, int first,
                                                int count, int jobs,
                                                const TExperimentProgress& progress = {},
                                                const std::atomic<bool>* stop = nullptr);

// ---- the summary

/// P(T <= t) = p for Student's t with `df` degrees of freedom (df >= 1, 0 < p < 1), worked out
/// from the distribution's closed form for whole degrees of freedom.
double StudentQuantile(double p, int df);

struct TSummaryRow {
    TFigureKey Key;
    int Count = 0;                    ///< replications that have the figure
    double Mean = 0;
    double StdDev = 0;                ///< the sample standard deviation; 0 for one value
    bool HasInterval = false;         ///< an interval needs two values or more
    double Low = 0;                   ///< the 95 % confidence interval of the mean
    double High = 0;
};

struct TExperimentSummary {
    std::string ModelName;
    int Replications = 0;             ///< replications given
    int Completed = 0;                ///< those that ran to their end without an error
    std::vector<std::pair<int, int>> Errors;   ///< replication and its error number
    std::vector<int> NotFinished;     ///< replications stopped before their end
    int HighestReplication = 0;
    std::int64_t MostDraws = 0;       ///< over all replications, with where they were made
    std::string MostDrawsGenerator;
    int MostDrawsReplication = 0;
    bool DrawsCounted = true;
    std::vector<TSummaryRow> Rows;    ///< in the report's order
};

/// The summary of a set of replications, whatever order they come in; replications stopped by an
/// error or before their end give no figures.
TExperimentSummary Summarize(const std::string& modelName, std::vector<TReplicationResult> results);
/// The summary as text: the experiment, the streams, then one section per entity kind.
std::string SummaryText(const TExperimentSummary& summary);

/// The title of the summary's result table.
inline constexpr const char* kExperimentTableTitle = "Eksperiment";
/// The summary as a result table: per row of the summary the entity (with the report's number when
/// there are several), the statistic's name, n, the mean, the standard deviation and the interval's
/// ends, the reals rounded to 3 decimals; row r holds summary row r - 1. The column width derives
/// from the host width as the run's own tables do.
TResultTable SummaryTable(const TExperimentSummary& summary, int hostWidth);
/// The name of a statistic in the window, as the run's result tables head their columns.
const char* StatisticName(TStatistic statistic);

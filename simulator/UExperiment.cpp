// UExperiment: the random streams of the replications, the figures of a report, and the workers
// that run replications side by side.
#include "UExperiment.h"

#include "UReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

// {====== the streams

namespace {

constexpr std::uint64_t kModulusMask = 0x7fffffffu;   // arithmetic modulo 2^31

// Two operands below 2^31 give a product below 2^62, so nothing is lost before the mask takes the
// remainder.
std::uint64_t Times(std::uint64_t a, std::uint64_t b) { return (a * b) & kModulusMask; }

// Square and multiply: base runs through the powers base^1, base^2, base^4 and so on, and result
// takes those whose bit is set in the exponent. For exponent 5, binary 101, it takes base^1 and
// base^4. An exponent of 0 gives 1.
std::uint64_t Power(std::uint64_t base, std::uint64_t exponent)
{
    std::uint64_t result = 1;
    for (base &= kModulusMask; exponent != 0; exponent >>= 1) {
        if (exponent & 1)
            result = Times(result, base);
        base = Times(base, base);
    }
    return result;
}

/// The inverse of an odd number modulo 2^31: each Newton step doubles the bits that are right.
std::uint64_t Inverse(std::uint64_t odd)
{
    std::uint64_t x = odd;   // right to 3 bits, as an odd number is its own inverse modulo 8
    // The right bits go 3, 6, 12, 24, 48, so four steps already cover the 31 bits. Adding 2^31
    // before the subtraction keeps the unsigned value from going below zero. For odd = 3 the first
    // step gives -21 modulo 2^31, and 3 x -21 = -63, which is 1 modulo 64.
    for (int i = 0; i < 5; ++i)
        x = Times(x, (2 + (kModulusMask + 1) - Times(odd, x)) & kModulusMask);
    return x;
}

/// The order of an odd multiplier modulo 2^31 is a power of two: its exponent.
int OrderBits(std::uint64_t multiplier)
{
    int bits = 0;
    // Each squaring halves the order, so the squarings needed to reach 1 are the exponent: 0 for
    // the multiplier 1, and 1 for 2^31 - 1, whose square is 1. An even multiplier would end at 0
    // and never reach 1, so callers must pass an odd one.
    for (std::uint64_t m = multiplier & kModulusMask; m != 1; m = Times(m, m))
        ++bits;
    return bits;
}

}  // namespace

std::int32_t JumpAhead(std::int32_t seed, std::int32_t multiplier, std::uint64_t draws)
{
    // Going through uint32 takes the bit pattern without extending the sign. The masked result is
    // below 2^31 and so fits a non-negative int32: seed 1 with multiplier 16807 and 2 draws gives
    // 282475249.
    const auto s = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) & kModulusMask;
    const auto m = static_cast<std::uint64_t>(static_cast<std::uint32_t>(multiplier));
    return static_cast<std::int32_t>(Times(s, Power(m, draws)));
}

std::optional<std::int64_t> DrawsBetween(std::int32_t from, std::int32_t to, std::int32_t multiplier)
{
    // Even numbers have no inverse modulo 2^31, and OrderBits would not end on an even multiplier,
    // so this test has to come before both are used.
    if (from <= 0 || to <= 0 || (from & 1) == 0 || (to & 1) == 0 || (multiplier & 1) == 0)
        return std::nullopt;
    const auto m = static_cast<std::uint64_t>(static_cast<std::uint32_t>(multiplier)) & kModulusMask;
    const int bits = OrderBits(m);
    // The stream's seeds form a cyclic group of order 2^bits: the draws are found one bit at a
    // time, each by whether what is left, raised to the right power of two, is 1.
    std::uint64_t left = Times(static_cast<std::uint64_t>(to), Inverse(static_cast<std::uint64_t>(from)));
    // Inverse of the multiplier's power for the bit under test. It is squared at the end of every
    // round, whether the bit was set or not, to stay in step with i.
    std::uint64_t stepBack = Inverse(m);   // multiplier^-(2^i)
    std::int64_t draws = 0;
    // Works from the lowest bit up. With bits = 3 and 5 draws, left is m^5: its 4th power is not
    // 1, so bit 0 is set and left becomes m^4; the square of that is 1, so bit 1 stays clear; m^4
    // itself is not 1, so bit 2 is set and left becomes 1. The answer is 1 + 4 = 5.
    for (int i = 0; i < bits; ++i) {
        std::uint64_t probe = left;
        for (int j = i + 1; j < bits; ++j)
            probe = Times(probe, probe);
        if (probe != 1) {
            draws |= std::int64_t{1} << i;
            // Dividing out the bit just found makes left a power whose exponent has its low i + 1
            // bits clear, which the next probe relies on.
            left = Times(left, stepBack);
        }
        stepBack = Times(stepBack, stepBack);
    }
    if (left != 1)
        return std::nullopt;   // not a power of the multiplier
    return draws;
}

void StartReplication(TEntityStore& store, int replication)
{
    // Replication 1 keeps the seeds as they are. Returning here also keeps replication - 1 from
    // turning negative and then into a huge unsigned count.
    if (replication <= 1)
        return;
    // Replication 3, for instance, starts 2 x 262144 = 524288 draws along.
    const auto draws = static_cast<std::uint64_t>(replication - 1) * static_cast<std::uint64_t>(kStride);
    for (auto* table : {&store.RnGenerators, &store.InternalGenerators})
        for (std::int32_t n = 0; n <= table->Capacity; ++n) {
            TRandomGenerator& g = (*table)[n];
            // The jump is relative to the current seed, so a second call on the same store would
            // move the streams on again: call it once, after the seeds are set and before anything
            // is drawn.
            g.Seed = JumpAhead(g.Seed, g.Multiplier, draws);
        }
}

namespace {

/// Follows the generators of a run from their seeds: the draws between two looks at a stream are
/// the steps between its seeds, exact as long as fewer than a period's worth come between.
class TDrawCounter {
public:
    explicit TDrawCounter(const TEntityStore& store)
    {
        Start(store.RnGenerators, false, "RN");
        Start(store.InternalGenerators, true, "internal generator ");
    }
    // Adds the draws since the previous look to each stream and remembers the new seed as the next
    // starting point.
    void Look(const TEntityStore& store)
    {
        for (TStream& s : streams_) {
            const auto& table = s.Internal ? store.InternalGenerators : store.RnGenerators;
            const std::int32_t seed = table[s.Number].Seed;
            if (seed == s.Seed)
                continue;
            // When no number of draws joins the two seeds, the count for this stretch is lost:
            // counted_ goes false and stays so, while counting resumes from the new seed.
            if (auto d = DrawsBetween(s.Seed, seed, table[s.Number].Multiplier))
                s.Draws += *d;
            else
                counted_ = false;
            s.Seed = seed;
        }
    }
    // Expects a result whose MostDraws is still 0. The strict comparison lets the first stream win
    // a tie, with the RN generators ahead of the internal ones, and leaves the name empty when
    // nothing was drawn.
    void Report(TReplicationResult& result) const
    {
        result.DrawsCounted = counted_;
        for (const TStream& s : streams_)
            if (s.Draws > result.MostDraws) {
                result.MostDraws = s.Draws;
                result.MostDrawsGenerator = s.Name;
            }
    }

private:
    struct TStream {
        std::string Name;
        bool Internal = false;
        std::int32_t Number = 0;
        // The seed at the latest look, not the one the run started with.
        std::int32_t Seed = 0;
        std::int64_t Draws = 0;
    };
    void Start(const TEntityTable<TRandomGenerator>& table, bool internal, const std::string& prefix)
    {
        // a generator with seed 0 yields 0 for ever, and generators added later start at 0
        for (std::int32_t n = 1; n <= table.Capacity; ++n)
            if (table[n].Seed != 0)
                streams_.push_back({prefix + std::to_string(n), internal, n, table[n].Seed, 0});
    }
    std::vector<TStream> streams_;
    bool counted_ = true;
};

}  // namespace

// }======

// {====== names and figures

namespace {

struct TSectionName {
    const char* Title;
    const char* Key;
};
// Indexed by the value of TSection, so the entries must stay in the order of its enumerators.
constexpr std::array<TSectionName, 7> kSections{{
    {"Clocks", "clocks"},
    {"Storages", "storages"},
    {"Tables", "tables"},
    {"Queues", "queues"},
    {"Facilities", "facilities"},
    {"User chains", "userChains"},
    {"SaveValues", "savevalues"},
}};
// Indexed by the value of TStatistic, under the same rule: a new enumerator needs its entry at the
// same place here.
constexpr std::array<TSectionName, 12> kStatistics{{
    {"Relative clock", "relativeClock"},
    {"Absolute clock", "absoluteClock"},
    {"Average contents", "averageContents"},
    {"Average utilisation", "utilisation"},
    {"Average time/tran", "averageTime"},
    {"Mean argument", "mean"},
    {"Standard deviation", "standardDeviation"},
    {"Maximum contents", "maxContents"},
    {"Zero entries", "zeroEntries"},
    {"Percent zeros", "percentZeros"},
    {"Number entries", "entries"},
    {"Value", "value"},
}};

// Compares the whole key, case included, and turns the index found into the enumerator, which
// again relies on the tables following the enums.
template <typename Enum, size_t N>
std::optional<Enum> FromKey(const std::array<TSectionName, N>& names, const std::string& key)
{
    for (size_t i = 0; i < N; ++i)
        if (key == names[i].Key)
            return static_cast<Enum>(i);
    return std::nullopt;
}

// Table slots may be empty; those are skipped, and numbering starts at 1.
template <typename Record, typename Visit>
void ForEachRecord(const TRecordTable<Record>& table, Visit visit)
{
    for (std::int32_t n = 1; n <= table.Capacity; ++n)
        if (const Record* record = table[n].get())
            visit(n, *record);
}

}  // namespace

int StatisticRank(TSection section, TStatistic statistic)
{
    // the report's column order, which differs from one section to another
    using S = TStatistic;
    // The rows follow the order of TSection. The same statistic can stand at different places:
    // AverageTime has rank 2 for storages, 4 for queues and 0 for user chains.
    static constexpr std::array<std::array<S, 5>, 7> kOrder{{
        {S::RelativeClock, S::AbsoluteClock},
        {S::AverageContents, S::Utilisation, S::AverageTime},
        {S::Mean, S::StandardDeviation},
        {S::MaxContents, S::AverageContents, S::ZeroEntries, S::PercentZeros, S::AverageTime},
        {S::Utilisation, S::Entries, S::AverageTime},
        {S::AverageTime, S::AverageContents},
        {S::Value},
    }};
    const auto& order = kOrder[static_cast<size_t>(section)];
    const auto at = std::find(order.begin(), order.end(), statistic);
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

// The entity comes before the statistic, so the figures of one entity stay together. The statistic
// itself comes last to tell apart two that share a rank, since keys that are equivalent here would
// merge in the sets and maps of the summary.
bool operator<(const TFigureKey& a, const TFigureKey& b)
{
    const auto rankA = StatisticRank(a.Section, a.Statistic);
    const auto rankB = StatisticRank(b.Section, b.Statistic);
    return std::tie(a.Report, a.Section, a.Entity, rankA, a.Statistic) <
           std::tie(b.Report, b.Section, b.Entity, rankB, b.Statistic);
}

const char* SectionTitle(TSection section) { return kSections[static_cast<size_t>(section)].Title; }
const char* SectionKey(TSection section) { return kSections[static_cast<size_t>(section)].Key; }
const char* StatisticTitle(TStatistic statistic) { return kStatistics[static_cast<size_t>(statistic)].Title; }
const char* StatisticKey(TStatistic statistic) { return kStatistics[static_cast<size_t>(statistic)].Key; }
std::optional<TSection> SectionFromKey(const std::string& key) { return FromKey<TSection>(kSections, key); }
std::optional<TStatistic> StatisticFromKey(const std::string& key) { return FromKey<TStatistic>(kStatistics, key); }

// Sections, entities and the values in each list are added in the order of operator<, so the lists
// below must be changed together with kOrder.
void CollectFigures(const TRunState& run, int report, std::vector<TFigure>& figures)
{
    using S = TStatistic;
    const TEntityStore& store = run.Store;
    auto add = [&](TSection section, std::int32_t entity, std::initializer_list<std::pair<S, double>> values) {
        // A figure left out here makes its summary row count fewer replications than its
        // neighbours.
        for (const auto& [statistic, value] : values)
            if (std::isfinite(value))   // an average of a run gone wild is no figure to average
                figures.push_back({{report, section, entity, statistic}, value});
    };
    add(TSection::Clocks, 0, {{S::RelativeClock, run.RelativeClock}, {S::AbsoluteClock, run.AbsoluteClock}});
    ForEachRecord(store.Storages, [&](std::int32_t n, const TStorage& s) {
        add(TSection::Storages, n,
            {{S::AverageContents, s.AverageContents()}, {S::Utilisation, s.Utilisation()}, {S::AverageTime, s.AverageTime()}});
    });
    ForEachRecord(store.Tables, [&](std::int32_t n, const TTableEntity& t) {
        add(TSection::Tables, n, {{S::Mean, t.Mean}, {S::StandardDeviation, TableStandardDeviation(t)}});
    });
    ForEachRecord(store.Queues, [&](std::int32_t n, const TQueueEntity& q) {
        add(TSection::Queues, n,
            {{S::MaxContents, q.MaxContents}, {S::AverageContents, q.AverageContents()},
             {S::ZeroEntries, q.ZeroEntries}, {S::PercentZeros, QueuePercentZeros(q)}, {S::AverageTime, q.AverageTime()}});
    });
    ForEachRecord(store.Facilities, [&](std::int32_t n, const TFacility& f) {
        add(TSection::Facilities, n,
            {{S::Utilisation, f.Utilisation()}, {S::Entries, f.Entries}, {S::AverageTime, f.AverageTime()}});
    });
    ForEachRecord(store.UserChains, [&](std::int32_t n, const TUserChain& c) {
        add(TSection::UserChains, n, {{S::AverageTime, c.AverageTime()}, {S::AverageContents, c.AverageContents()}});
    });
    // Zero savevalues are left out to keep the list short; Summarize puts the zeros back where
    // another replication has the savevalue.
    for (std::int32_t n = 1; n <= store.Savevalues.Capacity; ++n)
        if (store.Savevalues[n] != 0)
            add(TSection::Savevalues, n, {{S::Value, store.Savevalues[n]}});
}

// }======

// {====== running

namespace {

/// A replication's host: nothing is shown, as the summary tells which replications stopped and why.
class TReplicationHost : public TSimulatorHost {
public:
    explicit TReplicationHost(int width) : width_(width) {}
    void ShowMessage(const std::string&) override {}
    void Beep() override {}
    int HostWidth() const override { return width_; }

private:
    int width_;
};

/// Clock updates between two looks at the streams: often enough that no stream can run a whole
/// period between them, seldom enough to cost nothing.
constexpr unsigned kLookEvery = 1024;

}  // namespace

TReplicationResult RunReplication(const TAssembledModel& model, const TExperimentSettings& settings,
                                  int replication, const std::atomic<bool>* stop)
{
    TReplicationResult result;
    result.Number = replication;
    TReplicationHost host(settings.HostWidth);
    auto run = std::make_unique<TRunState>();
    run->Reference = settings.Reference;
    InitRun(*run, host, model, settings.MessagePath);
    // Needs the seeds that InitRun has put into the store, and must come before the first draw.
    StartReplication(run->Store, replication);

    // Created after the jump, so that the strides skipped by StartReplication do not count as
    // draws.
    TDrawCounter draws(run->Store);
    unsigned updates = 0;
    bool stopped = false;
    RunBatches(
        *run,
        [&](TRunState& r) {
            // Relaxed order is enough, as the flag carries no other data with it.
            if (stop && stop->load(std::memory_order_relaxed)) {
                stopped = true;
                return false;
            }
            if (++updates % kLookEvery == 0)
                draws.Look(r.Store);
            return true;
        },
        [&](const TRunState& r) { CollectFigures(r, ++result.Reports, result.Figures); });
    // Catches the draws since the last regular look: after 1500 updates, those of the final 476.
    draws.Look(run->Store);
    draws.Report(result);

    // A run that ended with an error still counts as finished; ErrorNumber tells the two apart.
    result.Finished = !stopped;
    result.ErrorNumber = run->ErrorNumber;
    if ((replication == 1 || settings.KeepReports) && run->ReportLines)
        result.Report = run->ReportLines->Text();
    return result;
}

std::vector<TReplicationResult> RunReplications(const TAssembledModel& model,
                                                const TExperimentSettings& settings, int first,
                                                int count, int jobs, const TExperimentProgress& progress,
                                                const std::atomic<bool>* stop)
{
    count = std::max(count, 0);
    std::vector<TReplicationResult> results(static_cast<size_t>(count));
    // Numbers are set in advance, so a replication that never starts still comes back with its
    // number and with Finished false.
    for (int i = 0; i < count; ++i)
        results[static_cast<size_t>(i)].Number = first + i;

    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::exception_ptr failure;
    int done = 0;
    auto work = [&] {
        for (;;) {
            // Each index is handed out once, so workers write to different elements and need no
            // lock for the results. The counter runs past count as the workers finish, hence the
            // comparison below.
            const int i = next.fetch_add(1);
            if (i >= count || failed.load() || (stop && stop->load()))
                return;
            try {
                results[static_cast<size_t>(i)] = RunReplication(model, settings, first + i, stop);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so the first one
                // is kept for the caller. The other workers finish the replication they are on and
                // then see failed.
                std::lock_guard<std::mutex> hold(lock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
                return;
            }
            // Holding the lock through the callback makes the calls come one at a time with done
            // rising by 1. A slow callback therefore holds up other workers that finish meanwhile.
            std::lock_guard<std::mutex> hold(lock);
            ++done;
            if (progress)
                progress(done, count);
        }
    };
    // The upper bound is at least 1 even for no replications, as std::clamp needs bounds in order.
    // Asking for 8 jobs with 3 replications starts 3 threads.
    jobs = std::clamp(jobs, 1, std::max(count, 1));
    // With one job the work runs on the calling thread, and no thread is created.
    if (jobs == 1) {
        work();
    } else {
        std::vector<std::thread> workers;
        for (int j = 0; j < jobs; ++j)
            workers.emplace_back(work);
        // All workers must be joined before failure and results are read; after that no lock is
        // needed.
        for (std::thread& w : workers)
            w.join();
    }
    if (failure)
        std::rethrow_exception(failure);
    return results;
}

// }======

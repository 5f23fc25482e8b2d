// USeries: a run's queues, storages, facilities and savevalues over time, recorded as step
// functions of the absolute clock while an ordinary run goes on, in bounded memory.
#pragma once

#include "USimulator.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// What a series follows, by the SNA that reads it: Q contents of a queue, S of a storage, F a
/// facility's busy state, X a savevalue.
enum TSeriesKind : std::uint8_t { skQueue, skStorage, skFacility, skSavevalue };

/// The SNA name of a kind: "Q", "S", "F", "X".
const char* SeriesKindName(TSeriesKind kind);

/// The value holds from Time until the next point's Time (or the end of its segment).
struct TSeriesPoint {
    std::int32_t Time = 0;            ///< absolute clock
    std::int32_t Value = 0;
    std::uint32_t Segment = 0;
};

struct TSeries {
    TSeriesKind Kind = skQueue;
    std::int32_t Number = 0;
    std::string Name;                 ///< its name in the model, or its number
    std::vector<TSeriesPoint> Points; ///< in time order
    bool Thinned = false;             ///< some changes were let go: each interval keeps its least and greatest
};

/// A part of the run between two resets of the statistics: the first begins with the run, each
/// RESET or CLEAR begins another.
struct TSeriesSegment {
    std::int32_t Start = 0;           ///< absolute clock
    std::int32_t End = 0;
    int Batch = 0;                    ///< the START batch that began it
    bool Cleared = false;             ///< begun by CLEAR; otherwise by RESET (or the run's start)
};

/// Records the series of a run. Its Sample is a `goOn` of RunBatches: it sees every clock time once
/// its scan is done, which is the state that holds until the next.
class TSeriesRecorder {
public:
    static constexpr size_t kDefaultCap = 50'000;   ///< points a series keeps before it is thinned
    static constexpr size_t kDefaultIntervals = 2'000;   ///< intervals a thinned series keeps two points of

    explicit TSeriesRecorder(size_t cap = kDefaultCap, size_t intervals = kDefaultIntervals);

    /// Records what changed since the last sample; always true (the run goes on).
    bool Sample(const TRunState& run);

    const std::vector<TSeries>& Series() const { return series_; }
    const std::vector<TSeriesSegment>& Segments() const { return segments_; }
    /// Points held, over every series: what the memory follows.
    size_t PointCount() const;

    /// The mean of a series over [from, to) of one segment, each value weighted by the time it held;
    /// 0 for an empty span.
    double TimeWeightedMean(const TSeries& s, std::uint32_t segment, std::int32_t from, std::int32_t to) const;

    /// Every series as CSV: "entity,number,name,segment,clock,value", a row per point.
    std::string Csv() const;

private:
    /// An entity whose value is read at every sample.
    struct TWatch {
        TSeriesKind Kind = skQueue;
        std::int32_t Number = 0;
        int Series = -1;              ///< none until its record exists (a savevalue: until not 0)
    };
    /// The entities the model's blocks name by plain numbers, and those that exist, as a batch begins.
    void WatchBatch(const TRunState& run);
    void Watch(TSeriesKind kind, std::int32_t n);
    /// Every entity of a kind whose blocks name one through a parameter or an SNA.
    void WatchEvery(const TRunState& run, TSeriesKind kind);
    void Read(const TRunState& run, TWatch& w);
    void Add(TSeries& s, std::int32_t time, std::int32_t value);
    void Thin(TSeries& s);
    void NewSegment(const TRunState& run, bool cleared);

    size_t cap_;
    size_t intervals_;
    std::vector<TSeries> series_;
    std::vector<TSeriesSegment> segments_;
    std::vector<TWatch> watches_;
    std::array<std::vector<int>, 4> watched_;   ///< by kind and entity number: its watch, -1 none
    std::array<bool, 4> every_{};               ///< kinds read in full at every sample
    int lastCursor_ = -1;
};

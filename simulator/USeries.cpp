// USeries: recording a run's series as it goes, and thinning a series that grows too long.
#include "USeries.h"

#include "UProbe.h"

#include <algorithm>

// Follows queues, storages, facilities and savevalues over a run by comparing each watched
// entity's value with the last point of its series and adding a point where it differs. Sample
// drives this: a moved statement cursor makes WatchBatch open a segment if one is due and pick the
// entities to watch, then Read turns watches into points through Add, which calls Thin once a
// series exceeds the cap. Read and Add stamp points with the last segment, so segments_ must have
// an entry before they run. TimeWeightedMean and Csv work on what was gathered.
const char* SeriesKindName(TSeriesKind kind)
{
    // Indexed by the enum's value, so the order must stay that of TSeriesKind.
    static constexpr const char* kNames[] = {"Q", "S", "F", "X"};
    return kNames[kind];
}

// Thin can keep three points per interval and a few more at segment boundaries, so the cap is held
// above that, or a series would be thinned again almost at once. With 100 intervals the floor is
// 416, and a cap of 2000 stands. At least one interval is needed because Thin divides by it.
TSeriesRecorder::TSeriesRecorder(size_t cap, size_t intervals)
    : cap_(std::max<size_t>(cap, 4 * intervals + 16)), intervals_(std::max<size_t>(intervals, 1))
{
}

size_t TSeriesRecorder::PointCount() const
{
    size_t n = 0;
    for (const TSeries& s : series_)
        n += s.Points.size();
    return n;
}

void TSeriesRecorder::NewSegment(const TRunState& run, bool cleared)
{
    segments_.push_back({run.AbsoluteClock, run.AbsoluteClock, RunningBatch(run), cleared});
}

bool TSeriesRecorder::Sample(const TRunState& run)
{
    // This must come first: it creates the first segment, which the next line relies on, and a new
    // segment opened here leaves the old one's End at its last sample.
    if (segments_.empty() || run.StatementCursor != lastCursor_)
        WatchBatch(run);
    segments_.back().End = run.AbsoluteClock;
    // Entities of these kinds can come into being during a batch, so their tables are searched
    // again before the watches are read.
    for (int kind = 0; kind < 4; ++kind)
        if (every_[static_cast<size_t>(kind)])
            WatchEvery(run, static_cast<TSeriesKind>(kind));
    for (TWatch& w : watches_)
        Read(run, w);
    return true;
}

void TSeriesRecorder::WatchBatch(const TRunState& run)
{
    if (segments_.empty()) {
        NewSegment(run, false);
    } else if (run.Model) {
        // a new batch: its RESET or CLEAR, if any, has set the statistics back
        bool reset = false;
        bool cleared = false;
        const int last = std::min(run.StatementCursor, run.Model->StatementCount());
        // Looks at the statements passed since the last sample: a cursor going from 5 to 8 checks
        // 6, 7 and 8. RESET and CLEAR found together give one segment, marked as cleared.
        for (int i = std::max(lastCursor_, 0) + 1; i <= last; ++i) {
            const std::int32_t type = run.Model->Statement(i).StatementType;
            reset = reset || type == stReset;
            cleared = cleared || type == stClear;
        }
        if (reset || cleared)
            NewSegment(run, cleared);
    }
    lastCursor_ = run.StatementCursor;
    // Only QUEUE and DEPART change a queue's contents, ENTER and LEAVE a storage's, SEIZE and
    // RELEASE a facility, SAVEVALUE a savevalue (and the statements between batches): the entities
    // those blocks name are the ones to read. A block that names its entity otherwise than by a
    // plain number has its kind read in full.
    const auto& blocks = run.Store.Blocks;
    for (std::int32_t n = 1; n <= blocks.Capacity; ++n) {
        const TBlock* b = blocks[n].get();
        if (!b)
            continue;
        TSeriesKind kind;
        switch (b->BlockType) {
        case stQueue: case stDepart: kind = skQueue; break;
        case stEnter: case stLeave: kind = skStorage; break;
        case stSeize: case stRelease: kind = skFacility; break;
        case stSavevalue: kind = skSavevalue; break;
        default: continue;
        }
        const TBlockOperand& a = b->Operands[1];
        std::int32_t number = 0;
        if (kind == skSavevalue && a.OperandKind == boSna && a.Sna.SnaCode == snaX && a.Sna.ArgMode == 0)
            Watch(kind, a.Sna.ArgValue);
        else if (a.OperandKind == boConstant ? (number = a.Constant, true)
                 : a.OperandKind == boEntity && a.RefMode == 0 ? (number = a.RefValue, true) : false)
            Watch(kind, number);
        else
            every_[kind] = true;
    }
    // Entities that already exist are watched too, whether or not a block names them by number.
    for (int kind = 0; kind < 4; ++kind)
        WatchEvery(run, static_cast<TSeriesKind>(kind));
}

void TSeriesRecorder::Watch(TSeriesKind kind, std::int32_t n)
{
    if (n < 0)
        return;
    std::vector<int>& index = watched_[kind];
    const size_t slot = static_cast<size_t>(n);
    // Slots added by growth hold -1, meaning no watch. Number 7 on an empty index makes eight
    // slots, of which 0 to 6 stay at -1.
    if (slot >= index.size())
        index.resize(slot + 1, -1);
    // QUEUE and DEPART usually name the same entity; the second call ends here, so it gets one
    // watch and one series.
    if (index[slot] >= 0)
        return;
    index[slot] = static_cast<int>(watches_.size());
    watches_.push_back({kind, n, -1});
}

void TSeriesRecorder::WatchEvery(const TRunState& run, TSeriesKind kind)
{
    const TEntityStore& st = run.Store;
    const auto all = [&](const auto& table) {
        for (size_t n = 0; n < table.Slots.size(); ++n)
            if (table.Slots[n])
                Watch(kind, static_cast<std::int32_t>(n));
    };
    switch (kind) {
    case skQueue: all(st.Queues); break;
    case skStorage: all(st.Storages); break;
    case skFacility: all(st.Facilities); break;
    case skSavevalue: all(st.Savevalues); break;
    }
}

void TSeriesRecorder::Read(const TRunState& run, TWatch& w)
{
    const TEntityStore& st = run.Store;
    const auto record = [&](const auto& table) { return table.Holds(w.Number) ? table[w.Number].get() : nullptr; };
    std::int32_t value = 0;
    bool exists = true;
    switch (w.Kind) {
    case skQueue: {
        const TQueueEntity* q = record(st.Queues);
        exists = q;
        value = q ? q->Contents : 0;
        break;
    }
    case skStorage: {
        const TStorage* s = record(st.Storages);
        exists = s;
        value = s ? s->Contents : 0;
        break;
    }
    case skFacility: {
        const TFacility* f = record(st.Facilities);
        exists = f;
        value = f ? f->Busy : 0;
        break;
    }
    case skSavevalue:
        value = st.Savevalues.Holds(w.Number) ? st.Savevalues[w.Number] : 0;
        // A savevalue of 0 counts as not yet used, which delays its series; once the series
        // exists, a return to 0 is recorded like any other value.
        exists = value != 0;
        break;
    }
    const auto segment = static_cast<std::uint32_t>(segments_.size() - 1);
    if (w.Series < 0) {
        if (!exists)
            return;
        static constexpr int kClasses[] = {scQueue, scStorage, scFacility, scSavevalue};
        // An index is kept rather than a pointer, because series_ may move its elements as it
        // grows.
        w.Series = static_cast<int>(series_.size());
        series_.push_back({w.Kind, w.Number, EntityLabel(run, kClasses[w.Kind], w.Number), {}, false});
        // before its first use it read 0
        if (run.AbsoluteClock > segments_.back().Start)
            Add(series_.back(), segments_.back().Start, 0);
    }
    TSeries& s = series_[static_cast<size_t>(w.Series)];
    // A new segment gets a point even when the value is unchanged, since TimeWeightedMean skips
    // the points of other segments.
    if (s.Points.empty() || s.Points.back().Value != value || s.Points.back().Segment != segment)
        Add(s, run.AbsoluteClock, value);
}

void TSeriesRecorder::Add(TSeries& s, std::int32_t time, std::int32_t value)
{
    const auto segment = static_cast<std::uint32_t>(segments_.size() - 1);
    std::vector<TSeriesPoint>& p = s.Points;
    if (!p.empty() && p.back().Segment == segment && p.back().Time == time) {
        // a change within one clock time: only its last value holds for any time
        p.back().Value = value;
        // With (10, 1) and (20, 2) held, a further value of 1 at clock 20 makes the last point
        // repeat the one before, so it goes. The segment test protects a segment's opening point.
        if (p.size() >= 2 && p[p.size() - 2].Segment == segment && p[p.size() - 2].Value == value)
            p.pop_back();
        return;
    }
    p.push_back({time, value, segment});
    if (p.size() > cap_)
        Thin(s);
}

void TSeriesRecorder::Thin(TSeries& s)
{
    std::vector<TSeriesPoint>& p = s.Points;
    const std::int64_t first = p.front().Time;
    // Both ends count, and the width is rounded up so that there are no more than intervals_
    // intervals: times 0 to 4000 with 100 intervals give a span of 4001 and a width of 41.
    const std::int64_t span = static_cast<std::int64_t>(p.back().Time) - first + 1;
    const std::int64_t width = std::max<std::int64_t>(1, (span + static_cast<std::int64_t>(intervals_) - 1) /
                                                             static_cast<std::int64_t>(intervals_));
    std::vector<TSeriesPoint> kept;
    kept.reserve(2 * intervals_ + 16);
    size_t i = 0;
    while (i < p.size()) {
        // one interval: its least and greatest value, in time order; a segment's first point stays
        const std::int64_t bucket = (p[i].Time - first) / width;
        size_t lo = i;
        size_t hi = i;
        size_t j = i;
        for (; j < p.size() && (p[j].Time - first) / width == bucket; ++j) {
            // Stopping at a segment boundary keeps extremes of different segments apart and makes
            // the next segment's first point start a group of its own.
            if (j > i && p[j].Segment != p[j - 1].Segment)
                break;
            if (p[j].Value < p[lo].Value)
                lo = j;
            if (p[j].Value > p[hi].Value)
                hi = j;
        }
        // Values 3, 5, 1, 4 in one group keep 3 as the first, then 5 and 1 in time order; 4 is let
        // go.
        kept.push_back(p[i]);
        for (size_t k : {std::min(lo, hi), std::max(lo, hi)})
            if (k != i && (kept.back().Time != p[k].Time || kept.back().Segment != p[k].Segment))
                kept.push_back(p[k]);
        i = j;
    }
    // The newest point must survive, as Read compares the next value with it.
    if (kept.back().Time != p.back().Time)
        kept.push_back(p.back());
    p = std::move(kept);
    s.Thinned = true;
}

double TSeriesRecorder::TimeWeightedMean(const TSeries& s, std::uint32_t segment, std::int32_t from,
                                         std::int32_t to) const
{
    // Also keeps the division below from meeting a zero span and the index from running past
    // segments_.
    if (to <= from || segment >= segments_.size())
        return 0;
    const std::int32_t end = segments_[segment].End;
    double area = 0;
    const std::vector<TSeriesPoint>& p = s.Points;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].Segment != segment)
            continue;
        // The last point of a segment holds until the segment's End. Time in the span that no
        // point covers adds no area but still counts in the divisor.
        const std::int64_t next = i + 1 < p.size() && p[i + 1].Segment == segment ? p[i + 1].Time : end;
        const std::int64_t a = std::max<std::int64_t>(p[i].Time, from);
        const std::int64_t b = std::min<std::int64_t>(next, to);
        if (b > a)
            area += static_cast<double>(b - a) * p[i].Value;
    }
    return area / (static_cast<double>(to) - from);
}

std::string TSeriesRecorder::Csv() const
{
    std::string out = "entity,number,name,segment,clock,value\r\n";
    for (const TSeries& s : series_) {
        std::string name = s.Name;
        // Such a name is put in quotes with its own quotes doubled, so a"b is written as "a""b"
        // and stays one field.
        if (name.find_first_of(",\"\r\n") != std::string::npos) {
            std::string quoted = "\"";
            for (char c : name)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            name = quoted + "\"";
        }
        const std::string head = std::string(SeriesKindName(s.Kind)) + "," + std::to_string(s.Number) + "," + name + ",";
        // Segments are counted from 0 in memory and from 1 in the rows.
        for (const TSeriesPoint& p : s.Points)
            out += head + std::to_string(p.Segment + 1) + "," + std::to_string(p.Time) + "," + std::to_string(p.Value) +
                   "\r\n";
    }
    return out;
}

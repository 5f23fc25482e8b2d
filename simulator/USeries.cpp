// USeries: recording a run's series as it goes, and thinning a series that grows too long.
#include "USeries.h"

#include "UInspect.h"

#include <algorithm>

const char* SeriesKindName(TSeriesKind kind)
{
    static constexpr const char* kNames[] = {"Q", "S", "F", "X"};
    return kNames[kind];
}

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
    if (segments_.empty()) {
        NewSegment(run, false);
        lastCursor_ = run.StatementCursor;
    } else if (run.StatementCursor != lastCursor_ && run.Model) {
        // a new batch: its RESET or CLEAR, if any, has set the statistics back
        bool reset = false;
        bool cleared = false;
        const int last = std::min(run.StatementCursor, run.Model->StatementCount());
        for (int i = std::max(lastCursor_, 0) + 1; i <= last; ++i) {
            const std::int32_t type = run.Model->Statement(i).StatementType;
            reset = reset || type == stReset;
            cleared = cleared || type == stClear;
        }
        lastCursor_ = run.StatementCursor;
        if (reset || cleared)
            NewSegment(run, cleared);
    }
    segments_.back().End = run.AbsoluteClock;
    const TEntityStore& st = run.Store;
    for (size_t n = 0; n < st.Queues.Slots.size(); ++n)
        if (const TQueueEntity* q = st.Queues.Slots[n].get())
            Track(tracked_[skQueue], skQueue, static_cast<std::int32_t>(n), q->Contents, run);
    for (size_t n = 0; n < st.Storages.Slots.size(); ++n)
        if (const TStorage* s = st.Storages.Slots[n].get())
            Track(tracked_[skStorage], skStorage, static_cast<std::int32_t>(n), s->Contents, run);
    for (size_t n = 0; n < st.Facilities.Slots.size(); ++n)
        if (const TFacility* f = st.Facilities.Slots[n].get())
            Track(tracked_[skFacility], skFacility, static_cast<std::int32_t>(n), f->Busy, run);
    // a savevalue is followed from the first time it is not 0
    const std::vector<int>& savevalues = tracked_[skSavevalue].Index;
    for (size_t n = 0; n < st.Savevalues.Slots.size(); ++n) {
        const std::int32_t v = st.Savevalues.Slots[n];
        if (v != 0 || (n < savevalues.size() && savevalues[n] >= 0))
            Track(tracked_[skSavevalue], skSavevalue, static_cast<std::int32_t>(n), v, run);
    }
    return true;
}

void TSeriesRecorder::Track(TTracked& tracked, TSeriesKind kind, std::int32_t n, std::int32_t value,
                            const TRunState& run)
{
    const size_t slot = static_cast<size_t>(n);
    if (slot >= tracked.Index.size())
        tracked.Index.resize(slot + 1, -1);
    int& index = tracked.Index[slot];
    if (index < 0) {
        static constexpr int kClasses[] = {scQueue, scStorage, scFacility, scSavevalue};
        index = static_cast<int>(series_.size());
        series_.push_back({kind, n, EntityLabel(run, kClasses[kind], n), {}, false});
        // before its first use it read 0
        const std::int32_t start = segments_.back().Start;
        if (run.AbsoluteClock > start)
            Add(series_.back(), start, 0);
    }
    TSeries& s = series_[static_cast<size_t>(index)];
    const auto segment = static_cast<std::uint32_t>(segments_.size() - 1);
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
            if (j > i && p[j].Segment != p[j - 1].Segment)
                break;
            if (p[j].Value < p[lo].Value)
                lo = j;
            if (p[j].Value > p[hi].Value)
                hi = j;
        }
        kept.push_back(p[i]);
        for (size_t k : {std::min(lo, hi), std::max(lo, hi)})
            if (k != i && (kept.back().Time != p[k].Time || kept.back().Segment != p[k].Segment))
                kept.push_back(p[k]);
        i = j;
    }
    if (kept.back().Time != p.back().Time)
        kept.push_back(p.back());
    p = std::move(kept);
    s.Thinned = true;
}

double TSeriesRecorder::TimeWeightedMean(const TSeries& s, std::uint32_t segment, std::int32_t from,
                                         std::int32_t to) const
{
    if (to <= from || segment >= segments_.size())
        return 0;
    const std::int32_t end = segments_[segment].End;
    double area = 0;
    const std::vector<TSeriesPoint>& p = s.Points;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].Segment != segment)
            continue;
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
        if (name.find_first_of(",\"\r\n") != std::string::npos) {
            std::string quoted = "\"";
            for (char c : name)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            name = quoted + "\"";
        }
        const std::string head = std::string(SeriesKindName(s.Kind)) + "," + std::to_string(s.Number) + "," + name + ",";
        for (const TSeriesPoint& p : s.Points)
            out += head + std::to_string(p.Segment + 1) + "," + std::to_string(p.Time) + "," + std::to_string(p.Value) +
                   "\r\n";
    }
    return out;
}

// The series of a run: what they record against the report's own figures, their segments at RESET
// and CLEAR, and the thinning that bounds their memory.
#include "USeries.h"
#include "USimulatorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Runs small models with a recorder's Sample as the callback of RunSimulation, then compares the
// series with figures reached another way: the entities' own statistics, a printed table, a second
// recorder that never thins, or points worked out by hand. Record and Find carry most tests;
// Record hands back the shared RunState, so anything needed from one run has to be taken before
// the next begins. The shop example is read from under ZORVIK_SOURCE_DIR, and without that
// variable the expectation fails while the path falls back to the current directory.
std::string ExampleText(const char* name)
{
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    EXPECT_TRUE(root);
    std::ifstream in(fs::path(root ? root : ".") / "examples" / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The callback holds the recorder by reference, so the caller's recorder is filled by the time
// this returns.
TRunState& Record(const std::string& source, TSeriesRecorder& recorder, TRecordingHost& host)
{
    RunSimulation(host, AssembleClean(source), "GPSS.ERR", [&](TRunState& run) { return recorder.Sample(run); });
    return RunState();
}

// The pointer leads into the recorder's own vector, so it holds while the recorder lives and takes
// no further samples. Null means the entity never got a series.
const TSeries* Find(const TSeriesRecorder& recorder, TSeriesKind kind, std::int32_t n)
{
    for (const TSeries& s : recorder.Series())
        if (s.Kind == kind && s.Number == n)
            return &s;
    return nullptr;
}

}  // namespace

TEST(Series, AOneServerShopsSeriesAverageToItsReportedFigures)
{
    TSeriesRecorder recorder;
    TRecordingHost host;
    const std::string shop = ExampleText("shop.gps");
    TRunState& run = Record(shop, recorder, host);
    ASSERT_EQ(run.ErrorNumber, 0);
    // A single segment lets the means below run from clock 0 in segment 0.
    ASSERT_EQ(recorder.Segments().size(), 1u);
    const TQueueEntity& q = *run.Store.Queues[1];
    const TFacility& f = *run.Store.Facilities[1];
    const TSeries* line = Find(recorder, skQueue, 1);
    const TSeries* clerk = Find(recorder, skFacility, 1);
    ASSERT_TRUE(line && clerk);
    EXPECT_EQ(line->Name, "LINE");
    EXPECT_FALSE(line->Thinned);
    EXPECT_GT(line->Points.size(), 50u);
    // the report's averages are taken up to each entity's last change
    EXPECT_NEAR(recorder.TimeWeightedMean(*line, 0, 0, q.LastChange), q.AverageContents(), 1e-12);
    EXPECT_NEAR(recorder.TimeWeightedMean(*clerk, 0, 0, f.LastChange), f.Utilisation(), 1e-12);
    // Guards against the comparisons above passing merely because both sides are 0.
    EXPECT_GT(q.AverageContents(), 0.1);
    // and the figure printed in the result table
    const TResultTable* queues = nullptr;
    for (const TResultTable& t : *run.ResultPages)
        if (t.Title == "Redovi")
            queues = &t;
    ASSERT_TRUE(queues);
    // The tolerance is half a unit of the third decimal, leaving room for the rounding of the
    // printed text.
    EXPECT_NEAR(recorder.TimeWeightedMean(*line, 0, 0, q.LastChange), std::stod(queues->Cells[1][2]), 0.0005);

    // the same run unrecorded gives the same report
    const std::string recorded = run.ReportLines->Text();
    TRecordingHost plainHost;
    EXPECT_EQ(Simulate(shop, plainHost).ReportLines->Text(), recorded);
}

TEST(Series, ResetAndClearBeginSegments)
{
    TSeriesRecorder recorder;
    TRecordingHost host;
    // Arrivals come every 10 and leave 15 later, so the fifth leaves at 25 + 4 * 10 = 65 and the
    // tenth at 115. After CLEAR the arrivals start afresh, and five more departures take another
    // 65, up to 180.
    const TRunState& run = Record(Model({" SIMULATE", " GENERATE 10", " QUEUE 1", " ADVANCE 15", " DEPART 1",
                                         " SAVEVALUE 2+,1", " TERMINATE 1", " START 5", " RESET", " START 5",
                                         " CLEAR", " START 5", " END"}),
                                  recorder, host);
    ASSERT_EQ(run.ErrorNumber, 0);
    const auto& segments = recorder.Segments();
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].Start, 0);
    EXPECT_FALSE(segments[1].Cleared);
    EXPECT_TRUE(segments[2].Cleared);
    EXPECT_EQ(segments[1].Start, segments[0].End);
    EXPECT_EQ(segments[2].Start, segments[1].End);
    EXPECT_EQ(segments[1].Batch, 2);
    EXPECT_EQ(segments[2].Batch, 3);
    const TSeries* x2 = Find(recorder, skSavevalue, 2);
    ASSERT_TRUE(x2);
    // every segment's series begins at its start; CLEAR sets the savevalue back to 0
    for (std::uint32_t seg = 0; seg < 3; ++seg) {
        const auto first = std::find_if(x2->Points.begin(), x2->Points.end(),
                                        [&](const TSeriesPoint& p) { return p.Segment == seg; });
        ASSERT_NE(first, x2->Points.end()) << seg;
        // In the first segment the savevalue is still 0 until clock 25, so this checks the 0 that
        // Read places at the segment's start.
        EXPECT_EQ(first->Time, segments[seg].Start) << seg;
    }
    const auto cleared = std::find_if(x2->Points.begin(), x2->Points.end(),
                                      [](const TSeriesPoint& p) { return p.Segment == 2; });
    EXPECT_EQ(cleared->Value, 0);
    // Five departures after CLEAR, each adding 1, starting again from 0.
    EXPECT_EQ(x2->Points.back().Value, 5);
    // the queue's mean in the last segment, as the report of the last batch works it out
    const TQueueEntity& q = *run.Store.Queues[1];
    // LastChange is counted from the CLEAR here, while points carry the absolute clock, hence the
    // segment's Start is added.
    EXPECT_NEAR(recorder.TimeWeightedMean(*Find(recorder, skQueue, 1), 2, segments[2].Start,
                                          segments[2].Start + q.LastChange),
                q.AverageContents(), 1e-12);
}

TEST(Series, ALongRunIsThinnedKeepingEachIntervalsExtremes)
{
    // a queue that rises by one every 2 time units and falls back every 1000: a saw whose teeth
    // the thinned series must still reach, as the series kept whole reaches them
    TSeriesRecorder thinned(2'000, 100);
    TSeriesRecorder whole(1'000'000);
    TRecordingHost host;
    // About 500 arrivals gather in each 1000 units, so 20000 terminations take some 40 teeth, the
    // 40000 units searched below. Sample returns true, so the && still lets the second recorder
    // see every state the first one sees.
    RunSimulation(host,
                  AssembleClean(Model({" SIMULATE", " GENERATE 2", " QUEUE 1", " TEST E X1,1", " DEPART 1",
                                       " TERMINATE 1", " GENERATE 1000", " SAVEVALUE 1,1", " ADVANCE 0",
                                       " SAVEVALUE 1,0", " TERMINATE 0", " START 20000", " END"})),
                  "GPSS.ERR", [&](TRunState& run) { return thinned.Sample(run) && whole.Sample(run); });
    ASSERT_EQ(RunState().ErrorNumber, 0);
    const TSeries* q = Find(thinned, skQueue, 1);
    const TSeries* all = Find(whole, skQueue, 1);
    ASSERT_TRUE(q && all);
    EXPECT_TRUE(q->Thinned);
    EXPECT_FALSE(all->Thinned);
    EXPECT_GT(all->Points.size(), 15'000u);
    EXPECT_LE(q->Points.size(), 2'000u);
    // PointCount adds up all series, so the bound is a multiple of the cap for one.
    EXPECT_LE(thinned.PointCount(), 3 * 2'000u);
    // There is one segment, and Add merges values at the same clock, so times must rise strictly
    // even after thinning.
    for (size_t i = 1; i < q->Points.size(); ++i)
        EXPECT_LT(q->Points[i - 1].Time, q->Points[i].Time);
    // each tooth's top and bottom, in every thousand of the clock
    for (std::int32_t from = 0; from < 40'000; from += 1000) {
        // Index 0 is the thinned series and 1 the whole one. The starting extremes make a window
        // without points in just one of them show up as a difference.
        std::int32_t top[2] = {INT32_MIN, INT32_MIN};
        std::int32_t bottom[2] = {INT32_MAX, INT32_MAX};
        for (int k = 0; k < 2; ++k)
            for (const TSeriesPoint& p : (k ? all : q)->Points)
                if (p.Time >= from && p.Time < from + 1000) {
                    top[k] = std::max(top[k], p.Value);
                    bottom[k] = std::min(bottom[k], p.Value);
                }
        EXPECT_EQ(top[0], top[1]) << from;
        EXPECT_EQ(bottom[0], bottom[1]) << from;
    }
    // Checks that thinning has not lost the value the run ended on.
    EXPECT_EQ(q->Points.back().Value, all->Points.back().Value);
}

TEST(Series, CsvHasARowPerPoint)
{
    TSeriesRecorder recorder;
    TRecordingHost host;
    Record(Model({" SIMULATE", " GENERATE 10", " SEIZE 4", " ADVANCE 5", " RELEASE 4", " TERMINATE 1",
                  " START 2", " END"}),
           recorder, host);
    // Arrivals at 10 and 20 each hold the facility for 5. The row at clock 0 is the value before
    // first use, and the name column repeats the number as the model gives no name.
    EXPECT_EQ(recorder.Csv(), "entity,number,name,segment,clock,value\r\n"
                              "F,4,4,1,0,0\r\n"
                              "F,4,4,1,10,1\r\n"
                              "F,4,4,1,15,0\r\n"
                              "F,4,4,1,20,1\r\n"
                              "F,4,4,1,25,0\r\n");
}

TEST(Series, AQueueNamedThroughAParameterIsFollowedToo)
{
    TSeriesRecorder recorder;
    TRecordingHost host;
    // P1 is 7 only once ASSIGN has run, so the number cannot be taken from the block; the queue is
    // found by searching the whole table at each sample.
    Record(Model({" SIMULATE", " GENERATE 10", " ASSIGN 1,7", " QUEUE P1", " ADVANCE 15", " DEPART P1",
                  " TERMINATE 1", " START 3", " END"}),
           recorder, host);
    const TSeries* q = Find(recorder, skQueue, 7);
    ASSERT_TRUE(q);
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    for (const TSeriesPoint& p : q->Points)
        points.emplace_back(p.Time, p.Value);
    // arrivals every 10, each gone 15 later; the third to go ends the run
    EXPECT_EQ(points, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                          {0, 0}, {10, 1}, {20, 2}, {25, 1}, {30, 2}, {35, 1}, {40, 2}, {45, 1}}));
}

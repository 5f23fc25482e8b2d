// Entry counts past the largest 32-bit number: counted, read by their SNAs and reported whole. And
// areas past 2^53, where a sum of reals is no longer exact: summed as such a sum is, step by step.
#include "UReport.h"
#include "UReportFormat.h"
#include "USimulatorTestSupport.h"

#include <clocale>

namespace {

constexpr std::int64_t kOffset = (std::int64_t{1} << 31) - 2;   // two entries short of 2^31

// Every kind of entry count: a block's, a facility's, a storage's, a queue's (with its zero entries),
// a user chain's and a table's, each entered once a tick.
const char* const kCountedModel = R"( SIMULATE
POOL STORAGE 5
TIMES TABLE M1,1,1,5
 GENERATE 1
 QUEUE LINE
 SEIZE CLERK
 DEPART LINE
 ENTER POOL
 LEAVE POOL
 RELEASE CLERK
 TABULATE TIMES
 TEST G CH$WAIT,0,JOIN
 UNLINK WAIT,OUT,1,OUT
JOIN LINK WAIT,FIFO
OUT TERMINATE 1
 START 10
 END
)";

/// Adds kOffset to every entry count of the store, as many entries would have; but for the GENERATE's,
/// whose count is its limit's measure (a GENERATE without a limit stops at the largest 32-bit number).
void AddOffset(TEntityStore& st)
{
    for (auto& b : st.Blocks.Slots)
        if (b && b->BlockType != stGenerate)
            b->TotalCount += kOffset;
    for (auto& f : st.Facilities.Slots)
        if (f)
            f->Entries += kOffset, f->EntriesAtChange += kOffset;
    for (auto& s : st.Storages.Slots)
        if (s)
            s->Entries += kOffset, s->EntriesAtChange += kOffset;
    for (auto& q : st.Queues.Slots)
        if (q)
            q->Entries += kOffset, q->ZeroEntries += kOffset, q->EntriesAtChange += kOffset;
    for (auto& c : st.UserChains.Slots)
        if (c)
            c->Entries += kOffset, c->EntriesAtChange += kOffset;
    for (auto& t : st.Tables.Slots)
        if (t)
            t->Count += kOffset, t->Classes[1].Frequency += kOffset;
}

/// Runs the model; with `offset`, every count gets kOffset once the first arrival has moved.
TRunState& RunCounted(TRecordingHost& host, bool offset)
{
    TRunState& run = RunState();
    InitRun(run, host, AssembleClean(kCountedModel), "GPSS.ERR");
    run.ResultPages.reset();
    bool added = false;
    RunBatches(run, [&](TRunState& r) {
        if (offset && !added && r.RelativeClock >= 1) {
            AddOffset(r.Store);
            added = true;
        }
        return true;
    });
    EXPECT_TRUE(!offset || added);
    return run;
}

double Sna(TRunState& run, TSnaCode code, std::int32_t n)
{
    TSnaRef sna;
    sna.SnaCode = code;
    sna.ArgValue = n;
    EvaluateSna(run, sna);
    return sna.Result;
}

}   // namespace

TEST(EntryCounts, CountPastTwoToTheThirtyFirstAndWidenTheirReportFields)
{
    std::setlocale(LC_NUMERIC, "C");
    TRecordingHost plainHost, countedHost;
    std::vector<double> plain;
    const std::pair<TSnaCode, std::int32_t> snas[] = {{snaN, 2}, {snaN, 12}, {snaFC, 1}, {snaSC, 1}, {snaQC, 1},
                                                      {snaQZ, 1}, {snaCC, 1}, {snaTC, 1}};
    TRunState& first = RunCounted(plainHost, false);
    ASSERT_EQ(first.ErrorNumber, 0);
    for (const auto& [code, n] : snas)
        plain.push_back(Sna(first, code, n));

    TRunState& run = RunCounted(countedHost, true);
    ASSERT_EQ(run.ErrorNumber, 0);
    for (size_t i = 0; i < std::size(snas); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Sna(run, snas[i].first, snas[i].second), plain[i] + static_cast<double>(kOffset));
        EXPECT_GT(Sna(run, snas[i].first, snas[i].second), 2147483647.0);
    }
    const std::vector<std::string>& lines = run.ReportLines->Lines();
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    // the numbers are written whole; a wider number widens its field, as any long value does
    EXPECT_TRUE(has("   2         02147483656")) << run.ReportLines->Text();   // 10 arrivals
    EXPECT_TRUE(has("  10         02147483651")) << run.ReportLines->Text();   // every other one unlinks
    EXPECT_TRUE(has("     1        1       .00021474836562147483656  100.000        .000          0"))
        << run.ReportLines->Text();
    EXPECT_TRUE(has("     1   2147483651        .000         0        .500         1")) << run.ReportLines->Text();
    EXPECT_EQ(run.ReportLines->Text().find("-2"), std::string::npos) << run.ReportLines->Text();
}

namespace {

// A storage, a queue and a user chain, entered and left at odd times, some steps far apart.
const char* const kAreaModel = R"( SIMULATE
BIG STORAGE 999999999
 GENERATE 1000003,,,100
 QUEUE LINE
 ENTER BIG
 ADVANCE 999999937
 DEPART LINE
 LEAVE BIG
 TERMINATE 1
 GENERATE 3000017,,3,300
 LINK WAIT,FIFO
OUT TERMINATE 0
 GENERATE 4000037,,5,200
 UNLINK WAIT,OUT,1
 TERMINATE 0
 START 100
 END
)";

/// An entity's area as a sum of reals, from its state seen after every clock step: a step changes
/// the contents at one clock time only, so the contents seen after a step held until the next change.
struct TRealArea {
    std::int32_t Since = 0, Contents = 0;
    double Area = 0;
    std::int64_t WholeArea = 0;   ///< the same sum in whole numbers

    template <typename Entity>
    void Follow(const Entity& e)
    {
        if (e.LastChange != Since) {
            Area += (static_cast<double>(e.LastChange) - Since) * Contents;
            WholeArea += std::int64_t{e.LastChange - Since} * Contents;
            Since = e.LastChange;
        }
        Contents = e.Contents;
    }
};

}   // namespace

TEST(AreaSums, PastTwoToTheFiftyThirdAreTheSumsOfRealsInTheReport)
{
    std::setlocale(LC_NUMERIC, "C");
    constexpr std::int32_t kMore = 999999000;   // as if that many more were in each
    TRecordingHost host;
    TRunState& run = RunState();
    InitRun(run, host, AssembleClean(kAreaModel), "GPSS.ERR");
    run.ResultPages.reset();
    TRealArea storage, queue, chain;
    bool raised = false;
    RunBatches(run, [&](TRunState& r) {
        TStorage* s = r.Store.Storages.Holds(1) ? r.Store.Storages[1].get() : nullptr;
        TQueueEntity* q = r.Store.Queues.Holds(1) ? r.Store.Queues[1].get() : nullptr;
        TUserChain* c = r.Store.UserChains.Holds(1) ? r.Store.UserChains[1].get() : nullptr;
        if (!raised && s && q && c) {
            s->Contents += kMore, q->Contents += kMore, c->Contents += kMore;
            storage = {s->LastChange, s->Contents, s->Area, static_cast<std::int64_t>(s->Area)};
            queue = {q->LastChange, q->Contents, q->Area, static_cast<std::int64_t>(q->Area)};
            chain = {c->LastChange, c->Contents, c->Area, static_cast<std::int64_t>(c->Area)};
            raised = true;
        } else if (raised) {
            storage.Follow(*s), queue.Follow(*q), chain.Follow(*c);
        }
        return true;
    });
    ASSERT_EQ(run.ErrorNumber, 0);
    ASSERT_TRUE(raised);
    const TStorage& s = *run.Store.Storages[1];
    const TQueueEntity& q = *run.Store.Queues[1];
    const TUserChain& c = *run.Store.UserChains[1];
    const std::string report = run.ReportLines->Text();
    struct Case { const char* entity; double area; const TRealArea& real; std::int64_t entries; std::int32_t last; };
    const Case cases[] = {
        {"storage", s.Area, storage, s.EntriesAtChange, s.LastChange},
        {"queue", q.Area, queue, q.EntriesAtChange, q.LastChange},
        {"user chain", c.Area, chain, c.EntriesAtChange, c.LastChange},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.entity);
        EXPECT_GT(k.real.Area, 0x1p59);
        EXPECT_NE(k.real.Area, static_cast<double>(k.real.WholeArea)) << "the sum of reals is exact here";
        EXPECT_EQ(k.area, k.real.Area);
        // the average time and the average contents, as the report writes them
        EXPECT_NE(report.find(FormatF(k.real.Area / static_cast<double>(k.entries))), std::string::npos) << report;
        EXPECT_NE(report.find(FormatF(k.real.Area / k.last)), std::string::npos) << report;
    }
}

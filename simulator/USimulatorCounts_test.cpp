// Entry counts past the largest 32-bit number: counted, read by their SNAs and reported whole.
#include "UReport.h"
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

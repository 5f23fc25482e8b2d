// Replications: the jumps along the streams, replication 1 as the ordinary run, the draws counted,
// the workers, and a summary worked out by hand.
#include "UExperiment.h"

#include "UReportFormat.h"
#include "USimulatorTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>

namespace fs = std::filesystem;

namespace {

// The reference for the jump: it makes the draws one at a time with NextRandom and returns the
// seed they end at. No draws give the seed back unchanged. The cost grows with draws, so the tests
// go no further than two strides this way.
std::int32_t StepByStep(std::int32_t seed, std::int32_t multiplier, int draws)
{
    TRandomGenerator g;
    g.Seed = seed;
    g.Multiplier = multiplier;
    for (int i = 0; i < draws; ++i)
        NextRandom(g);
    return g.Seed;
}

// The file is opened in binary so that its line ends reach the assembler as they are stored. A
// file that can't be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The report of the ordinary run of a model, with the end message it showed.
std::string PlainReport(const TAssembledModel& model)
{
    // The run leaves its report behind and TakeReportLines hands it over, so it has to be taken
    // after the run. A run without a report gives an empty string.
    TRecordingHost host;
    RunSimulation(host, model, "GPSS.ERR");
    std::unique_ptr<TMSLst> report = TakeReportLines();
    return report ? report->Text() : std::string();
}

// One clerk and one queue: arrivals 12 to 24 apart, services of 12 to 20, and 100 customers to a
// run. Both times are drawn at random, so replications on different parts of the streams can
// differ. CLERK is the only facility, which is why the tests below look it up as entity 1.
const char* const kShop[] = {
    " SIMULATE", "TIMES TABLE M1,10,5,8", " GENERATE 18,6", " QUEUE LINE", " SEIZE CLERK", " DEPART LINE",
    " ADVANCE 16,4", " RELEASE CLERK", " TABULATE TIMES", " TERMINATE 1", " START 100", " END"};

std::string ShopModel()
{
    std::string text;
    for (const char* line : kShop)
        text += std::string(line) + "\r\n";
    return text;
}

// Builds a result without running a model, so that a summary can be checked against known figures.
// A replication stopped by an error is still Finished here: Summarize has to tell it from a
// completed one by ErrorNumber.
TReplicationResult Replication(int number, std::initializer_list<TFigure> figures, int error = 0)
{
    TReplicationResult r;
    r.Number = number;
    r.Finished = true;
    r.ErrorNumber = error;
    r.Reports = 1;
    r.Figures = figures;
    return r;
}

// The key of a figure in the first report. Figures of a second report need their key written out
// with a 2 in front, as the tests of several reports do.
TFigureKey Key(TSection section, std::int32_t entity, TStatistic statistic)
{
    return {1, section, entity, statistic};
}

// The pointer leads into s.Rows, so it holds only as long as the summary does. A figure without a
// row gives nullptr, which the callers check where a row might be absent.
const TSummaryRow* RowOf(const TExperimentSummary& s, const TFigureKey& key)
{
    for (const TSummaryRow& row : s.Rows)
        if (row.Key == key)
            return &row;
    return nullptr;
}

}  // namespace

TEST(Replications, JumpAheadEqualsTheStreamDrawByDraw)
{
    // The seeds take in the largest one, 2147483647, an even one and 0, which no multiplication
    // moves. The 0 among the draws checks that an empty jump leaves the seed as it was.
    for (std::int32_t seed : {5, 7, 19, 21, 25, 12345, 2147483647, 10, 0})
        for (int draws : {0, 1, 2, 3, 7, 64, 1000, 4099}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draws " + std::to_string(draws));
            EXPECT_EQ(JumpAhead(seed, 16807, static_cast<std::uint64_t>(draws)), StepByStep(seed, 16807, draws));
        }
    // a whole stride, as replication 2 starts
    EXPECT_EQ(JumpAhead(21, 16807, kStride), StepByStep(21, 16807, static_cast<int>(kStride)));
    // another multiplier, odd and even
    EXPECT_EQ(JumpAhead(5, 69069, 777), StepByStep(5, 69069, 777));
    EXPECT_EQ(JumpAhead(5, 65538, 5), StepByStep(5, 65538, 5));
}

// The repeat length divides the period, which is 1024 strides of 262144 draws, or 2^28. Each
// smaller divisor of a power of two also divides its half, so coming back after the whole period
// but not after the half proves that nothing shorter will do.
TEST(Replications, TheStreamsOfTheMultiplierRepeatAfterTheirPeriod)
{
    for (std::int32_t seed : {5, 21, 2147483647}) {
        EXPECT_EQ(JumpAhead(seed, 16807, kStreamPeriod), seed);
        EXPECT_NE(JumpAhead(seed, 16807, kStreamPeriod / 2), seed);
    }
    EXPECT_EQ(kDisjointReplications * kStride, kStreamPeriod);
}

// DrawsBetween must find the count that JumpAhead was given, or nullopt where no count leads from
// one seed to the other. For 5 to 15 there is none: 16807 leaves 7 when divided by 8, so its
// powers leave 1 or 7 and never the 3 that would be needed.
TEST(Replications, DrawsBetweenTwoSeedsUndoTheJump)
{
    // The fixed seed makes the same 200 cases come up in each run, so a failure can be repeated.
    std::mt19937_64 random(19);
    for (int i = 0; i < 200; ++i) {
        // Doubling a number below 2^30 and adding 1 gives an odd seed from 1 to 2147483647, which
        // still fits 32 bits. Odd seeds are needed because they run through the full period.
        const auto seed = static_cast<std::int32_t>(random() % 0x40000000u) * 2 + 1;
        // The count stays below the period, since a longer one would come back reduced: a whole
        // period ends at the starting seed and would read as 0.
        const auto draws = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(kStreamPeriod));
        ASSERT_EQ(DrawsBetween(seed, JumpAhead(seed, 16807, static_cast<std::uint64_t>(draws)), 16807), draws)
            << "seed " << seed;
    }
    EXPECT_EQ(DrawsBetween(5, 5, 16807), 0);
    EXPECT_EQ(DrawsBetween(5, StepByStep(5, 16807, 3), 16807), 3);
    // 3 x seed is not a power of 16807 away: a different stream
    EXPECT_EQ(DrawsBetween(5, 15, 16807), std::nullopt);
    // Equal seeds are not enough for an answer: 5 to 5 is 0 draws, but 0 to 0 gives nullopt,
    // because seed 0 never moves and any count would fit.
    EXPECT_EQ(DrawsBetween(0, 0, 16807), std::nullopt);
    EXPECT_EQ(DrawsBetween(6, 12, 16807), std::nullopt);
}

// Replication k starts k - 1 strides along, so the first keeps the seeds of a fresh store and the
// third is 2 x 262144 = 524288 draws ahead. Each replication gets its own store, because
// StartReplication changes the generators in place.
TEST(Replications, EachStartsItsGeneratorsStridesAlongTheirStreams)
{
    TEntityStore first, second, third;
    first.Create();
    second.Create();
    third.Create();
    StartReplication(first, 1);
    StartReplication(second, 2);
    StartReplication(third, 3);
    TEntityStore fresh;
    fresh.Create();
    // Both tables are walked through pointers to members, so the random number generators and the
    // internal ones are held to the same rule. Entities count from 1 up to and including Capacity.
    for (auto table : {&TEntityStore::RnGenerators, &TEntityStore::InternalGenerators})
        for (std::int32_t n = 1; n <= (fresh.*table).Capacity; ++n) {
            const std::int32_t seed = (fresh.*table)[n].Seed;
            EXPECT_EQ((first.*table)[n].Seed, seed);
            EXPECT_EQ((second.*table)[n].Seed, StepByStep(seed, 16807, static_cast<int>(kStride)));
            EXPECT_EQ((third.*table)[n].Seed, StepByStep(seed, 16807, static_cast<int>(2 * kStride)));
            if (seed == 0) {
                EXPECT_EQ((third.*table)[n].Seed, 0) << "a generator of seed 0 stays at 0";
            }
        }
    // The loop would also pass if the seeds were all 0, as 0 jumps to 0. These two lines show that
    // a generator of each table really moved.
    EXPECT_NE(second.RnGenerators[1].Seed, fresh.RnGenerators[1].Seed);
    EXPECT_NE(second.InternalGenerators[3].Seed, fresh.InternalGenerators[3].Seed);
}

TEST(Replications, TheFirstIsTheOrdinaryRunOfEveryShippedModel)
{
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    // The test stops here without the variable, since a path can't be built from a null pointer.
    ASSERT_NE(root, nullptr);
    int models = 0;
    for (const char* folder : {"examples", "tests/golden"})
        for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / folder)) {
            if (e.path().extension() != ".gps")
                continue;
            SCOPED_TRACE(e.path().string());
            std::unique_ptr<TMSLst> listing;
            if (AssembleSource(ReadBytes(e.path()), [](int) { return std::optional<std::string>(""); }, listing))
                continue;   // a model with assembler errors has no run
            // AssembledModel gives the result of the latest assembly, so it is asked for only
            // after AssembleSource has succeeded on this file.
            const TAssembledModel& model = AssembledModel();
            const std::string plain = PlainReport(model);
            // Read before the next run of the model, so that the number belongs to the ordinary
            // run.
            const int plainError = RunState().ErrorNumber;
            // No options are needed to compare the reports, because the first replication's report
            // is kept even without KeepReports.
            const TReplicationResult r = RunReplication(model, {}, 1);
            EXPECT_EQ(r.Report, plain);
            EXPECT_EQ(r.ErrorNumber, plainError);
            EXPECT_TRUE(r.Finished);
            ++models;
        }
    // Files with assembler errors are passed over, so without this count the test could pass
    // having compared hardly anything.
    EXPECT_GE(models, 10);
}

TEST(Replications, LaterOnesDrawOtherNumbersAndRunAsTheyWouldAlone)
{
    const TAssembledModel& model = AssembleClean(ShopModel());
    // KeepReports matters for the second replication, whose report would otherwise come back
    // empty.
    const TReplicationResult one = RunReplication(model, {.KeepReports = true}, 1);
    const TReplicationResult two = RunReplication(model, {.KeepReports = true}, 2);
    EXPECT_NE(one.Report, two.Report);
    ASSERT_EQ(two.Reports, 1);
    // the figures are those of the report: the clerk's utilisation as the report prints it
    for (const TFigure& f : two.Figures)
        if (f.Key == Key(TSection::Facilities, 1, TStatistic::Utilisation)) {
            EXPECT_NE(two.Report.find("    1" + FieldF(f.Value, 12)), std::string::npos) << two.Report;
        }
    // the same replication again gives the same bytes
    EXPECT_EQ(RunReplication(model, {.KeepReports = true}, 2).Report, two.Report);
    // and the ordinary run after the experiment is as before
    EXPECT_EQ(PlainReport(model), one.Report);
}

// The count has to run from where the replication starts, not from the generator's first seed:
// counted from there, replication 2 would show 262144 + 3000 = 265144. Replication 700 starts 699
// strides along and must still give 3000.
TEST(Replications, CountTheDrawsOfEveryGenerator)
{
    // 3000 draws of RN2 and, in replication 1, none of any other generator; 3000 clock updates,
    // so that the streams are looked at along the way as well as at the end
    const TAssembledModel& model =
        AssembleClean(Model({" SIMULATE", " GENERATE 1", " SAVEVALUE 1,RN2", " TERMINATE 1", " START 3000", " END"}));
    for (int k : {1, 2, 700}) {
        const TReplicationResult r = RunReplication(model, {}, k);
        EXPECT_EQ(r.MostDraws, 3000) << "replication " << k;
        EXPECT_EQ(r.MostDrawsGenerator, "RN2");
        EXPECT_TRUE(r.DrawsCounted);
    }
}

// With 5 x 60000 = 300000 draws against a stride of 262144, replication 1 runs 37856 draws into
// the numbers of replication 2. The summary must then warn and must not also say that the streams
// are apart.
TEST(Replications, TheSummarySaysWhenTheStreamsOverlap)
{
    // five draws of RN1 per transaction: 60000 transactions draw more than a stride
    const TAssembledModel& model = AssembleClean(Model({" SIMULATE", "SUM VARIABLE RN1+RN1+RN1+RN1+RN1",
                                                        " GENERATE 1", " SAVEVALUE 1,V$SUM", " TERMINATE 1",
                                                        " START 60000", " END"}));
    std::vector<TReplicationResult> rs{RunReplication(model, {}, 1), RunReplication(model, {}, 2)};
    EXPECT_EQ(rs[0].MostDraws, 300000);
    std::string text = SummaryText(Summarize("many.gps", rs));
    EXPECT_NE(text.find("WARNING: a replication drew more than 262144 numbers from one generator"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Most draws of one generator in one replication: 300000 (RN1, replication 1)"),
              std::string::npos);
    EXPECT_EQ(text.find("do not overlap"), std::string::npos);

    const TAssembledModel& small = AssembleClean(ShopModel());
    text = SummaryText(Summarize("shop.gps", {RunReplication(small, {}, 1), RunReplication(small, {}, 2)}));
    EXPECT_NE(text.find("The replications' streams do not overlap."), std::string::npos) << text;
    EXPECT_EQ(text.find("WARNING"), std::string::npos);
    // Replication 1025 starts 1024 strides along, which is the whole period, so it draws the same
    // numbers as replication 1. The warning depends on the replication number here, not on the
    // draws, which stay far below a stride.
    text = SummaryText(Summarize("shop.gps", {RunReplication(small, {}, 1), RunReplication(small, {}, 1025)}));
    EXPECT_NE(text.find("WARNING: the streams hold 1024 replications apart"), std::string::npos) << text;
}

TEST(Replications, TheWorkersGiveTheSameSummaryHoweverMany)
{
    const TAssembledModel& model = AssembleClean(ShopModel());
    int calls = 0, last = 0;
    // One worker over replications 1 to 24. The callback must be called once for each, with done
    // rising by exactly one, which last keeps track of.
    const auto alone = RunReplications(model, {}, 1, 24, 1, [&](int done, int total) {
        ++calls;
        EXPECT_EQ(total, 24);
        EXPECT_EQ(done, last + 1);
        last = done;
    });
    EXPECT_EQ(calls, 24);
    const auto eight = RunReplications(model, {}, 1, 24, 8);
    ASSERT_EQ(eight.size(), 24u);
    // The workers may finish in any order, but the results must come back in the order of their
    // numbers.
    for (size_t i = 0; i < eight.size(); ++i)
        EXPECT_EQ(eight[i].Number, static_cast<int>(i) + 1);
    const std::string text = SummaryText(Summarize("shop.gps", alone));
    EXPECT_EQ(SummaryText(Summarize("shop.gps", eight)), text);
    // a summary of the same replications in another order
    std::vector<TReplicationResult> shuffled = eight;
    // Floating-point sums can depend on the order of their terms, so equal text here means that
    // the order of the results passed in doesn't show in the summary.
    std::reverse(shuffled.begin(), shuffled.end());
    EXPECT_EQ(SummaryText(Summarize("shop.gps", shuffled)), text);
    // replication 1 is the ordinary run in an experiment too
    EXPECT_EQ(eight[0].Report, PlainReport(model));
    EXPECT_TRUE(eight[1].Report.empty()) << "only the first replication's report is kept unless asked";
}

TEST(Replications, StopEndsTheExperimentAndTheSummarySaysWhichDidNotFinish)
{
    const TAssembledModel& model = AssembleClean(ShopModel());
    // The flag is set before the experiment starts. Each of the five replications must still have
    // a result, with its number and Finished false, or the summary couldn't name those that are
    // left out.
    std::atomic<bool> stop{true};
    const auto rs = RunReplications(model, {}, 1, 5, 2, {}, &stop);
    ASSERT_EQ(rs.size(), 5u);
    for (const TReplicationResult& r : rs)
        EXPECT_FALSE(r.Finished);
    const TExperimentSummary s = Summarize("shop.gps", rs);
    EXPECT_EQ(s.Completed, 0);
    EXPECT_EQ(s.NotFinished, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_NE(SummaryText(s).find("Not run to the end: 1, 2, 3, 4, 5"), std::string::npos);
    // stopped inside a run: the replication ends at its next clock update
    stop = true;
    EXPECT_FALSE(RunReplication(model, {}, 1, &stop).Finished);
}

// A two-sided 95 % interval leaves 2.5 % at each end, hence the 0.975 in most cases. The closed
// forms are held to 1e-12 or 1e-13, the table values only to the six decimals they are given with.
TEST(StudentT, QuantilesOfFewDegreesOfFreedom)
{
    // one and two degrees of freedom have closed forms: tan(pi (p - 1/2)) and (2p - 1) sqrt(2 / (1 - (2p - 1)^2))
    EXPECT_NEAR(StudentQuantile(0.975, 1), std::tan(std::numbers::pi * 0.475), 1e-12);
    EXPECT_NEAR(StudentQuantile(0.975, 1), 12.706204736174707, 1e-12);
    EXPECT_NEAR(StudentQuantile(0.975, 2), 0.95 * std::sqrt(2 / (1 - 0.95 * 0.95)), 1e-13);
    EXPECT_NEAR(StudentQuantile(0.975, 2), 4.302652729749464, 1e-13);
    EXPECT_NEAR(StudentQuantile(0.9, 1), std::tan(std::numbers::pi * 0.4), 1e-12);
    // the printed tables
    EXPECT_NEAR(StudentQuantile(0.975, 3), 3.182446, 5e-7);
    EXPECT_NEAR(StudentQuantile(0.975, 4), 2.776445, 5e-7);
    EXPECT_NEAR(StudentQuantile(0.975, 9), 2.262157, 5e-7);
    EXPECT_NEAR(StudentQuantile(0.975, 10), 2.228139, 5e-7);
    EXPECT_NEAR(StudentQuantile(0.975, 30), 2.042272, 5e-7);
    EXPECT_NEAR(StudentQuantile(0.975, 63), 1.998341, 5e-7);
    EXPECT_NEAR(StudentQuantile(0.995, 5), 4.032143, 5e-7);
    // many degrees: the normal quantile and the first term of its series in 1 / df
    constexpr double kZ = 1.959963984540054;
    // The added term is about 9.489 / 4e6 = 2.4e-6, far above the tolerance of 1e-9, so the plain
    // normal quantile would fail.
    EXPECT_NEAR(StudentQuantile(0.975, 1000000), kZ + (kZ * kZ * kZ + kZ) / 4e6, 1e-9);
    // The distribution is symmetric, so 0.025 gives the value of 0.975 with its sign changed.
    EXPECT_NEAR(StudentQuantile(0.025, 4), -2.776445, 5e-7);
    // No degrees of freedom, as with a single value, have no quantile: the result is NaN.
    EXPECT_TRUE(std::isnan(StudentQuantile(0.975, 0)));
}

// The results go in out of order and with gaps. A queue missing from a report lowers the row's
// count, whereas a missing savevalue counts as 0, and a replication stopped by an error adds to no
// row: with its 0.1 the mean utilisation would be 0.55 instead of 0.7.
TEST(Summary, WorkedByHand)
{
    using S = TStatistic;
    using C = TSection;
    const TFigureKey utilisation = Key(C::Facilities, 2, S::Utilisation);
    const TFigureKey clock = Key(C::Clocks, 0, S::RelativeClock);
    const TFigureKey queueTime = Key(C::Queues, 1, S::AverageTime);
    const TFigureKey saved = Key(C::Savevalues, 4, S::Value);
    std::vector<TReplicationResult> rs{
        Replication(3, {{clock, 100}, {utilisation, 0.9}, {queueTime, 4}}),
        Replication(1, {{clock, 100}, {utilisation, 0.5}, {saved, 6}}),
        Replication(2, {{clock, 100}, {utilisation, 0.7}, {queueTime, 2}, {saved, 3}}),
        Replication(4, {{clock, 50}, {utilisation, 0.1}}, 17),   // stopped by error 17: no figures
    };
    const TExperimentSummary s = Summarize("hand.gps", rs);
    EXPECT_EQ(s.Replications, 4);
    EXPECT_EQ(s.Completed, 3);
    EXPECT_EQ(s.Errors, (std::vector<std::pair<int, int>>{{4, 17}}));

    // .5, .7, .9: mean .7, standard deviation .2, t(.975, 2) = 4.302652729749464
    const TSummaryRow* u = RowOf(s, utilisation);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Count, 3);
    EXPECT_NEAR(u->Mean, 0.7, 1e-15);
    // The divisor is n - 1: the squares .04, 0 and .04 add up to .08, over 2 gives .04, and the
    // root is .2.
    EXPECT_NEAR(u->StdDev, 0.2, 1e-15);
    // The half width is t s / sqrt(n) = 4.302653 x 0.2 / 1.732051 = 0.496828, so the interval runs
    // from 0.203172 to 1.196828.
    const double half = 4.302652729749464 * 0.2 / std::sqrt(3.0);
    ASSERT_TRUE(u->HasInterval);
    EXPECT_NEAR(u->Low, 0.7 - half, 1e-12);
    EXPECT_NEAR(u->High, 0.7 + half, 1e-12);
    EXPECT_NEAR(u->Low, 0.203172, 1e-6);

    // the queue in two replications only: 2 and 4, t(.975, 1) = 12.706204736174707
    const TSummaryRow* q = RowOf(s, queueTime);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Count, 2);
    EXPECT_DOUBLE_EQ(q->Mean, 3);
    EXPECT_NEAR(q->StdDev, std::sqrt(2.0), 1e-15);
    // With two values s / sqrt(n) is sqrt(2) / sqrt(2) = 1, so the half width is the quantile
    // itself.
    EXPECT_NEAR(q->High, 3 + 12.706204736174707, 1e-11);

    // a savevalue that a report leaves out was 0: 6, 3, 0
    const TSummaryRow* x = RowOf(s, saved);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Count, 3);
    EXPECT_DOUBLE_EQ(x->Mean, 3);
    EXPECT_DOUBLE_EQ(x->StdDev, 3);

    // every replication the same: no spread, an interval of one point
    const TSummaryRow* c = RowOf(s, clock);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Mean, 100);
    EXPECT_EQ(c->StdDev, 0);
    EXPECT_EQ(c->Low, 100);

    // the rows come in the report's order: clocks, queues, facilities, savevalues
    ASSERT_EQ(s.Rows.size(), 4u);
    EXPECT_EQ(s.Rows[0].Key, clock);
    EXPECT_EQ(s.Rows[1].Key, queueTime);
    EXPECT_EQ(s.Rows[2].Key, utilisation);
    EXPECT_EQ(s.Rows[3].Key, saved);

    // The expected text has points as decimal marks, so a locale with a decimal comma must not be
    // in force. The setting holds for the whole process from here on.
    std::setlocale(LC_NUMERIC, "C");
    const std::string text = SummaryText(s);
    EXPECT_NE(text.find("Stopped with an error: 4 (error 17)\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nFacilities\r\nFacility   Statistic                n         Mean    Std. dev."
                        "    95 % from      95 % to\r\n"
                        "     2     Average utilisation      3         .700         .200         .203        1.197\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("   X$4     Value                    3        3.000        3.000       -4.452       10.452\r\n"),
              std::string::npos)
        << text;

    // the window's table: a row per figure, the reals to 3 decimals, no interval for one value
    const TResultTable table = SummaryTable(s, 800);
    EXPECT_EQ(table.Title, "Eksperiment");
    EXPECT_EQ(table.Cols, 7);
    // The heading row and the four figures.
    EXPECT_EQ(table.Rows, 5);
    // Whole-number division: 800 / 7 is 114, less 3 gives 111.
    EXPECT_EQ(table.ColWidth, 800 / 7 - 3);
    EXPECT_EQ(table.Cells[0][3], "Srednja vrednost");
    // Row 0 is the heading, so the third figure in the report's order stands in row 3. Trailing
    // zeros are dropped here, 0.7 where the text summary prints .700.
    EXPECT_EQ(table.Cells[3], (std::vector<std::string>{"Uredjaj 2", "Prosecna iskoriscenost", "3", "0.7", "0.2",
                                                         "0.203", "1.197"}));
    EXPECT_EQ(table.Cells[4][0], "X$4");
    EXPECT_EQ(SummaryTable(Summarize("hand.gps", {rs[1]}), 800).Cells[2],   // replication 1 has no queue
              (std::vector<std::string>{"Uredjaj 2", "Prosecna iskoriscenost", "1", "0.5", "0", "", ""}));
    // a model of several reports names the report of each row
    TReplicationResult two = Replication(1, {{clock, 5}, {{2, C::Clocks, 0, S::RelativeClock}, 9}});
    // Replication sets one report, so the count has to be raised to match the key of the second
    // clock. It is what makes the labels name their report.
    two.Reports = 2;
    const TResultTable reports = SummaryTable(Summarize("two.gps", {two}), 800);
    EXPECT_EQ(reports.Cells[1][0], "Sat (izvestaj 1)");
    EXPECT_EQ(reports.Cells[2][0], "Sat (izvestaj 2)");

    // one replication: a mean, no interval
    const TExperimentSummary one = Summarize("hand.gps", {rs[1]});
    EXPECT_FALSE(RowOf(one, utilisation)->HasInterval);
    EXPECT_NE(SummaryText(one).find("   .500         .000            -            -\r\n"), std::string::npos)
        << SummaryText(one);
}

// Keys compare by report, then section, then entity, then the statistic's column in that section.
// The column can't be one fixed order for all sections: the average time comes before the average
// contents for user chains but after them for storages.
TEST(Summary, OrderOfTheStatisticsIsTheReportsColumns)
{
    using S = TStatistic;
    using C = TSection;
    EXPECT_LT(Key(C::Queues, 1, S::MaxContents), Key(C::Queues, 1, S::AverageContents));
    EXPECT_LT(Key(C::Queues, 1, S::PercentZeros), Key(C::Queues, 1, S::AverageTime));
    EXPECT_LT(Key(C::UserChains, 1, S::AverageTime), Key(C::UserChains, 1, S::AverageContents));
    EXPECT_LT(Key(C::Storages, 1, S::AverageContents), Key(C::Storages, 1, S::AverageTime));
    // The section outweighs the entity number: storage 9 comes before table 1. In the same way the
    // next line puts all of report 1 before report 2.
    EXPECT_LT(Key(C::Storages, 9, S::AverageTime), Key(C::Tables, 1, S::Mean));
    EXPECT_LT((TFigureKey{1, C::Savevalues, 9, S::Value}), (TFigureKey{2, C::Clocks, 0, S::RelativeClock}));
    // A statistic that its section has no column for has the rank -1.
    for (auto [section, statistic] : {std::pair{C::Clocks, S::Value}, {C::Facilities, S::MaxContents}})
        EXPECT_EQ(StatisticRank(section, statistic), -1);
}

// Tests of the queueing formulas against published tables and of the systems recognised in models.
#include "UQueueTheory.h"
#include "UModelGraphTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two rows can be checked by hand with the usual recursion B(c) = aB(c-1) / (c + aB(c-1)). For a =
// 1 it gives B(1) = 1/2, then B(2) = 0.5 / 2.5 = 0.2. The row with no offered load pins the lower
// edge, where nothing is ever blocked.
TEST(QueueFormulas, ErlangBAgreesWithThePublishedTable)
{
    struct {
        int C;
        double A;
        double B;
    } const table[] = {
        {1, 1.0, 0.5}, {2, 1.0, 0.2}, {5, 3.0, 0.110054}, {10, 5.0, 0.018385}, {10, 7.0, 0.078741},
        {20, 15.0, 0.045593}, {3, 0.0, 0.0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.C) + " servers, " + std::to_string(row.A) + " erlangs");
        EXPECT_NEAR(ErlangB(row.C, row.A), row.B, 5e-6);
    }
}

// The delay probability follows from the loss probability as B / (1 - rho (1 - B)). Two servers at
// a = 1 have B = 0.2 and rho = 0.5, so 0.2 / 0.6 = 1/3. With one server the result is the load
// itself.
TEST(QueueFormulas, ErlangCAgreesWithThePublishedTable)
{
    struct {
        int C;
        double A;
        double P;
    } const table[] = {
        {1, 0.5, 0.5}, {2, 1.0, 1.0 / 3}, {3, 2.0, 4.0 / 9}, {5, 4.0, 0.554113}, {10, 8.0, 0.409180},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.C) + " servers, " + std::to_string(row.A) + " erlangs");
        EXPECT_NEAR(ErlangC(row.C, row.A), row.P, 5e-6);
    }
    // Exact equality is meant: past saturation the header promises 1 itself, not a value near it.
    EXPECT_EQ(ErlangC(2, 2.5), 1.0);   // overloaded: everyone waits
}

// Each case follows from lambda^2 (variance + mean^2) / (2 (1 - rho)). The first is 0.01 * (64 +
// 64) / 0.4 = 3.2. An exponential service is passed as a variance equal to the squared mean, a
// constant one as variance 0.
TEST(QueueFormulas, PollaczekKhinchineOnKnownCases)
{
    // M/M/1 at load 0.8: Lq = rho^2 / (1 - rho) = 3.2; M/D/1 at load 0.5: rho^2 / (2 (1 - rho)) = 0.25
    EXPECT_NEAR(PollaczekKhinchineLq(0.1, 8, 64), 3.2, 1e-12);
    EXPECT_NEAR(PollaczekKhinchineLq(0.5, 1, 0), 0.25, 1e-12);
    // M/E2/1 at load 0.5 (variance half the square of the mean): 0.25 * 1.5 = 0.375
    EXPECT_NEAR(PollaczekKhinchineLq(0.5, 1, 0.5), 0.375, 1e-12);
    // The load is exactly 1 here, so the boundary counts as overloaded even when the service does
    // not vary at all.
    EXPECT_TRUE(std::isinf(PollaczekKhinchineLq(1, 1, 0)));
}

TEST(QueueFormulas, DM1AndTheFiguresOfEachSystem)
{
    // D/M/1 at load 0.5: sigma = exp(-2 (1 - sigma)) gives 0.203188
    EXPECT_NEAR(DM1Sigma(2, 1), 0.203188, 1e-6);
    // QueueFigures takes the interval and the mean service time, while DM1Sigma takes the interval
    // and the service rate; with a mean of 1 the two agree.
    const TQueueFigures dm1 = QueueFigures(TTime::Deterministic, 2, TTime::Markov, 1, 1, 1, false);
    EXPECT_NEAR(dm1.WaitProbability, 0.203188, 1e-6);
    EXPECT_NEAR(dm1.MeanWait, 0.203188 / (1 - 0.203188), 1e-6);
    // Little's law: the queue is the arrival rate, 1/2 for an interval of 2, times the mean wait.
    EXPECT_NEAR(dm1.MeanQueue, dm1.MeanWait / 2, 1e-12);

    const TQueueFigures mm3 = QueueFigures(TTime::Markov, 0.5, TTime::Markov, 1, 1, 3, false);   // a = 2
    EXPECT_NEAR(mm3.Utilisation, 2.0 / 3, 1e-12);
    EXPECT_NEAR(mm3.WaitProbability, 4.0 / 9, 1e-12);
    EXPECT_NEAR(mm3.MeanQueue, 4.0 / 9 * 2, 1e-12);   // C rho / (1 - rho)
    EXPECT_NEAR(mm3.MeanWait, mm3.MeanQueue * 0.5, 1e-12);

    // Three arrivals per unit of time with a mean service of 1 offer a = 3 to five servers, which
    // is the 0.110054 row of the Erlang B table. For a loss system WaitProbability holds the share
    // turned away.
    const TQueueFigures loss = QueueFigures(TTime::Markov, 1.0 / 3, TTime::Markov, 1, 1, 5, true);
    EXPECT_NEAR(loss.WaitProbability, 0.110054, 5e-6);
    // Only admitted arrivals load the servers: 3 * 0.889946 / 5 = 0.533968 each.
    EXPECT_NEAR(loss.Utilisation, 3 * (1 - 0.110054) / 5, 5e-6);

    EXPECT_FALSE(QueueFigures(TTime::Markov, 1, TTime::Markov, 2, 4, 1, false).Stable);
}

// The 24 points follow -ln(1-u), but straight lines between them give a mean of 1.00095, not 1.
// That counts the last 0.0002 of probability at the final value 8. The expected service means
// below carry this factor, so changing a point changes them too.
const char* const kExpo =
    "EXP FUNCTION RN1,C24\n"
    "0,0/.1,.104/.2,.222/.3,.355/.4,.509/.5,.69/.6,.915/.7,1.2/.75,1.38\n"
    ".8,1.6/.84,1.83/.88,2.12/.9,2.3/.92,2.52/.94,2.81/.95,2.99/.96,3.2\n"
    ".97,3.5/.98,3.9/.99,4.6/.995,5.3/.998,6.2/.999,7/.9998,8\n";

// The head goes before SIMULATE and is for definitions such as STORAGE and TABLE. An empty head
// leaves just the exponential function, which comes first in the source.
std::string Model(const std::string& head, const std::string& blocks)
{
    return std::string(kExpo) + head + " SIMULATE\n" + blocks + " START 100\n END\n";
}

// The shared part of the single-server cases ends once the facility is held; each case must add
// its own ADVANCE and RELEASE.
const std::string kSingle = " QUEUE LIN\n SEIZE FAC\n DEPART LIN\n";

// The order matters: the graph is built from the assembled model, and a run has to finish before
// its state is analysed. Without a run the analysis gets a null state, so it works from the blocks
// alone.
TTheoryReport TheoryOf(const std::string& source, bool run)
{
    EXPECT_TRUE(AssembleText(source));
    if (run)
        RunAssembled();
    return AnalyseTheory(BuildModelGraph(AssembledModel()), AssembledModel(), run ? &RunState() : nullptr);
}

TEST(QueueRecognition, EachTextbookSystemIsRecognisedFromItsBlocks)
{
    // Kind is expected with the real server count, as in M/M/3. A negative ServiceVariance means
    // the variance is not checked. For ADVANCE 70,20 it is 40^2 / 12 = 133.33 for a uniform spread
    // 40 wide, plus 1/12 for the whole-number clock.
    struct {
        const char* Name;
        std::string Source;
        const char* Kind;
        int Servers;
        double ServiceMean;
        double ServiceVariance;
    } const cases[] = {
        {"M/M/1", Model("", " GENERATE 100,FN$EXP\n" + kSingle + " ADVANCE 80,FN$EXP\n RELEASE FAC\n TERMINATE 1\n"),
         "M/M/1", 1, 80 * 1.00095, -1},
        {"M/D/1", Model("", " GENERATE 100,FN$EXP\n" + kSingle + " ADVANCE 70\n RELEASE FAC\n TERMINATE 1\n"),
         "M/D/1", 1, 70, 0},
        {"M/G/1", Model("", " GENERATE 100,FN$EXP\n" + kSingle + " ADVANCE 70,20\n RELEASE FAC\n TERMINATE 1\n"),
         "M/G/1", 1, 70, 40.0 * 40 / 12 + 1.0 / 12},
        {"M/M/3", Model("BOX STORAGE 3\n", " GENERATE 40,FN$EXP\n QUEUE LIN\n ENTER BOX\n DEPART LIN\n"
                                           " ADVANCE 100,FN$EXP\n LEAVE BOX\n TERMINATE 1\n"),
         "M/M/3", 3, 100 * 1.00095, -1},
        {"D/M/1", Model("", " GENERATE 100\n" + kSingle + " ADVANCE 60,FN$EXP\n RELEASE FAC\n TERMINATE 1\n"),
         "D/M/1", 1, 60 * 1.00095, -1},
        {"loss by GATE", Model("BOX STORAGE 5\n", " GENERATE 30,FN$EXP\n GATE SNF BOX,OUT\n ENTER BOX\n"
                                                  " ADVANCE 100,FN$EXP\n LEAVE BOX\n TERMINATE 1\nOUT TERMINATE 1\n"),
         "M/M/5/5", 5, 100 * 1.00095, -1},
        {"loss by TRANSFER BOTH",
         Model("BOX STORAGE 2\n", " GENERATE 30,FN$EXP\n TRANSFER BOTH,,OUT\n ENTER BOX\n ADVANCE 50\n LEAVE BOX\n"
                                  " TERMINATE 1\nOUT TERMINATE 1\n"),
         "M/D/2/2", 2, 50, 0},
        {"marks and tables on the way",
         Model("TAB TABLE M1,10,10,5\n", " GENERATE 100,FN$EXP\n MARK\n" + kSingle +
                                             " ADVANCE 70\n RELEASE FAC\n TABULATE TAB\n TERMINATE 1\n"),
         "M/D/1", 1, 70, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTheoryReport r = TheoryOf(c.Source, false);
        // The ASSERT protects the access to Systems[0] and ends the whole test, so later cases do
        // not run. The message checks for an empty list because there may be no reason to print.
        ASSERT_EQ(r.Systems.size(), 1u) << (r.NotRecognised.empty() ? "" : r.NotRecognised.front());
        const TTheorySystem& s = r.Systems[0];
        EXPECT_EQ(s.Kind, c.Kind);
        EXPECT_EQ(s.Servers, c.Servers);
        // The tolerance is tight enough to tell the curve's mean from the nominal one: 80 *
        // 1.00095 = 80.076, not 80.
        EXPECT_NEAR(s.ServiceMean, c.ServiceMean, 0.01);
        if (c.ServiceVariance >= 0) {
            EXPECT_NEAR(s.ServiceVariance, c.ServiceVariance, 0.01);
        }
        EXPECT_FALSE(s.Why.empty());
        EXPECT_TRUE(r.NotRecognised.empty()) << r.NotRecognised.front();
    }
}

TEST(QueueRecognition, TheReasonIsGivenWhenASystemIsNotRecognised)
{
    // Says is a fragment of the expected reason. The three-server case offers 100 / 40 = 2.5
    // erlangs, below capacity, so it is turned down for want of a closed formula and not for
    // overload. Constant service is accepted in the loss cases above because Erlang's loss formula
    // depends on the service time only through its mean.
    struct {
        const char* Name;
        std::string Source;
        const char* Says;
    } const cases[] = {
        {"uniform arrivals", Model("", " GENERATE 100,30\n" + kSingle + " ADVANCE 70\n RELEASE FAC\n TERMINATE 1\n"),
         "nema zatvorenu formulu"},
        {"deterministic service at three servers",
         Model("BOX STORAGE 3\n", " GENERATE 40,FN$EXP\n QUEUE LIN\n ENTER BOX\n DEPART LIN\n ADVANCE 100\n"
                                  " LEAVE BOX\n TERMINATE 1\n"),
         "M/D/3 nema zatvorenu formulu"},
        {"two delays", Model("", " GENERATE 100,FN$EXP\n" + kSingle + " ADVANCE 30\n ADVANCE 30\n RELEASE FAC\n"
                                                                         " TERMINATE 1\n"),
         "posle ADVANCE ne dolazi RELEASE"},
        {"feedback", Model("", " GENERATE 100,FN$EXP\nBAK QUEUE LIN\n SEIZE FAC\n DEPART LIN\n ADVANCE 50\n"
                                " RELEASE FAC\n TRANSFER .1,,BAK\n TERMINATE 1\n"),
         "stizu i transakcije iz drugih blokova"},
        {"no queue around the wait",
         Model("", " GENERATE 100,FN$EXP\n SEIZE FAC\n ADVANCE 50\n RELEASE FAC\n TERMINATE 1\n"), "bez QUEUE"},
        {"a function of something else",
         "OTH FUNCTION C1,C2\n0,0/1000,2\n SIMULATE\n GENERATE 100,FN$OTH\n QUEUE LIN\n SEIZE FAC\n DEPART LIN\n"
         " ADVANCE 50\n RELEASE FAC\n TERMINATE 1\n START 10\n END\n",
         "nije funkcija od RN"},
        {"a facility shared with another segment",
         Model("", " GENERATE 100,FN$EXP\n" + kSingle + " ADVANCE 50\n RELEASE FAC\n TERMINATE 1\n GENERATE 500\n"
                   " SEIZE FAC\n RELEASE FAC\n TERMINATE\n"),
         "koriste i drugi blokovi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTheoryReport r = TheoryOf(c.Source, false);
        // The streamed front() is evaluated only when the check fails, and then the list has an
        // element.
        EXPECT_TRUE(r.Systems.empty()) << r.Systems.front().Kind;
        ASSERT_FALSE(r.NotRecognised.empty());
        // Only the first reason is compared, so a model may give further ones, but their order
        // matters.
        EXPECT_NE(r.NotRecognised.front().find(c.Says), std::string::npos) << r.NotRecognised.front();
    }
}

TEST(QueueRecognition, AFunctionWithFewPointsIsAGeneralDistribution)
{
    // three points: not close enough to -ln(1-u) for the whole curve; the service is M/G/1 with the
    // curve's own mean and variance
    const std::string source = "THR FUNCTION RN1,C3\n0,0/.5,.7/1,2\n" + std::string(kExpo) +
                               " SIMULATE\n GENERATE 100,FN$EXP\n" + kSingle + " ADVANCE 60,FN$THR\n RELEASE FAC\n"
                               " TERMINATE 1\n START 10\n END\n";
    const TTheoryReport r = TheoryOf(source, false);
    ASSERT_EQ(r.Systems.size(), 1u);
    EXPECT_EQ(r.Systems[0].Kind, "M/G/1");
    // the mean of the curve is (0.35 * .5) + (1.35 * .5) = 0.85, its second moment 0.8183...
    EXPECT_NEAR(r.Systems[0].ServiceMean, 60 * 0.85, 1e-9);
    // On a straight piece from p to q the mean square is (p^2 + pq + q^2) / 3. The pieces 0 to 0.7
    // and 0.7 to 2 each carry half the probability.
    const double second = 0.5 * (0.49) / 3 + 0.5 * (0.49 + 1.4 + 4) / 3;
    // The curve's variance scales with 60^2 = 3600, and the whole-number clock adds 1/12 after the
    // scaling.
    EXPECT_NEAR(r.Systems[0].ServiceVariance, 3600 * (second - 0.85 * 0.85) + 1.0 / 12, 1e-9);
}

TEST(QueueRecognition, AfterARunTheReportsFiguresStandBesideTheTheory)
{
    const TTheoryReport r = TheoryOf(
        Model("", " GENERATE 100,FN$EXP\n" + kSingle + " ADVANCE 70\n RELEASE FAC\n TERMINATE 1\n"), true);
    ASSERT_EQ(r.Systems.size(), 1u);
    const TTheorySystem& s = r.Systems[0];
    // The order of the figures is fixed: utilisation, mean queue, mean wait, probability of
    // waiting. The checks below rely on these positions.
    ASSERT_EQ(s.Figures.size(), 4u);
    // These pointers look into the shared run state, so they must be read before another model is
    // assembled or run.
    const TFacility* fac = RunState().Store.Facilities[1].get();
    const TQueueEntity* q = RunState().Store.Queues[1].get();
    ASSERT_TRUE(fac && q);
    EXPECT_TRUE(s.Figures[0].HasRun);
    EXPECT_DOUBLE_EQ(s.Figures[0].Run, fac->Utilisation());
    EXPECT_DOUBLE_EQ(s.Figures[1].Run, q->AverageContents());
    EXPECT_DOUBLE_EQ(s.Figures[2].Run, q->AverageTime());
    // The share that waited is one minus the share of entries with zero delay; the cast keeps the
    // division from being done in integers.
    EXPECT_DOUBLE_EQ(s.Figures[3].Run, 1 - static_cast<double>(q->ZeroEntries) / q->Entries);
    for (const TTheoryFigure& f : s.Figures) {
        // The load is about 0.7, so no theoretical figure is zero and each relative difference is
        // defined.
        ASSERT_TRUE(f.HasDifference);
        EXPECT_DOUBLE_EQ(f.RelativeDifference, (f.Run - f.Theory) / f.Theory);
    }
    // 100 arrivals and no RESET: both said
    ASSERT_EQ(s.Cautions.size(), 2u);
    // The search stops after "10" because arrivals can slightly exceed the 100 terminations:
    // transactions may still be in the system when the run ends.
    EXPECT_NE(s.Cautions[0].find("kratka simulacija: 10"), std::string::npos) << s.Cautions[0];
    EXPECT_NE(s.Cautions[1].find("RESET"), std::string::npos);
    const std::string text = TheoryText(r);
    EXPECT_NE(text.find("M/D/1: F FAC, Q LIN"), std::string::npos) << text;
    EXPECT_NE(text.find("srednje cekanje"), std::string::npos);
}

}  // namespace

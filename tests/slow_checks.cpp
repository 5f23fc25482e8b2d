// Slow checks, outside the default run (build/bin/zorvik_slow_checks): statistical properties that
// take many runs to show.
#include "UAsm.h"
#include "UExperiment.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// An M/M/1 at utilisation 0.5 in units of a thousandth of the mean interarrival time, so that
// GENERATE's truncation and ADVANCE's rounding to whole times do not show: the mean wait in the
// line is rho / (mu - lambda) = 0.5 / (1/500 - 1/1000) = 500.
const char* const kMM1 =
    "XPDIS FUNCTION RN1,C24\r\n"
    "0,0/.1,.104/.2,.222/.3,.355/.4,.509/.5,.69/.6,.915/.7,1.2/.75,1.38/.8,1.6\r\n"
    ".84,1.83/.88,2.12/.9,2.3/.92,2.52/.94,2.81/.95,2.99/.96,3.2/.97,3.5/.98,3.9\r\n"
    ".99,4.6/.995,5.3/.998,6.2/.999,7/.9998,8\r\n"
    " SIMULATE\r\n"
    " GENERATE 1000,FN$XPDIS\r\n"
    " QUEUE LINE\r\n"
    " SEIZE SERVER\r\n"
    " DEPART LINE\r\n"
    " ADVANCE 500,FN$XPDIS\r\n"
    " RELEASE SERVER\r\n"
    " TERMINATE 1\r\n"
    " START 2000\r\n"
    " END\r\n";

}  // namespace

TEST(Coverage, TheIntervalOfTheMeanWaitOfAnMM1CoversTheTheory)
{
    std::unique_ptr<TMSLst> listing;
    ASSERT_FALSE(AssembleSource(kMM1, [](int) { return std::optional<std::string>(""); }, listing))
        << listing->Text();
    const TAssembledModel& model = AssembledModel();
    // 50 experiments of 20 replications each, on streams that all keep apart
    constexpr int kExperiments = 50, kReplications = 20;
    static_assert(kExperiments * kReplications <= kDisjointReplications);
    const int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const TFigureKey wait{1, TSection::Queues, 1, TStatistic::AverageTime};
    int covered = 0;
    for (int e = 0; e < kExperiments; ++e) {
        const auto results = RunReplications(model, {}, e * kReplications + 1, kReplications, jobs);
        const TExperimentSummary summary = Summarize("mm1.gps", results);
        ASSERT_EQ(summary.Completed, kReplications);
        ASSERT_TRUE(summary.MostDraws <= kStride);
        const auto row = std::find_if(summary.Rows.begin(), summary.Rows.end(),
                                      [&](const TSummaryRow& r) { return r.Key == wait; });
        ASSERT_NE(row, summary.Rows.end());
        ASSERT_TRUE(row->HasInterval);
        covered += row->Low <= 500 && 500 <= row->High;
    }
    // 95 % intervals, a little less for a skewed figure from 20 values: 47 or so; below 40 happens
    // by chance about once in five thousand
    std::printf("%d of %d intervals cover the mean wait of 500\n", covered, kExperiments);
    EXPECT_GE(covered, 40);
}

// Tests of a run's watch: progress, stopping and the places of error stops.
#include "MainWorkspace.h"

#include "UAsm.h"

#include <gtest/gtest.h>

namespace {

// Checks the watch against real runs of small models instead of made-up states. Assemble leaves
// the model where AssembledModel() and the engine pick it up, so it has to come before the run.
// THost collects the messages, the last of which tells how the run ended. The watch is attached
// either by a goOn callback, which lets a test look in or ask for a stop between steps, or by
// SimulateWatched, which also gives it the error stops.
class THost : public TSimulatorHost {
public:
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void Beep() override {}
    int HostWidth() const override { return 800; }
    std::vector<std::string> Messages;
};

void Assemble(const std::string& source)
{
    std::unique_ptr<TMSLst> listing;
    // The result is true when the source has an error, so the listing is printed with the failure
    // to show where.
    ASSERT_FALSE(AssembleSource(source, [](int) { return std::optional<std::string>(""); }, listing))
        << listing->Text();
}

int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

const char* const kTwoBatches = " SIMULATE\r\n GENERATE 10\r\n TERMINATE 1\r\n START 5\r\n RESET\r\n"
                                " START 3\r\n END\r\n";

}   // namespace

TEST(RunWatch, ProgressFollowsTheBatchesTheClockAndTheTerminations)
{
    Assemble(kTwoBatches);
    TRunWatch watch;
    std::vector<TRunProgress> seen;
    THost host;
    // The progress is read after GoOn, so that each entry holds the step just noted and not the
    // one before.
    RunSimulation(host, AssembledModel(), "GPSS.ERR", [&](TRunState& run) {
        const bool goOn = watch.GoOn(run);
        seen.push_back(watch.Progress());
        return goOn;
    });
    EXPECT_EQ(host.Messages.back(), "Simulacija je uspesno zavrsena");
    // asked as each batch begins, and after each clock update: one for each termination
    ASSERT_EQ(seen.size(), 10u);
    // Calls 0 to 5 are the first batch: its beginning and five terminations. Calls 6 to 9 are the
    // second: its beginning and three terminations, so call 8 has 2 done at clock 20.
    for (size_t i = 0; i < seen.size(); ++i) {
        const bool first = i < 6;
        const std::int64_t done = first ? static_cast<std::int64_t>(i) : static_cast<std::int64_t>(i) - 6;
        EXPECT_EQ(seen[i].Batch, first ? 1 : 2) << i;
        EXPECT_EQ(seen[i].Batches, 2);
        EXPECT_EQ(seen[i].StartCount, first ? 5 : 3);
        EXPECT_EQ(seen[i].Terminated, done) << i;
        EXPECT_EQ(seen[i].Clock, 10 * done) << i;   // RESET sets the clock back
    }
    EXPECT_EQ(ProgressPercent(seen[2]), 40);
    EXPECT_EQ(ProgressText(seen[8]), "Simulacija je u toku: serija 2 od 2, sat 20, zavrseno 2 od 3");
}

TEST(RunWatch, AStopEndsTheRunWithTheReportsOfTheBatchesFinished)
{
    Assemble(" SIMULATE\r\n GENERATE 10\r\n TERMINATE 1\r\n START 5\r\n RESET\r\n"
             " START 100000000\r\n END\r\n");
    TRunWatch watch;
    THost host;
    RunSimulation(host, AssembledModel(), "GPSS.ERR", [&](TRunState& run) {
        // Progress still shows the step before here, but the request is made ahead of GoOn in the
        // same call. GoOn therefore answers false at once, and the clock stays at exactly 1000, a
        // multiple of the 10 between arrivals.
        if (watch.Progress().Batch == 2 && run.RelativeClock >= 1000)
            watch.RequestStop();   // as the window's thread asks while the run goes
        return watch.GoOn(run);
    });
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Simulacija je prekinuta"});
    EXPECT_EQ(RunState().ErrorNumber, 0);
    EXPECT_EQ(RunState().RelativeClock, 1000);
    const std::string report = TakeReportLines()->Text();
    // Five terminations 10 apart end the first batch at clock 50. The batch cut short must add no
    // report of its own, hence a single count.
    EXPECT_EQ(Count(report, "Relative clock"), 1) << report;
    EXPECT_NE(report.find("Relative clock           50"), std::string::npos) << report;
}

TEST(RunWatch, ErrorStopsAreFoundAtTheirTransactionOrStatement)
{
    struct Case {
        const char* what;
        const char* source;
        TRunErrorPlace expected;
    };
    const Case cases[] = {
        {"a negative ADVANCE time",
         "NEG VARIABLE 5-C1\r\n SIMULATE\r\n GENERATE 10\r\n ADVANCE V$NEG\r\n TERMINATE 1\r\n START 1\r\n END\r\n",
         {23, 1, 3, 2, 4, 0, 0}},
        {"a block beyond the model", " SIMULATE\r\n GENERATE 10\r\n TRANSFER ,9\r\n START 1\r\n END\r\n",
         {3, 2, 3, 9, 0, 0, 0}},
        {"no SIMULATE", "* none\r\n GENERATE 10\r\n TERMINATE 1\r\n START 1\r\n END\r\n", {28, 0, 0, 0, 0, 3, 4}},
        {"a TABLE of 100 classes", " SIMULATE\r\nLEN TABLE M1,0,1,100\r\n START 1\r\n END\r\n", {12, 0, 0, 0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        Assemble(c.source);
        TRunWatch watch;
        THost host;
        BuiltInEngine().SimulateWatched(host, watch);
        ASSERT_FALSE(host.Messages.empty()) << c.what;
        EXPECT_EQ(host.Messages.back(), "Simulacija je prekinuta") << c.what;
        const std::optional<TRunErrorPlace> place = watch.ErrorPlace();
        ASSERT_TRUE(place) << c.what;
        EXPECT_EQ(place->Error, c.expected.Error) << c.what;
        EXPECT_EQ(place->Block, c.expected.Block) << c.what;
        EXPECT_EQ(place->NextBlock, c.expected.NextBlock) << c.what;
        EXPECT_EQ(place->Statement, c.expected.Statement) << c.what;
        EXPECT_EQ(place->BlockLine, c.expected.BlockLine) << c.what;
        EXPECT_EQ(place->NextBlockLine, c.expected.NextBlockLine) << c.what;
        EXPECT_EQ(place->StatementLine, c.expected.StatementLine) << c.what;
    }
}

TEST(RunWatch, TheStatusFiguresOfARunNotYetBegun)
{
    EXPECT_EQ(ProgressText({}), "Simulacija je u toku: priprema modela");
    // The START count is 0 here, which gives no percentage at all rather than 0.
    EXPECT_EQ(ProgressPercent({}), std::nullopt);
    EXPECT_EQ(ProgressPercent({1, 1, 0, 10, 15}), 100);   // TERMINATE may count past the START's count
}

// The inspection of a run: the snapshot's chains against hand-worked runs, the reasons of waiting
// transactions, the stops, and a stepped run that must end with the ordinary run's report.
#include "UProbe.h"
#include "USimulatorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

/// The snapshot of a run of the model at absolute clock time `at`.
TSnapshot SnapshotAt(const std::string& source, std::int32_t at)
{
    TRecordingHost host;
    TInspector inspector;
    inspector.Rules.AtClock = at;
    std::optional<TSnapshot> taken;
    inspector.OnStop = [&](TRunState& run, const TStop& stop) {
        EXPECT_EQ(stop.Reason, srClockTime);
        taken = inspector.Snapshot(run);
        EXPECT_CHAINS_SOUND(run);
        return true;
    };
    RunSimulationInspected(host, AssembleClean(source), "GPSS.ERR", inspector);
    EXPECT_TRUE(taken) << "no stop at " << at;
    return taken.value_or(TSnapshot{});
}

std::vector<std::int64_t> Numbers(const std::vector<TTransactionView>& chain)
{
    std::vector<std::int64_t> numbers;
    for (const TTransactionView& t : chain)
        numbers.push_back(t.Number);
    return numbers;
}

// Blocks: 1 GENERATE, 2 ENTER, 3 ADVANCE, 4 LEAVE, 5 TERMINATE, 6 GENERATE, 7 TRANSFER.
// Transactions are numbered as they are made: 1 and 2 by the priming of blocks 1 and 6, then 3 at
// clock 10 (when 1 arrives) and 4 at 20. 1 holds the desk from 10 to 35; 2, of priority 5, arrives
// at 25 and goes before 3 and 4, which arrived earlier.
const std::string kDesk = Model({
    "         SIMULATE",
    "DESK     STORAGE 1",
    "         GENERATE 10,,,3",
    "WAIT     ENTER DESK",
    "         ADVANCE 25",
    "         LEAVE DESK",
    "         TERMINATE 1",
    "         GENERATE 25,,,1,5",
    "         TRANSFER ,WAIT",
    "         START 4",
    "         END",
});

// The same with a facility, which 2 takes from 1 at 25: 1 lies preempted, with 10 to go, until 50.
const std::string kShop = Model({
    "         SIMULATE",
    "         GENERATE 10,,,3",
    "WAIT     SEIZE 1",
    "         ADVANCE 25",
    "         RELEASE 1",
    "         TERMINATE 1",
    "         GENERATE 25,,,1,5",
    "         TRANSFER ,WAIT",
    "         START 4",
    "         END",
});

}  // namespace

TEST(Inspect, SnapshotHoldsTheChainsInTheirOrder)
{
    {
        const TSnapshot s = SnapshotAt(kDesk, 30);
        EXPECT_EQ(s.AbsoluteClock, 30);
        EXPECT_EQ(s.Batch, 1);
        EXPECT_EQ(s.Active, 0);
        EXPECT_EQ(Numbers(s.Current), (std::vector<std::int64_t>{2, 3, 4}));
        ASSERT_EQ(s.Current.size(), 3u);
        EXPECT_EQ(s.Current[0].Priority, 5);
        EXPECT_EQ(s.Current[0].CurrentBlock, 7);
        EXPECT_EQ(s.Current[0].NextBlock, 2);
        EXPECT_EQ(s.Current[1].CurrentBlock, 1);
        EXPECT_EQ(s.Current[1].Time, 20);
        for (const TTransactionView& t : s.Current)
            EXPECT_EQ(t.Why, "ENTER DESK: skladiste DESK je puno (1 od 1)") << t.Number;
        EXPECT_EQ(Numbers(s.Future), (std::vector<std::int64_t>{1}));
        ASSERT_EQ(s.Future.size(), 1u);
        EXPECT_EQ(s.Future[0].CurrentBlock, 3);
        EXPECT_EQ(s.Future[0].Time, 35);
        EXPECT_EQ(s.Future[0].Why, "");
        ASSERT_EQ(s.Storages.size(), 1u);
        EXPECT_EQ(s.Storages[0].Name, "DESK");
        EXPECT_EQ(s.Storages[0].Contents, 1);
    }
    {
        // at 35 transaction 1 has gone; 2 went first, as its priority is higher
        const TSnapshot s = SnapshotAt(kDesk, 40);
        EXPECT_EQ(Numbers(s.Current), (std::vector<std::int64_t>{3, 4}));
        EXPECT_EQ(Numbers(s.Future), (std::vector<std::int64_t>{2}));
        EXPECT_EQ(s.Future[0].Time, 60);
        EXPECT_EQ(s.TerminationCount, 3);
    }
}

TEST(Inspect, SnapshotHoldsAPreemptedTransaction)
{
    const TSnapshot s = SnapshotAt(kShop, 30);
    EXPECT_EQ(Numbers(s.Current), (std::vector<std::int64_t>{3, 4}));
    for (const TTransactionView& t : s.Current)
        EXPECT_EQ(t.Why, "SEIZE 1: uredjaj 1 drzi transakcija 2") << t.Number;
    EXPECT_EQ(Numbers(s.Future), (std::vector<std::int64_t>{2}));
    ASSERT_EQ(s.Facilities.size(), 1u);
    const TFacilityView& f = s.Facilities[0];
    EXPECT_TRUE(f.Busy);
    EXPECT_EQ(f.Holder, 2);
    ASSERT_EQ(f.Preempted.size(), 1u);
    EXPECT_EQ(f.Preempted[0].Number, 1);
    EXPECT_EQ(f.Preempted[0].Time, 10);
    EXPECT_EQ(f.Preempted[0].Why, "istisnut iz bloka 3, ceka da uredjaj bude oslobodjen");
    EXPECT_EQ(s.Find(1), &f.Preempted[0]);
}

TEST(Inspect, ATimeBeforeTheFirstEventShowsTheStateAsTheBatchBegins)
{
    const TSnapshot s = SnapshotAt(kDesk, 5);
    EXPECT_EQ(s.AbsoluteClock, 0);
    EXPECT_TRUE(s.Current.empty());
    EXPECT_EQ(Numbers(s.Future), (std::vector<std::int64_t>{1, 2}));
}

TEST(Inspect, EachReasonOfWaiting)
{
    struct TCase {
        const char* What;
        std::vector<std::string_view> Lines;
        std::int64_t Transaction;
        std::string Why;
    };
    // each model ends at 100 by a last GENERATE, whose priming makes the transaction numbered after
    // those that the GENERATEs before it prime; the snapshot is at 50
    const std::vector<TCase> cases = {
        {"TEST of a savevalue", {" INITIAL X1,40", " GENERATE 10,,,1", " TEST L X1,0", " TERMINATE 1"}, 1,
         "TEST L: X1 = 40 nije manje od 0"},
        {"TEST of a parameter against a savevalue",
         {" INITIAL X2,9", " GENERATE 10,,,1", " ASSIGN 3,4", " TEST GE P3,X2", " TERMINATE 1"}, 1,
         "TEST GE: P3 = 4 nije vece ili jednako X2 = 9"},
        {"GATE SNF of a full storage",
         {"2 STORAGE 1", " GENERATE 10,,,2", " ENTER 2", " GATE SNF 2", " TERMINATE 1"}, 1,
         "GATE SNF 2: skladiste 2 je puno (1 od 1)"},
        {"ENTER of a full storage, by name",
         {"DOCK STORAGE 1", " GENERATE 10,,,2", " ENTER DOCK", " ADVANCE 1000", " TERMINATE 1"}, 3,
         "ENTER DOCK: skladiste DOCK je puno (1 od 1)"},
        {"GATE LS of a switch not set", {" GENERATE 10,,,1", " GATE LS 4", " TERMINATE 1"}, 1,
         "GATE LS 4: prekidac 4 nije postavljen"},
        {"GATE NU of a busy facility",
         {" GENERATE 10,,,1", " SEIZE MILL", " ADVANCE 1000", " GENERATE 20,,,1", " GATE NU MILL",
          " TERMINATE 1"}, 2,
         "GATE NU MILL: uredjaj MILL drzi transakcija 1"},
        {"GATE U of a free facility", {" GENERATE 10,,,1", " GATE U 3", " TERMINATE 1"}, 1,
         "GATE U 3: uredjaj 3 je slobodan"},
        {"TRANSFER BOTH with both ways shut",
         {" GENERATE 10,,,2", " SEIZE 1", " TRANSFER BOTH,AWAY,OTHER", "AWAY SEIZE 1", "OTHER SEIZE 1"}, 1,
         "TRANSFER BOTH: ne moze ni u blok 4 ni u blok 5"},
        {"a user chain", {" GENERATE 10,,,1", " LINK 3,FIFO"}, 1, "na korisnickom redu, do UNLINK (blok 2)"},
    };
    for (const TCase& c : cases) {
        std::string source = Model({" SIMULATE"});
        for (std::string_view line : c.Lines)
            source += std::string(line) + "\r\n";
        source += Model({" GENERATE 100", " TERMINATE 1", " START 1", " END"});
        const TSnapshot s = SnapshotAt(source, 50);
        const TTransactionView* t = s.Find(c.Transaction);
        ASSERT_TRUE(t) << c.What;
        EXPECT_EQ(t->Why, c.Why) << c.What;
    }
}

TEST(Inspect, AWaiterWhoseWayHasOpenedIsToldSo)
{
    // stopped as transaction 1 enters the LEAVE: 3 still waits at the ENTER it may now enter
    TRecordingHost host;
    TInspector inspector;
    inspector.Rules.Breakpoints = {4};
    std::vector<std::string> whys;
    inspector.OnStop = [&](TRunState& run, const TStop& stop) {
        const TSnapshot s = inspector.Snapshot(run);
        EXPECT_EQ(s.Active, stop.Transaction);
        EXPECT_EQ(s.ActiveBlock, 4);
        if (const TTransactionView* t = s.Find(3))
            whys.push_back(t->Why);
        return false;   // Stop: the run ends here
    };
    RunSimulationInspected(host, AssembleClean(kDesk), "GPSS.ERR", inspector);
    EXPECT_TRUE(inspector.Ended());
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Simulacija je prekinuta"});
    EXPECT_EQ(whys, (std::vector<std::string>{"ENTER DESK: sada bi mogla da udje, pokusace ponovo u ovom prolazu"}));
}

TEST(Inspect, StopsAtEntriesBreakpointsTransactionsAndClockChanges)
{
    // every stop of a run of kDesk, as (reason, transaction, from, to) or the clock
    const auto stops = [](const TStopRules& rules) {
        TRecordingHost host;
        TInspector inspector;
        inspector.Rules = rules;
        std::vector<std::string> seen;
        inspector.OnStop = [&](TRunState& run, const TStop& stop) {
            seen.push_back(stop.Reason >= srClockChange
                               ? "clock " + std::to_string(run.AbsoluteClock)
                               : std::to_string(stop.Reason) + ":" + std::to_string(stop.Transaction) + " " +
                                     std::to_string(stop.From) + ">" + std::to_string(stop.To));
            return true;
        };
        RunSimulationInspected(host, AssembleClean(kDesk), "GPSS.ERR", inspector);
        EXPECT_EQ(host.LastMessage(), "Simulacija je uspesno zavrsena");
        return seen;
    };
    TStopRules clock;
    clock.ClockChange = true;
    EXPECT_EQ(stops(clock), (std::vector<std::string>{"clock 10", "clock 20", "clock 25", "clock 30", "clock 35",
                                                      "clock 60", "clock 85", "clock 110"}));
    TStopRules breakpoint;
    breakpoint.Breakpoints = {5};
    EXPECT_EQ(stops(breakpoint), (std::vector<std::string>{"1:1 4>5", "1:2 4>5", "1:3 4>5", "1:4 4>5"}));
    TStopRules watched;
    watched.Transaction = 2;
    EXPECT_EQ(stops(watched),
              (std::vector<std::string>{"2:2 6>7", "2:2 7>2", "2:2 2>3", "2:2 3>4", "2:2 4>5"}));
    TStopRules every;
    every.EveryEntry = true;
    // 1 and 3 go GENERATE, SEIZE, ADVANCE, RELEASE, TERMINATE: four entries each; 3 and 4 are refused
    // until their turn; 2 has five entries
    EXPECT_EQ(stops(every).size(), 4u * 3 + 5);
}

TEST(Inspect, SteppedRunsEndWithTheOrdinaryReport)
{
    // every shipped example and golden model, stopped at every entry and clock change, and
    // continued to its end
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    ASSERT_TRUE(root);
    std::vector<fs::path> paths;
    for (const char* folder : {"examples", "tests/golden"})
        for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / folder))
            if (e.path().extension() == ".gps")
                paths.push_back(e.path());
    int models = 0;
    std::int64_t allStops = 0;
    for (const fs::path& path : paths) {
        const fs::directory_entry e(path);
        std::ifstream in(e.path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::unique_ptr<TMSLst> listing;
        if (AssembleSource(source, [](int) { return std::optional<std::string>(""); }, listing))
            continue;   // the example of a typing error
        ++models;
        TRecordingHost plainHost;
        RunSimulation(plainHost, AssembledModel(), "GPSS.ERR");
        const std::string plain = RunState().ReportLines->Text();
        const TResultPages plainPages = RunState().ResultPages ? *RunState().ResultPages : TResultPages{};

        TRecordingHost host;
        TInspector inspector;
        inspector.Rules.EveryEntry = true;
        inspector.Rules.ClockChange = true;
        std::int64_t stopsMade = 0;
        inspector.OnStop = [&](TRunState& run, const TStop&) {
            // reading the state at a stop changes nothing
            if (++stopsMade % 97 == 0)
                inspector.Snapshot(run);
            return true;
        };
        RunSimulationInspected(host, AssembledModel(), "GPSS.ERR", inspector);
        allStops += stopsMade;
        EXPECT_EQ(RunState().ReportLines->Text(), plain) << e.path();
        const TResultPages pages = RunState().ResultPages ? *RunState().ResultPages : TResultPages{};
        ASSERT_EQ(pages.size(), plainPages.size()) << e.path();
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(pages[i].Cells, plainPages[i].Cells) << e.path() << " table " << i;
        EXPECT_EQ(host.Messages, plainHost.Messages) << e.path();
        EXPECT_FALSE(RunState().Observer) << "the run's observer is given back";
        EXPECT_FALSE(RunState().Reference);
    }
    EXPECT_GE(models, 10);
    EXPECT_GT(allStops, 10'000);
}

TEST(Inspect, NumbersFollowTheOrderOfMakingAndAreNotGivenAgain)
{
    // arrivals every 10, each served at once and gone after 3: every record is made again for the
    // next arrival, which must get a number of its own
    const std::string source = Model({" SIMULATE", " GENERATE 10", " ADVANCE 3", " TERMINATE 1", " START 5",
                                      " END"});
    TRecordingHost host;
    TInspector inspector;
    std::vector<std::int64_t> entered;
    inspector.OnEntry = [&](TRunState&, std::int64_t n, std::int32_t, std::int32_t to) {
        if (to == 3)
            entered.push_back(n);
    };
    RunSimulationInspected(host, AssembleClean(source), "GPSS.ERR", inspector);
    EXPECT_EQ(entered, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

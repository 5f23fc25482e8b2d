// Tests of the run driver: batches, end messages, the error stop, wind-down and determinism.
#include "USimulatorTestSupport.h"

#include "UReport.h"

#include <cstdio>
#include <fstream>

namespace {

// Arrivals come 6 to 14 apart and hold facility 1 for 5 to 11, so a queue can form at SEIZE.
// GENERATE is block 1 and TERMINATE block 5; each TERMINATE takes 1 off the 100 of START, so the
// run ends with the 100th departure.
const std::string kShop = Model({" SIMULATE", " GENERATE 10,4", " SEIZE 1", " ADVANCE 8,3", " RELEASE 1",
                                 " TERMINATE 1", " START 100", " END"});

/// A message file in /tmp holding the given lines.
std::string MessageFile(std::initializer_list<std::string_view> lines)
{
    // The path is the same at every call, so a second file replaces the first: a test can use only
    // one at a time.
    const std::string path = ::testing::TempDir() + "zorvik_sim_messages.err";
    std::ofstream out(path, std::ios::binary);
    // The lines end in CR LF like those of GPSS.ERR. The stream closes on return, so the caller
    // finds the whole text on disk.
    for (std::string_view line : lines)
        out << line << "\r\n";
    return path;
}

/// Line n of the message file that the tests run beside; a failure, not a crash, when it cannot be read.
std::string MessageLine(int number)
{
    // A missing file gives nullopt and fails the expectation below; a missing line gives an empty
    // text, which passes it.
    const std::optional<std::string> line = ErrorText("GPSS.ERR", number);
    EXPECT_TRUE(line) << "GPSS.ERR cannot be read: the tests run in the program folder";
    return line.value_or("");
}

/// Lowers the runaway limit for one test.
class TRunawayLimit {
public:
    // The limit lives in the shared run state, so it holds for every Simulate call while this
    // object is in scope. The destructor puts back kRunawayLimit, not the value found here; of two
    // nested objects, the inner one would end the outer one's limit too.
    explicit TRunawayLimit(std::int64_t limit) { RunState().RunawayLimit = limit; }
    ~TRunawayLimit() { RunState().RunawayLimit = kRunawayLimit; }
};

}  // namespace

TEST(RunDriver, OneServerShopRunsToItsEnd)
{
    TRecordingHost host;
    TRunState& run = Simulate(kShop, host);
    EXPECT_EQ(run.ErrorNumber, 0);
    // The end messages are Serbian: this one says that the simulation ended successfully, while
    // "Simulacija je prekinuta" in the tests below says that it was broken off.
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Simulacija je uspesno zavrsena"});
    EXPECT_EQ(host.Beeps, 0);
    EXPECT_EQ(run.Store.Block(5)->TotalCount, 100);
    // With a mean interval of 10 the 100th arrival comes near 1000; 900 leaves room for the random
    // spread of 4 either way.
    EXPECT_GT(run.RelativeClock, 900);
    // The two clocks part only at a RESET, as the test of two batches shows, and this model has
    // none.
    EXPECT_EQ(run.RelativeClock, run.AbsoluteClock);
    ASSERT_NE(run.ReportLines, nullptr);
    EXPECT_GT(run.ReportLines->Count(), 0);
    EXPECT_EQ(run.ActiveTransaction, nullptr);
    EXPECT_CHAINS_SOUND(run);
}

TEST(RunDriver, TheSameModelTwiceGivesTheSameReportAndTables)
{
    TRecordingHost host;
    const std::string model = Model({" SIMULATE", "1 STORAGE 2", "2 TABLE M1,5,5,4", "1 FUNCTION RN2,C2", "0,0/1,8",
                                     " GENERATE 6,FN1", " QUEUE 1", " ENTER 1", " DEPART 1", " ADVANCE 9,4",
                                     " LEAVE 1", " TRANSFER .3,,OUT", " TABULATE 2", "OUT TERMINATE 1",
                                     " START 200", " END"});
    TRunState& first = Simulate(model, host);
    ASSERT_EQ(first.ErrorNumber, 0);
    // The text must be taken before the second run, which builds its own report in the same run
    // state.
    const std::string report = TakeReportLines()->Text();
    // A copy, not a reference: the next Simulate replaces the pages of the shared state, and the
    // loop below would then compare the new tables with themselves.
    const TResultPages tables = *first.ResultPages;
    TRunState& second = Simulate(model, host);
    EXPECT_EQ(TakeReportLines()->Text(), report);
    // The loop indexes the second run's pages by the first run's count, so a difference in size
    // has to stop the test here.
    ASSERT_EQ(second.ResultPages->size(), tables.size());
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ((*second.ResultPages)[i].Cells, tables[i].Cells) << tables[i].Title;
    // Two empty sets of tables would also compare equal. The model uses a queue, a storage and a
    // table so that there is something to compare.
    EXPECT_GE(tables.size(), 3u);
}

TEST(RunDriver, TwoBatchesWithResetShareOneReport)
{
    TRecordingHost host;
    // Arrivals come every 10 throughout. The batches end at 30, 50 and 90 on the absolute clock;
    // RESET zeroes the relative clock at 30 and 50, so the last batch ends at 90 - 50 = 40.
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 10", " TERMINATE 1", " START 3,NP", " RESET",
                                     " START 2", " RESET", " START 4", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(run.RelativeClock, 40);
    EXPECT_EQ(run.AbsoluteClock, 90);
    int banners = 0, clocks = 0;
    for (const std::string& line : run.ReportLines->Lines()) {
        banners += line.find("Simulating results") != std::string::npos;
        // Searching backwards from position 0 can match only at the start of the line, so the
        // words inside another line are not counted.
        clocks += line.rfind("Relative clock", 0) == 0;
    }
    EXPECT_EQ(banners, 1);
    EXPECT_EQ(clocks, 2);   // the NP batch writes nothing
}

TEST(RunDriver, ABatchAfterAnotherWithoutResetGoesOnFromTheClock)
{
    TRecordingHost host;
    // The first batch ends at 20. The blocks that follow it are added as 3 to 5, and their one
    // arrival comes at 20 + 7 = 27. Its TERMINATE has no operand and so takes nothing off the
    // START count: the old stream's arrival at 30 ends the batch.
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 10", " TERMINATE 1", " START 2", " GENERATE 7,,,1",
                                     " SAVEVALUE 1,C1", " TERMINATE", " START 1", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(run.RelativeClock, 30);   // no second stream of arrivals timed from 0
    EXPECT_EQ(run.AbsoluteClock, 30);
    EXPECT_EQ(run.Store.Block(2)->TotalCount, 3);
    EXPECT_EQ(run.Store.Savevalues[1], 27);   // the new GENERATE is primed from the clock of its batch
    EXPECT_CHAINS_SOUND(run);
}

TEST(RunDriver, AGenerateRedefinedWithoutResetKeepsOneStreamOfArrivals)
{
    TRecordingHost host;
    // The label makes the second GENERATE replace block 1. If it were primed afresh at 20 while
    // the old arrival stayed pending, arrivals at 25 and 30 would end the batch at 30 and not at
    // 35.
    TRunState& run = Simulate(Model({" SIMULATE", "GEN GENERATE 10", " TERMINATE 1", " START 2", "GEN GENERATE 5",
                                     " START 2", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(run.RelativeClock, 35);   // the arrival pending at 30, then every 5
    // Two from each batch: without a RESET the block counts run on.
    EXPECT_EQ(run.Store.Block(2)->TotalCount, 4);
    EXPECT_CHAINS_SOUND(run);
}

TEST(RunDriver, NoSimulateAndEndAlone)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" GENERATE 10", " TERMINATE 1", " START 5", " END"}), host);
    EXPECT_EQ(run.ErrorNumber, 28);
    // The blocks are defined although SIMULATE is missing, so the record can be read; the run is
    // refused before anything moves.
    EXPECT_EQ(run.Store.Block(1)->TotalCount, 0);
    EXPECT_EQ(run.ReportLines->Count(), 0);
    ASSERT_EQ(host.Messages.size(), 2u);
    EXPECT_EQ(host.Messages[0], "**** Error 28\r" + MessageLine(28));
    EXPECT_EQ(host.Messages[1], "Simulacija je prekinuta");
    EXPECT_EQ(host.Beeps, 4);
    EXPECT_EQ(RunError(Model({" END"})), 28);
}

TEST(RunDriver, AnErrorInPreparationRaisesNoFurtherError)
{
    TAssembledModel model;
    // Type 0 is no statement. The table also lacks SIMULATE, so a preparation that carried on to
    // its end would have cause to raise error 28 as well.
    model.Statements = {Statement(0), Statement(stEnd)};
    TRecordingHost host;
    TRunState& run = SimulateTable(model, host);
    EXPECT_EQ(run.ErrorNumber, 1);
    EXPECT_EQ(host.Messages.size(), 2u);   // error 1 and the end message, no error 28
}

TEST(RunDriver, MessageFileLinesAreCutAndMayBeMissing)
{
    // The third line is longer than the 64 characters that ErrorText keeps.
    const std::string path = MessageFile({"one", "two", std::string(70, 'x')});
    EXPECT_EQ(ErrorText(path, 2), "two");
    EXPECT_EQ(ErrorText(path, 3), std::string(64, 'x'));
    // A line past the end of a readable file is empty, whereas a file that cannot be opened gives
    // nullopt: callers can tell the two apart.
    EXPECT_EQ(ErrorText(path, 9), "");
    EXPECT_EQ(ErrorText("/nonexistent/GPSS.ERR", 1), std::nullopt);

    TRecordingHost host;
    RunSimulation(host, AssembleClean(Model({" END"})), "/nonexistent/GPSS.ERR");
    // Without the file the message is the bare number, with neither the CR nor a text after it,
    // and the run still ends in the ordinary way.
    EXPECT_EQ(host.Messages, (std::vector<std::string>{"**** Error 28", "Simulacija je prekinuta"}));
    EXPECT_EQ(RunState().ErrorNumber, 28);
}

TEST(RunDriver, EveryErrorNumberHasItsMessageLine)
{
    std::ifstream in("GPSS.ERR", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int lines = 0;
    // Each step goes past both characters of the pair found, so every CR LF counts once, and a
    // last line without one is not counted.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(lines, kLastErrorNumber);
    // The first LF must belong to the first CR LF. In a text with neither, npos + 1 wraps to 0 and
    // the comparison fails as well.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    for (int n = 1; n <= kLastErrorNumber; ++n) {
        const auto line = ErrorText("GPSS.ERR", n);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->empty(), n == 6) << n;
    }
}

TEST(RunDriver, ThePreviousRunsTablesGoEvenWhenTheNextFails)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 1", " QUEUE 1", " DEPART 1", " TERMINATE 1",
                                     " START 1", " END"}), host);
    ASSERT_NE(run.ResultPages, nullptr);
    // The result is not needed: `run` refers to the same shared state, which this call fills anew.
    Simulate(Model({" END"}), host);
    EXPECT_EQ(run.ResultPages, nullptr);
}

TEST(WindDown, EachFurtherTransactionGetsOneMoveAndNoRestart)
{
    // three arrivals at 1; the first fails at DEPART; the others make one block move each
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 0,0,1,3", " SAVEVALUE 1+,1", " SAVEVALUE 2+,1",
                                     " DEPART 5", " TERMINATE 1", " START 1", " END"}), host);
    EXPECT_EQ(run.ErrorNumber, 37);
    // One from the transaction that fails later and one from each of the other two, whose single
    // move of the wind-down takes them into this block.
    EXPECT_EQ(run.Store.Savevalues[1], 3);
    // Only the failing transaction came this far. A scan that started again after each wind-down
    // move would carry the others here too.
    EXPECT_EQ(run.Store.Savevalues[2], 1);
    EXPECT_EQ(run.Store.Block(1)->TotalCount, 3);
    EXPECT_CHAINS_SOUND(run);
}

TEST(WindDown, AFailingReleaseDoesNotRetryForEver)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 1,,,2", " RELEASE 3", " TERMINATE 1", " START 5",
                                     " END"}), host);
    EXPECT_EQ(run.ErrorNumber, 39);
    // Error 39 once and the end message. The transaction cannot pass the RELEASE, so a scan that
    // went on retrying it would repeat the error or never return.
    EXPECT_EQ(host.Messages.size(), 2u);
}

TEST(WindDown, EveryGenerateIsPrimedAfterAnErrorOfAnEarlierOne)
{
    // the first GENERATE computes a negative interval, the second needs a transaction
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", "1 VARIABLE 0-5", " GENERATE V1", " TERMINATE 1",
                                     " GENERATE 3,,,,P1", " TERMINATE 1", " START 1", " END"}), host);
    // ErrorNumber holds the later of the two errors; the messages below keep both, in the order of
    // the blocks.
    EXPECT_EQ(run.ErrorNumber, 32);
    ASSERT_EQ(host.Messages.size(), 3u);
    EXPECT_EQ(host.Messages[0], "**** Error 19\r" + MessageLine(19));
    EXPECT_EQ(host.Messages[1], "**** Error 32\r" + MessageLine(32));
    EXPECT_EQ(run.Store.Block(1)->TotalCount, 0);   // no transaction moved
    EXPECT_EQ(run.Store.Block(3)->TotalCount, 0);
}

TEST(RunawayGuard, LoopsThatNeverLetTheClockMoveAreStopped)
{
    TRunawayLimit limit(100'000);
    // Each model stays at one clock time in its own way: a block that leads to itself, a loop
    // through a block that changes state, a loop through a delay of 0, and arrivals at interval 0.
    // In the fourth no transaction lives long, so a count kept per transaction would never reach
    // the limit.
    const std::string models[] = {
        Model({" SIMULATE", " GENERATE 5", "LOOP TRANSFER ,LOOP", " START 1", " END"}),
        Model({" SIMULATE", " GENERATE 5", "AGN SAVEVALUE 1+,1", " TRANSFER ,AGN", " START 1", " END"}),
        Model({" SIMULATE", " GENERATE 5", "AGN ADVANCE 0", " TRANSFER ,AGN", " START 1", " END"}),
        Model({" SIMULATE", " GENERATE 0,0,1", " TERMINATE", " START 1", " END"}),
        // the others waiting at that time do not each raise the error again
        Model({" SIMULATE", " GENERATE 0,0,1,5", "LOOP TRANSFER ,LOOP", " START 1", " END"}),
    };
    for (const std::string& model : models) {
        TRecordingHost host;
        TRunState& run = Simulate(model, host);
        EXPECT_EQ(run.ErrorNumber, seClockStuck) << model;
        EXPECT_EQ(host.Messages.size(), 2u) << model;   // the one error and the end message
        EXPECT_EQ(host.LastMessage(), "Simulacija je prekinuta");
    }
}

TEST(RunawayGuard, ManyMovesSpreadOverTimeAreNoRunaway)
{
    TRunawayLimit limit(1'000);
    TRecordingHost host;
    // 5000 transactions enter 4 blocks each, 20,000 entries against a limit of 1,000, but only
    // about 4 fall at any one time. The guard must therefore count afresh when the clock moves.
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 1", " SAVEVALUE 1+,1", " SAVEVALUE 1+,1",
                                     " TERMINATE 1", " START 5000", " END"}), host);
    EXPECT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(run.Store.Savevalues[1], 10000);
}

TEST(RunawayGuard, TheRealLimitStopsATightLoop)
{
    // No TRunawayLimit here: this run has kRunawayLimit itself, which must be low enough for the
    // loop to end within a test.
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 5", "LOOP TRANSFER ,LOOP", " START 1", " END"}), host);
    EXPECT_EQ(run.ErrorNumber, seClockStuck);
}

TEST(Errors, EachReachableNumberThroughATinyModel)
{
    struct Case {
        int error;
        std::vector<std::string_view> blocks;
        std::vector<std::string_view> definitions;
        // Cases replace this when the GENERATE is itself at fault, or when the number or timing of
        // arrivals matters.
        std::string_view generate = " GENERATE 1";
    };
    // An ASSIGN to parameter 1 followed by *1 gives an entity number that is known only when the
    // block runs. Error 20 needs a single arrival that leaves without counting down START, so that
    // no event remains. In the time overflow, two delays after the arrival at 1 reach
    // 1,999,999,999, and the third would reach 2,999,999,998, past the signed 32-bit maximum of
    // 2,147,483,647. In the last case LINK keeps every arrival alive on a user chain, so none is
    // freed for reuse.
    const Case cases[] = {
        {3, {" TRANSFER ,9"}, {}},
        {5, {" SAVEVALUE Q1,5"}, {}},
        {16, {" ASSIGN 1,1", " ADVANCE P30"}, {}},
        {19, {}, {"1 VARIABLE 0-5"}, " GENERATE V1"},
        {20, {" TERMINATE"}, {}, " GENERATE 1,,,1"},
        {21, {" TRANSFER ,1"}, {}},
        {23, {" ADVANCE V1"}, {"1 VARIABLE 0-3"}},
        {23, {" ADVANCE 0,1000"}, {}},   // plain numbers: the draw takes it below 0
        {27, {" TABULATE 4"}, {}},
        {33, {" ENTER 2"}, {}},
        {33, {" LEAVE 2"}, {}},
        {35, {" ASSIGN 26,1"}, {}},
        {36, {" ASSIGN 1,200", " QUEUE *1"}, {}},
        {36, {" ASSIGN 1,200", " DEPART *1"}, {}},
        {37, {" DEPART 2"}, {}},
        {38, {" ASSIGN 1,200", " SEIZE *1"}, {}},
        {39, {" RELEASE 2"}, {}},
        {40, {" ASSIGN 1,200", " LINK *1,FIFO"}, {}},
        {40, {" ASSIGN 1,200", " UNLINK *1,9,1"}, {}},
        {41, {" UNLINK 3,9,1"}, {}},
        {42, {" ADVANCE V1"}, {"1 VARIABLE (0-2)^2"}},
        {seEntityOutsideTable, {" ASSIGN 1,100000", " SAVEVALUE *1,5"}, {}},
        {seEntityOutsideTable, {" ASSIGN 1,V1", " ADVANCE Q*1"}, {"1 VARIABLE 0-3"}},
        {seRandomOutsideTable, {" ASSIGN 1,40", " ADVANCE RN*1"}, {}},
        {seDivisionByZero, {" ADVANCE V1"}, {"1 VARIABLE 5/0"}},
        {seSelfReference, {" ADVANCE V1"}, {"1 VARIABLE V1+1"}},
        {seTimeOverflow, {" ADVANCE 999999999", " ADVANCE 999999999", " ADVANCE 999999999"}, {}, " GENERATE 1,,,1"},
        {seTooManyTransactions, {" LINK 1,FIFO"}, {}, " GENERATE 0,,1"},
    };
    for (const Case& c : cases) {
        // The order is SIMULATE, definitions, GENERATE, the case's blocks, TERMINATE, START, END.
        // Definitions take no block number, so GENERATE is block 1: TRANSFER ,1 leads back into it
        // and TRANSFER ,9 leads past the last block.
        std::string text = Model({" SIMULATE"});
        for (std::string_view line : c.definitions)
            text += std::string(line) + "\r\n";
        text += std::string(c.generate) + "\r\n";
        for (std::string_view line : c.blocks)
            text += std::string(line) + "\r\n";
        text += Model({" TERMINATE 1", " START 1", " END"});
        TRecordingHost host;
        TRunState& run = Simulate(text, host);
        EXPECT_EQ(run.ErrorNumber, c.error) << text;
        EXPECT_EQ(host.Messages.front(), "**** Error " + std::to_string(c.error) + "\r" + MessageLine(c.error));
        EXPECT_EQ(host.LastMessage(), "Simulacija je prekinuta");
        EXPECT_CHAINS_SOUND(run);
    }
}

TEST(Errors, NumbersThatOnlyAHandBuiltTableReaches)
{
    TRecordingHost host;
    auto run = [&](TStatement block, std::initializer_list<TStatement> definitions = {}) {
        TAssembledModel model;
        model.Statements = {Statement(stSimulate)};
        model.Statements.insert(model.Statements.end(), definitions);
        // INT32_MAX as the limit of arrivals stands for no limit in practice.
        model.Statements.push_back(Statement(stGenerate, 1, {Const(1), Const(0), Const(0), Const(INT32_MAX), Const(0)}));
        // `block` is a copy, so the callers can leave its number at 0; its place between GENERATE
        // and TERMINATE makes it block 2.
        block.Number = 2;
        model.Statements.push_back(block);
        model.Statements.push_back(Statement(stTerminate, 3, {Const(1)}));
        model.Statements.push_back(Statement(stStart, 0, {Const(1), Const(1)}));
        model.Statements.push_back(Statement(stEnd));
        return SimulateTable(model, host).ErrorNumber;
    };
    EXPECT_EQ(run(Statement(stLink, 0, {Const(1), Const(53)})), 4);
    EXPECT_CHAINS_SOUND(RunState());   // the transaction is not lost from every chain
    EXPECT_EQ(run(Statement(stTest, 0, {Const(7), Const(1), Const(1), Ref(0)})), 24);
    EXPECT_EQ(run(Statement(stLogic, 0, {Const(4), Ref(1)})), 25);
    EXPECT_EQ(run(Statement(stGate, 0, {Const(9), Ref(1), Ref(0)})), 26);
    // The definition has its operands but no points, so the lookup from ADVANCE finds nothing to
    // read a value from.
    TStatement noPoints = Statement(stFunction, 1, {SnaOf(snaC1), Const(0)});
    EXPECT_EQ(run(Statement(stAdvance, 0, {SnaOf(snaFN, 1), Const(0)}), {noPoints}), seFunctionWithoutPoints);
    TStatement badTerms = Statement(stVariable, 1, {Const(2)});
    TExprElement plus;
    plus.Operator = '+';
    // Two operators and no number: the evaluation has no operands to work on.
    badTerms.Elements = {plus, plus};
    EXPECT_EQ(run(Statement(stAdvance, 0, {SnaOf(snaV, 1), Const(0)}), {badTerms}), 18);

    // a block record of a type that no routine handles
    TRunState& state = Prepare(Model({" SIMULATE", " GENERATE 1", " MARK", " TERMINATE 1", " START 1", " END"}), host);
    // Changed after Prepare has built the records and before Step moves anything. stTable is the
    // type of a definition, so a transaction leaving GENERATE meets a block that cannot be carried
    // out.
    state.Store.Block(2)->BlockType = stTable;
    Step(state);
    EXPECT_EQ(state.ErrorNumber, 22);
    EXPECT_EQ(state.Store.Block(2)->TotalCount, 0);
    EXPECT_EQ(state.Store.Block(1)->CurrentCount, 1);   // the transaction stays where it was
}

TEST(Errors, TablesThatCannotGrowRaiseTheirOwnNumbers)
{
    TRecordingHost host;
    TRunState& run = FreshRun(host);
    TEntityStore& st = run.Store;
    auto refused = [&](auto& table) {
        // Clears the error of the table before, so that the number returned belongs to this one.
        // `run` and `table` must still refer to the same state afterwards.
        FreshRun(host);
        table.SetCapacity(kMaxTableCapacity);   // the check comes before any memory is taken
        const bool grown = EnsureCapacity(run, table, kMaxTableCapacity);
        EXPECT_EQ(table.Capacity, kMaxTableCapacity);
        // A table that did grow gives 0, which matches none of the numbers expected below.
        return grown ? 0 : run.ErrorNumber;
    };
    EXPECT_EQ(refused(st.Blocks), 2);
    EXPECT_EQ(refused(st.Variables), 7);
    EXPECT_EQ(refused(st.Functions), 9);
    EXPECT_EQ(refused(st.Storages), 10);
    EXPECT_EQ(refused(st.Tables), 11);
    EXPECT_EQ(refused(st.Savevalues), 13);
    EXPECT_EQ(refused(st.RnGenerators), 17);
    EXPECT_EQ(refused(st.UserChains), 29);
    EXPECT_EQ(refused(st.Facilities), 30);
    EXPECT_EQ(refused(st.Queues), 31);
    EXPECT_EQ(refused(st.LogicSwitches), 34);
}

TEST(RunDriver, ARunOfAHundredThousandTransactionsEndingWithClearHoldsNone)
{
    // Under the leak checker this run and the program's end must free every record.
    TRecordingHost host;
    // Each transaction of the first GENERATE lives 5 time units, so only a handful exist at once
    // although some 100,000 pass through. The second GENERATE is the timer: its one arrival at
    // 100000 ends the run.
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 1", " ASSIGN 3,7", " ADVANCE 5", " TERMINATE",
                                     " GENERATE 100000", " TERMINATE 1", " START 1", " CLEAR", " END"}), host);
    EXPECT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(run.Store.Block(1)->TotalCount, 0);   // CLEAR zeroes the counts it found at 100000
    // CLEAR must also free the transactions still in ADVANCE and the arrivals already scheduled,
    // which is why both chains are checked as well.
    EXPECT_EQ(run.Pool.Live(), 0);
    EXPECT_EQ(run.CurrentChain.First, nullptr);
    EXPECT_EQ(run.FutureChain.First, nullptr);
    EXPECT_EQ(host.LastMessage(), "Simulacija je uspesno zavrsena");
}

// Tests of model preparation: batches, definitions, RESET and CLEAR.
#include "USimulatorTestSupport.h"

namespace {

TStatement Generate(std::int32_t number, std::int32_t mean)
{
    // All five operands are written out because the table is built by hand, without the assembler.
    // INT32_MAX in the fourth slot is the limit on the number of arrivals.
    return Statement(stGenerate, number, {Const(mean), Const(0), Const(0), Const(INT32_MAX), Const(0)});
}

/// SIMULATE, GENERATE 10, TERMINATE 1, then the given statements.
TAssembledModel ShopWith(std::initializer_list<TStatement> rest)
{
    TAssembledModel model;
    // These three statements come first in each such model, so the first statement in rest is
    // number 4 and blocks 1 and 2 are taken.
    model.Statements = {Statement(stSimulate), Generate(1, 10), Statement(stTerminate, 2, {Const(1)})};
    model.Statements.insert(model.Statements.end(), rest);
    return model;
}

TStatement Start(std::int32_t count, bool print = true)
{
    return Statement(stStart, 0, {Const(count), Const(print ? 1 : 0)});
}

TStatement Function(std::int32_t number, std::int32_t storedCount, int points)
{
    // The stored count and the number of points are separate arguments because the count carries
    // the sign that tells discrete from continuous.
    TStatement st = Statement(stFunction, number, {SnaOf(snaRN, 1), Const(storedCount)});
    // Y equals the point's own index, so the Y of the last point must equal the point count if all
    // points were copied to the right slots.
    for (int i = 1; i <= points; ++i)
        st.Points.push_back({i / 10.0, static_cast<double>(i)});
    return st;
}

TStatement Table(std::int32_t number, std::int32_t classes)
{
    return Statement(stTable, number, {SnaOf(snaM1), Const(10), Const(5), Const(classes)});
}

TStatement Variable(std::int32_t number, std::int32_t storedCount)
{
    TStatement st = Statement(stVariable, number, {Const(storedCount)});
    TExprElement one;
    one.IsOperand = 1;
    one.Operand = Const(1);
    // A negative count would turn into a huge size, so it is raised to 0. The elements are
    // identical because only their number matters to these tests.
    st.Elements.assign(static_cast<size_t>(std::max(storedCount, 0)), one);
    return st;
}

// Runs a hand-built table and gives back the error number it ended with; 0 means that no error was
// reported.
int PreparationError(std::initializer_list<TStatement> statements)
{
    TAssembledModel model;
    model.Statements = statements;
    TRecordingHost host;
    return SimulateTable(model, host).ErrorNumber;
}

}  // namespace

TEST(PrepareBatch, StopsAfterAStartWithAPositiveCountThenAtEnd)
{
    TAssembledModel model = ShopWith({Start(5), Statement(stEnd)});
    TRecordingHost host;
    TRunState& run = RunState();
    InitRun(run, host, model, "GPSS.ERR");
    PrepareBatch(run);
    // SIMULATE, GENERATE, TERMINATE and START have been taken; END stays for the next batch.
    EXPECT_EQ(run.StatementCursor, 4);
    EXPECT_EQ(run.TerminationCount, 5);
    EXPECT_TRUE(run.SimulateSeen);
    EXPECT_TRUE(run.PrintReport);
    ASSERT_NE(run.Store.Block(1), nullptr);
    EXPECT_EQ(run.Store.Block(1)->BlockType, stGenerate);
    EXPECT_EQ(run.Store.Block(1)->Operands[4].Constant, INT32_MAX);
    EXPECT_EQ(run.Store.Block(2)->Operands[1].Constant, 1);
    EXPECT_EQ(run.Store.Block(3), nullptr);
    // Stands in for the run that would have used up the count, as PrepareBatch expects 0 or less
    // on entry.
    run.TerminationCount = 0;
    PrepareBatch(run);
    EXPECT_TRUE(run.Stopped);
    EXPECT_EQ(run.ErrorNumber, 0);
}

TEST(PrepareBatch, StartWithoutACountDoesNotEndTheBatch)
{
    TAssembledModel model = ShopWith({Start(0), Start(-2), Start(3, false), Statement(stEnd)});
    TRecordingHost host;
    TRunState& run = RunState();
    InitRun(run, host, model, "GPSS.ERR");
    PrepareBatch(run);
    // The STARTs are statements 4, 5 and 6. The first two store 0 and -2, which do not stop the
    // loop, and the third overwrites the count with 3 instead of adding to it.
    EXPECT_EQ(run.StatementCursor, 6);
    EXPECT_EQ(run.TerminationCount, 3);
    EXPECT_FALSE(run.PrintReport);
}

TEST(PrepareBatch, ErrorsOfTheStatementTable)
{
    // Type 0 is neither a block nor a definition nor a control statement, so it falls through to
    // error 1.
    EXPECT_EQ(PreparationError({Statement(stSimulate), Statement(0), Statement(stEnd)}), 1);
    EXPECT_EQ(PreparationError({Statement(stSimulate), Statement(stMark, 0), Statement(stEnd)}), 3);
    EXPECT_EQ(PreparationError({Statement(stSimulate), Statement(stMark, -4), Statement(stEnd)}), 3);
    EXPECT_EQ(PreparationError({Statement(stSimulate), Statement(stMark, 5000), Statement(stEnd)}), seEntityOutsideTable);
    // the table ends without END, even right after a START: the batch does not run
    TAssembledModel model = ShopWith({Start(5)});
    TRecordingHost host;
    TRunState& run = SimulateTable(model, host);
    EXPECT_EQ(run.ErrorNumber, 14);
    EXPECT_EQ(run.RelativeClock, 0);
    EXPECT_EQ(run.Store.Block(1)->TotalCount, 0);
    // With no statements the loop is not entered at all, and the missing END is still reported.
    EXPECT_EQ(PreparationError({}), 14);
}

TEST(Definitions, FunctionPointCounts)
{
    struct Case { std::int32_t stored; int error; std::uint8_t discrete; std::int32_t points; };
    // 40 points is the most a function may have, so 41 fails with either sign. The negative count
    // in the second case must come out as a discrete function with a positive point count.
    for (const Case& c : {Case{3, 0, 0, 3}, Case{-3, 0, 1, 3}, Case{40, 0, 0, 40}, Case{41, 15, 0, 0},
                          Case{-41, 15, 0, 0}}) {
        TAssembledModel model;
        model.Statements = {Statement(stSimulate), Function(7, c.stored, std::abs(c.stored)), Statement(stEnd)};
        TRecordingHost host;
        TRunState& run = SimulateTable(model, host);
        EXPECT_EQ(run.ErrorNumber, c.error) << c.stored;
        if (c.error == 0) {
            const TFunctionEntity& f = *run.Store.Functions[7];
            EXPECT_EQ(f.Discrete, c.discrete);
            EXPECT_EQ(f.PointCount, c.points);
            EXPECT_EQ(f.Points[static_cast<size_t>(c.points)].Y, c.points);
            EXPECT_EQ(f.Argument.SnaCode, snaRN);
            EXPECT_EQ(f.Argument.ArgValue, 1);
        }
    }
}

TEST(Definitions, AFunctionRedefinedInALaterBatchIsReadWithItsNewPoints)
{
    // X2 sums FN1 over two batches: 250 twice from the continuous points, then 9 twice from the steps
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", "1 FUNCTION X1,C3", "0,0/10,100/20,400", " INITIAL X1,15",
                                     " GENERATE 1", " SAVEVALUE 2+,FN1", " TERMINATE 1", " START 2",
                                     "1 FUNCTION X1,D2", "100,7/300,9", " INITIAL X1,150", " START 2", " END"}),
                              host);
    ASSERT_EQ(run.ErrorNumber, 0);
    // X1 = 15 lies halfway between 10 and 20, so FN1 is 100 + 0.5 * 300 = 250, twice 500. Then X1
    // = 150 is above 100 and at most 300, which picks 9, twice 18. Without a CLEAR, X2 runs on to
    // 518.
    EXPECT_EQ(run.Store.Savevalues[2], 518);
    const TFunctionEntity& f = *run.Store.Functions[1];
    EXPECT_EQ(f.PointCount, 2);
    EXPECT_TRUE(f.Bucketed);
}

TEST(Definitions, AFunctionOfADrawRedefinedInALaterBatchIsWorkedOutAheadFromItsNewPoints)
{
    // X2 sums FN1 of RN1 over two batches of three draws each; the last draw of the first batch has
    // worked out the next one ahead from the old steps
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", "1 FUNCTION RN1,D3", "0.3,1/0.6,2/1,3", " GENERATE 1",
                                     " SAVEVALUE 2+,FN1", " TERMINATE 1", " START 3", "1 FUNCTION RN1,D2",
                                     "0.5,10/1,20", " START 3", " END"}),
                              host);
    ASSERT_EQ(run.ErrorNumber, 0);
    // A separate generator repeats the draws that the run should have made, so the expected sum
    // does not depend on the function code under test.
    TRandomGenerator rn1;
    rn1.Seed = 5;   // RN1's start state
    std::int32_t expected = 0;
    for (int i = 0; i < 6; ++i) {
        NextRandom(rn1);
        const double x = rn1.Value / 1000;
        // The first three draws go through the old steps and the last three through the new ones.
        // A value left over from the old steps would show up as 1, 2 or 3 where 10 or 20 is due.
        expected += i < 3 ? (x <= 0.3 ? 1 : x <= 0.6 ? 2 : 3) : (x <= 0.5 ? 10 : 20);
    }
    EXPECT_EQ(run.Store.Savevalues[2], expected);
    // Equal seeds show that working ahead used up no draw beyond the six that the model asked for.
    EXPECT_EQ(run.Store.RnGenerators[1].Seed, rn1.Seed);
}

TEST(Definitions, AFunctionOfADrawRedefinedOnASavevalueOfTheSameNumberReadsTheSavevalue)
{
    // after the first batch RN1's next draw is worked out ahead; FN1 of X1 must neither use it nor draw
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", "1 FUNCTION RN1,D3", "0.3,1/0.6,2/1,3", " GENERATE 1",
                                     " SAVEVALUE 2+,FN1", " TERMINATE 1", " START 3", "1 FUNCTION X1,C2",
                                     "0,0/10,100", " INITIAL X1,4", " START 3", " END"}),
                              host);
    ASSERT_EQ(run.ErrorNumber, 0);
    TRandomGenerator rn1;
    rn1.Seed = 5;   // RN1's start state
    // In the second batch X1 = 4 lies on the line from (0,0) to (10,100), which gives 40 for each
    // of the three transactions.
    std::int32_t expected = 3 * 40;
    for (int i = 0; i < 3; ++i) {
        NextRandom(rn1);
        const double x = rn1.Value / 1000;
        expected += x <= 0.3 ? 1 : x <= 0.6 ? 2 : 3;
    }
    EXPECT_EQ(run.Store.Savevalues[2], expected);
    // The second batch must leave RN1 where the first one left it, after three draws.
    EXPECT_EQ(run.Store.RnGenerators[1].Seed, rn1.Seed);
}

TEST(Definitions, TableClassesAndVariableLength)
{
    TAssembledModel model;
    // Both counts sit exactly on their limits; the last two checks go one past them and expect
    // errors.
    model.Statements = {Statement(stSimulate), Table(2, 99), Variable(3, 50), Statement(stEnd)};
    TRecordingHost host;
    TRunState& run = SimulateTable(model, host);
    EXPECT_EQ(run.ErrorNumber, 0);
    const TTableEntity& t = *run.Store.Tables[2];
    EXPECT_EQ(t.ClassCount, 99);
    // The class after the last counted one also gets a limit, which is 10 + 99 * 5 = 505.
    EXPECT_EQ(t.Classes[100].UpperLimit, 10 + 99 * 5);
    EXPECT_EQ(run.Store.Variables[3]->TermCount, 50);
    EXPECT_EQ(PreparationError({Statement(stSimulate), Table(2, 100), Statement(stEnd)}), 12);
    EXPECT_EQ(PreparationError({Statement(stSimulate), Variable(3, 51), Statement(stEnd)}), 8);
}

TEST(Definitions, InitialGrowsTheSavevalueTableOnce)
{
    auto initial = [](std::int32_t n, std::int32_t v) { return Statement(stInitial, 0, {Ref(n), Const(v)}); };
    TAssembledModel model;
    model.Statements = {Statement(stSimulate), initial(460, -5), initial(3, 8), Statement(stEnd)};
    TRecordingHost host;
    TRunState& run = SimulateTable(model, host);
    // Number 460 makes the table grow to 550, and the later INITIAL for 3 leaves the size alone.
    EXPECT_EQ(run.Store.Savevalues.Capacity, 550);
    EXPECT_EQ(run.Store.Savevalues[460], -5);
    EXPECT_EQ(run.Store.Savevalues[3], 8);
    // One growth ends at 550, so 600 is still outside. A negative number asks for no growth and is
    // refused by the same check.
    EXPECT_EQ(PreparationError({Statement(stSimulate), initial(600, 1), Statement(stEnd)}), seInitialOutsideTable);
    EXPECT_EQ(PreparationError({Statement(stSimulate), initial(-1, 1), Statement(stEnd)}), seInitialOutsideTable);
}

TEST(ResetAndClear, ResetBetweenTwoStarts)
{
    // one in ADVANCE keeps the time it has left; the pending arrival and the one still waiting to
    // leave its GENERATE block are dropped, and the next batch schedules its arrivals afresh
    TRecordingHost host;
    TRunState& run = Prepare(Model({" SIMULATE", " GENERATE 4", " SEIZE 1", " ADVANCE 7", " RELEASE 1",
                                    " TERMINATE 1", " START 2", " RESET", " START 1", " END"}), host);
    while (run.TerminationCount > 0)
        Step(run);
    ASSERT_EQ(run.RelativeClock, 18);   // served 4-11, 11-18, the third from 18; the fourth waits
    EXPECT_CHAINS_SOUND(run);
    PrepareBatch(run);   // RESET, then START 1
    EXPECT_EQ(run.RelativeClock, 0);
    EXPECT_EQ(run.AbsoluteClock, 18);
    // the third is due at 25: 7 left; the waiter and the arrival due at 20 are gone
    std::vector<std::pair<std::int32_t, std::int32_t>> future;
    for (const TTransaction* x = run.FutureChain.First; x; x = x->Next)
        future.push_back({x->Time, x->CurrentBlock});
    // The one survivor is in block 3, the ADVANCE, with 25 - 18 = 7 still to go.
    EXPECT_EQ(future, (std::vector<std::pair<std::int32_t, std::int32_t>>{{7, 3}}));
    EXPECT_EQ(run.Store.Block(1)->TotalCount, run.Store.Block(1)->CurrentCount);
    // The third transaction still holds the facility, so RESET counts it as the one entry of the
    // new period.
    EXPECT_EQ(run.Store.Facilities[1]->Entries, 1);
    EXPECT_CHAINS_SOUND(run);
}

TEST(ResetAndClear, WaitingTransactionsMoveAtTimeOne)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 1,,,1", " TEST E X1,1", " SAVEVALUE 2,C1",
                                     " TERMINATE 1", " GENERATE 5,,,1", " TERMINATE 1", " START 1",
                                     " INITIAL X1,1", " RESET", " START 1", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    // The first transaction arrives at 1 and is refused while X1 is 0; the other one ends the
    // first START at 5. After INITIAL and RESET the waiter gets through at relative time 1, which
    // is absolute time 6.
    EXPECT_EQ(run.Store.Savevalues[2], 1);
    EXPECT_EQ(run.RelativeClock, 1);
    EXPECT_EQ(run.AbsoluteClock, 6);
}

TEST(ResetAndClear, StorageAndSavevaluesThroughResetAndClear)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", "INITIAL X3,33", "INITIAL X5,55", "INITIAL X7,77",
                                     "1 STORAGE 5", " GENERATE 1,,,3", " ENTER 1", " QUEUE 2", " LINK 4,FIFO",
                                     " GENERATE 5,,,1", " TERMINATE 1", " START 1", " RESET", " START 0",
                                     " CLEAR X3,X7", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    const TStorage& s = *run.Store.Storages[1];
    // START 0 starts no run, so RESET and CLEAR fall into one batch. The three transactions remain
    // counted as entries, while their contents are gone.
    EXPECT_EQ(s.Entries, 3);
    EXPECT_EQ(s.Contents, 0);
    EXPECT_EQ(s.MaxContents, 0);
    EXPECT_EQ(s.Capacity, 5);
    EXPECT_EQ(run.Store.Queues[2]->Entries, 3);
    EXPECT_EQ(run.Store.Queues[2]->Contents, 0);
    EXPECT_EQ(run.Store.UserChains[4]->Contents, 0);
    EXPECT_EQ(run.Store.UserChains[4]->Head, nullptr);
    // The three linked transactions must have been given back to the pool, not merely cut off from
    // their chain.
    EXPECT_EQ(run.Pool.Live(), 0);
    EXPECT_TRUE(run.CurrentChain.Empty());
    EXPECT_TRUE(run.FutureChain.Empty());
    for (int b = 1; b <= 6; ++b)
        EXPECT_EQ(run.Store.Block(b)->TotalCount + run.Store.Block(b)->CurrentCount, 0) << b;
    EXPECT_EQ(run.Store.Savevalues[3], 33);
    // X5 is not named on the CLEAR, so it goes to 0, while X3 and X7 keep their values.
    EXPECT_EQ(run.Store.Savevalues[5], 0);
    EXPECT_EQ(run.Store.Savevalues[7], 77);
    EXPECT_CHAINS_SOUND(run);
}

TEST(ResetAndClear, ResetKeepsContentsAndClearsStatistics)
{
    TRecordingHost host;
    TRunState& run = Prepare(Model({" SIMULATE", "1 STORAGE 5", " GENERATE 1,,,3", " ENTER 1", " TERMINATE",
                                    " START 1", " RESET", " START 1", " END"}), host);
    // TERMINATE without an operand takes nothing off the count, so START 1 would not finish by
    // itself and the test steps through the three arrivals by hand.
    for (int i = 0; i < 3; ++i)
        Step(run);
    // The count is still 1 here, so the batch ends right after RESET, before the second START is
    // read.
    PrepareBatch(run);
    const TStorage& s = *run.Store.Storages[1];
    // After RESET the entries are those still inside: all three entered and none left.
    EXPECT_EQ(s.Entries, 3);
    EXPECT_EQ(s.MaxContents, 0);
    EXPECT_EQ(s.Contents, 3);
    EXPECT_EQ(s.Area, 0);
    EXPECT_EQ(s.AverageContents(), 0);
}

TEST(ResetAndClear, AStorageRedefinedAfterStartHasItsNewCapacityFromTheNextBatch)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", "1 STORAGE 2", " GENERATE 1", " ENTER 1", " SAVEVALUE 1,R1",
                                     " TERMINATE 1", " START 1", "1 STORAGE 4", " CLEAR", " START 1", " END"}),
                              host);
    ASSERT_EQ(run.ErrorNumber, 0);
    // R1 reads the whole capacity: it gives 4 although the transaction itself has already taken
    // one unit.
    EXPECT_EQ(run.Store.Savevalues[1], 4);
    EXPECT_EQ(run.Store.Storages[1]->Capacity, 4);
    EXPECT_EQ(run.Store.Storages[1]->Entries, 1);
}

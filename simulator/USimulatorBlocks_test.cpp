// Tests of the block routines: flow, transaction, resource and statistics blocks.
#include "USimulatorTestSupport.h"

namespace {

/// Savevalues first..last of a run.
std::vector<std::int32_t> Savevalues(const TRunState& run, int first, int last)
{
    // The range includes both ends, so element 0 of the result is savevalue `first` and a call
    // with 1 and 6 gives six values that compare directly with an expected list.
    std::vector<std::int32_t> v;
    for (int n = first; n <= last; ++n)
        v.push_back(run.Store.Savevalues[n]);
    return v;
}

/// Lines that give each arriving transaction an id in P1 (1, 2, 3, ...).
constexpr std::string_view kNumberArrivals[] = {" SAVEVALUE 20+,1", " ASSIGN 1,X20"};

/// Lines that write, for the k-th transaction to pass, `what` into savevalue k; the first line
/// carries `label`.
std::string Record(std::string_view what, std::string_view label = "")
{
    // Savevalue 10 counts the passes, P9 takes the new count, and *9 addresses the savevalue
    // through P9. The second transaction to pass makes X10 = 2 and so writes savevalue 2. A model
    // can record nine passes at most, since the tenth would write over the counter itself. P9 must
    // be free for this use, and the text adds three blocks, which shifts the numbers of the blocks
    // after it.
    return std::string(label) + " SAVEVALUE 10+,1\r\n ASSIGN 9,X10\r\n SAVEVALUE *9," + std::string(what);
}

// Some of the views point into temporary strings, such as the result of Record. These live until
// the end of the full expression that makes the call, so the list has to be used up before then
// and must not be kept.
std::string Join(std::initializer_list<std::string_view> lines)
{
    return Model(lines);
}

}  // namespace

// The wait is 5 + (draw - 500) * 0.002 * 2, so a draw of 500 gives 5 and a draw of 0 gives 3.
// Arrivals 100 apart never overlap, so savevalue k belongs to the k-th arrival. The expected list
// depends on the generator's starting seed and on one draw being made for each entry.
TEST(Advance, SpreadDrawsFromTheSecondInternalGeneratorAndRounds)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", " GENERATE 100", " ADVANCE 5,2", Record("M1"), " TERMINATE 1",
                                    " START 6", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(Savevalues(run, 1, 6), (std::vector<std::int32_t>{3, 3, 5, 4, 7, 3}));
}

TEST(Advance, HalvesRoundToEvenWhileGenerateTruncates)
{
    struct Case { const char* expression; std::int32_t wait; };
    // The cases are 2.5, 3.5, 6.9 and 0.5. The two exact halves 2.5 and 0.5 go down to the even
    // neighbours 2 and 0, while 3.5 goes up to 4, which rounding halves up or truncating would not
    // give together.
    for (const Case& c : {Case{"5/2", 2}, Case{"7/2", 4}, Case{"69/10", 7}, Case{"1/2", 0}}) {
        TRecordingHost host;
        TRunState& run = Simulate(Join({" SIMULATE", std::string("1 VARIABLE ") + c.expression, " GENERATE 10,,,1",
                                        " ADVANCE V1", Record("M1"), " TERMINATE 1", " START 1", " END"}), host);
        ASSERT_EQ(run.ErrorNumber, 0);
        EXPECT_EQ(run.Store.Savevalues[1], c.wait) << c.expression;
    }
    // The same 6.9 as an interval becomes 6, so three arrivals come at 6, 12 and 18. Rounding it
    // as ADVANCE does would end the run at 21.
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", "1 VARIABLE 69/10", " GENERATE V1", " TERMINATE 1", " START 3",
                                    " END"}), host);
    EXPECT_EQ(run.RelativeClock, 18);   // intervals of 6
}

// X1 is still 0 when the ADVANCE is entered, so the function gives 4 and the wait is 3 * 4 = 12.
// Taken as an ordinary spread, the 4 would give a wait near 3 and use up a draw.
TEST(Advance, AFunctionAsSpreadMultipliesTheMeanAndDrawsNothing)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", "1 FUNCTION X1,D1", "0,4", " GENERATE 10,,,1", " ADVANCE 3,FN1",
                                    Record("M1"), " TERMINATE 1", " START 1", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(run.Store.Savevalues[1], 12);
    // 23 is the seed this generator starts with, so finding it unchanged shows that no number was
    // drawn.
    EXPECT_EQ(run.Store.InternalGenerators[2].Seed, 23);
}

TEST(Advance, ATimesAFunctionWaitsAndFailsAlikeWithAPlainOrAnEvaluatedA)
{
    // ADVANCE 3,FN1 enters in the dispatcher itself, ADVANCE X5,FN1 through the block routine
    struct Case { const char* name; const char* function; const char* points; int error; std::int32_t wait; };
    // With X2 at 0 each function gives its first point, which is multiplied by 3: 12, then 7.5
    // rounded to the even 8, then -6, then a product far above the largest 32-bit clock value. In
    // the failing cases the transaction never gets past the ADVANCE, so savevalue 1 keeps its 0.
    const Case cases[] = {
        {"a wait", "1 FUNCTION X2,D1", "0,4", 0, 12},
        {"a wait that rounds", "1 FUNCTION X2,D1", "0,2.5", 0, 8},
        {"a wait below 0", "1 FUNCTION X2,D1", "0,-2", 23, 0},
        {"a wait beyond the largest clock value", "1 FUNCTION X2,D1", "0,999999999", seTimeOverflow, 0},
        {"a function that names itself", "1 FUNCTION FN1,C2", "0,0/1,5",
         seSelfReference, 0},
    };
    for (const Case& c : cases) {
        // One text per way of entry, compared at the end. The individual checks cover the error
        // and the wait; the texts catch any other difference in what the two ways leave behind.
        std::string outcome[2];
        for (int evaluated = 0; evaluated < 2; ++evaluated) {
            SCOPED_TRACE(std::string(c.name) + (evaluated ? ", A evaluated" : ", A plain"));
            TRecordingHost host;
            // X5 is set to 3 by the INITIAL line, so both forms compute with the same A and differ
            // only in the path taken.
            const std::string advance = evaluated ? " ADVANCE X5,FN1" : " ADVANCE 3,FN1";
            TRunState& run = Simulate(Join({" SIMULATE", " INITIAL X5,3", c.function, c.points, " GENERATE 10,,,1",
                                            advance, Record("M1"), " TERMINATE 1", " START 1", " END"}),
                                      host);
            EXPECT_EQ(run.ErrorNumber, c.error);
            EXPECT_EQ(run.Store.Savevalues[1], c.wait);
            EXPECT_EQ(run.Store.InternalGenerators[2].Seed, 23);   // the function replaces the spread
            std::ostringstream state;
            state << "clock " << run.RelativeClock << ", moves left " << run.MovesLeft << ", blocks";
            // The model has six blocks, because Record puts three between the ADVANCE and the
            // TERMINATE. AdvanceFor raises its errors before it counts anything, so a failed entry
            // must leave the ADVANCE counts alone on both paths.
            for (std::int32_t n = 1; n <= 6; ++n)
                state << ' ' << run.Store.Block(n)->CurrentCount << '/' << run.Store.Block(n)->TotalCount;
            // After an error the transaction is still on the current chain. Its block and its
            // moved flag have to agree as well, since they decide how a later scan would treat it.
            for (const TTransaction* x = run.CurrentChain.First; x; x = x->Next)
                state << ", in " << x->CurrentBlock << " moved " << x->Moved;
            outcome[evaluated] = state.str();
            EXPECT_CHAINS_SOUND(run);
        }
        EXPECT_EQ(outcome[0], outcome[1]) << c.name;
    }
}

// AAA is block 3 and BBB block 4. The fraction .250 is the share that goes to the second label,
// about 250 of 1000, and the bounds leave 50 on either side for the draws. The two counts must add
// up to 1000 because the run ends on the thousandth termination.
TEST(Transfer, FractionsAndUnconditional)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", " GENERATE 1", " TRANSFER .250,AAA,BBB", "AAA TERMINATE 1",
                                    "BBB TERMINATE 1", " START 1000", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    const int toB = run.Store.Block(4)->TotalCount;
    EXPECT_GT(toB, 200);
    EXPECT_LT(toB, 300);
    EXPECT_EQ(toB + run.Store.Block(3)->TotalCount, 1000);

    // Here the labelled TERMINATE is block 4 and the one directly after the TRANSFER is block 3.
    // All 50 terminations in block 4 mean that nobody fell through.
    TRunState& all = Simulate(Join({" SIMULATE", " GENERATE 1", " TRANSFER ,AAA", " TERMINATE 1",
                                    "AAA TERMINATE 1", " START 50", " END"}), host);
    EXPECT_EQ(all.Store.Block(4)->TotalCount, 50);
    EXPECT_EQ(all.Store.Block(2)->CurrentCount, 0);
    EXPECT_EQ(all.Store.InternalGenerators[3].Seed != 25, true);   // the unconditional form draws too
}

// Arrivals come at 1, 2 and 3. The first holds facility 1 from 1 to 11 and the second holds
// facility 2 from 2 to 12. The third finds both taken and must try both exits again when one is
// freed. AAA is block 3, its ADVANCE block 4, and BBB block 7.
TEST(Transfer, BothTakesTheFirstBlockThatAdmits)
{
    TRecordingHost host;
    // two holders take AAA's and BBB's facilities for 10; the third arrival waits in the TRANSFER
    TRunState& run = Prepare(Join({" SIMULATE", " GENERATE 1,,,3", " TRANSFER BOTH,AAA,BBB", "AAA SEIZE 1",
                                   " ADVANCE 10", " RELEASE 1", " TERMINATE 1", "BBB SEIZE 2", " ADVANCE 10",
                                   " RELEASE 2", " TERMINATE 1", " START 3", " END"}), host);
    Step(run);
    Step(run);
    EXPECT_EQ(run.Store.Block(7)->TotalCount, 1);   // the second went to BBB
    Step(run);
    EXPECT_EQ(run.Store.Block(2)->CurrentCount, 1);   // the third waits in the TRANSFER block
    EXPECT_EQ(run.Store.Block(2)->TotalCount, 3);
    // A transaction that waits in a decision block has been counted out of the block it came from.
    // One refused by a SEIZE or ENTER, by contrast, stays counted in the block before.
    EXPECT_EQ(run.Store.Block(1)->CurrentCount, 0);
    EXPECT_EQ(Step(run), 11);   // AAA frees first
    EXPECT_EQ(run.Store.Block(4)->TotalCount, 2);
    EXPECT_EQ(run.Store.Block(2)->CurrentCount, 0);
    EXPECT_CHAINS_SOUND(run);
}

// P1 is 4, so the condition never becomes true. Without an alternate label the transaction stays
// in the TEST, block 3; with OUT it passes on to block 5.
TEST(Test, WaitsOrTakesTheAlternateExit)
{
    TRecordingHost host;
    TRunState& run = Prepare(Join({" SIMULATE", " GENERATE 1,,,1", " ASSIGN 1,4", " TEST E P1,5",
                                   " TERMINATE 1", " START 1", " END"}), host);
    Step(run);
    EXPECT_EQ(run.Store.Block(3)->CurrentCount, 1);
    EXPECT_EQ(run.Store.Block(3)->TotalCount, 1);
    EXPECT_EQ(run.Store.Block(2)->CurrentCount, 0);
    const std::vector<const TTransaction*> waiting = WholeCurrentChain(run);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0]->CurrentBlock, 3);
    // Current and next block being equal is what marks a waiting transaction. EnterDecision counts
    // only when they differ, so trying the TEST again does not raise its total count.
    EXPECT_EQ(waiting[0]->NextBlock, 3);
    // The only arrival is stuck and the GENERATE is limited to one, so no event is left to move
    // the clock to. That is reported as error 20.
    UpdateClock(run);
    EXPECT_EQ(run.ErrorNumber, 20);

    TRunState& alt = Simulate(Join({" SIMULATE", " GENERATE 1,,,1", " ASSIGN 1,4", " TEST E P1,5,OUT",
                                    " TERMINATE", "OUT TERMINATE 1", " START 1", " END"}), host);
    EXPECT_EQ(alt.ErrorNumber, 0);
    EXPECT_EQ(alt.Store.Block(5)->TotalCount, 1);
    EXPECT_EQ(alt.Store.Block(3)->TotalCount, 1);
    EXPECT_EQ(alt.Store.Block(3)->CurrentCount, 0);
}

// Facility 3 is never used, so NU lets the transaction through and U sends it to NOA, which leaves
// savevalue 2 at 0. Switch 7 is inverted twice and so is reset again for LR. Storage 1 is empty
// with a capacity of 2: SE holds and SF does not, which gives 1, 0, 1, 1, 0.
TEST(Gate, FacilitySwitchAndStorageConditions)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", "1 STORAGE 2", " GENERATE 1,,,1", " GATE NU 3,NOA", " SAVEVALUE 1,1",
                                    " GATE U 3,NOA", " SAVEVALUE 2,1", "NOA LOGIC I 7", " LOGIC I 7",
                                    " GATE LR 7,NOB", " SAVEVALUE 3,1", "NOB GATE SE 1,NOC", " SAVEVALUE 4,1",
                                    "NOC GATE SF 1,NOD", " SAVEVALUE 5,1", "NOD TERMINATE 1", " START 1", " END"}),
                            host);
    ASSERT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(Savevalues(run, 1, 5), (std::vector<std::int32_t>{1, 0, 1, 1, 0}));
    EXPECT_EQ(run.Store.LogicSwitches[7], 0);
    // Storage 4 has no definition. EnterPlainly changes nothing in that case and hands the entry
    // to the general routine, which reports error 33.
    EXPECT_EQ(RunError(Join({" SIMULATE", " GENERATE 1", " GATE SNF 4", " TERMINATE 1", " START 1", " END"})), 33);
}

TEST(Assign, ModesCreateParametersAndTruncate)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", "1 VARIABLE 27/10", " GENERATE 1,,,1", " ASSIGN 3+,2",
                                    " SAVEVALUE 1,P3", " ASSIGN 3-,V1", " SAVEVALUE 2,P3", " ASSIGN 3,V1",
                                    " SAVEVALUE 3,P3", " SAVEVALUE 4,7", " SAVEVALUE 4+,5", " SAVEVALUE 5,7",
                                    " SAVEVALUE 5-,V1", " TERMINATE", " START 1", " END"}), host);
    // The bare TERMINATE removes the only transaction without lowering the count, so the run ends
    // for want of events and not by completion. The savevalues are still there to be read.
    EXPECT_EQ(run.ErrorNumber, 20);
    EXPECT_EQ(Savevalues(run, 1, 5), (std::vector<std::int32_t>{2, 0, 2, 12, 5}));
    EXPECT_EQ(run.TerminationCount, 1);   // TERMINATE without operand leaves the count alone
}

// The low-priority user seizes at 1 and is due at 11. The priority-5 arrival takes the facility at
// 7 with 11 - 7 = 4 still to wait, and releases it at 9, so the first user goes on until 9 + 4 =
// 13. Each Step returns the clock it has reached.
TEST(Facility, PreemptionDisplacesAHolderInAdvanceAndResumesIt)
{
    TRecordingHost host;
    TRunState& run = Prepare(Join({" SIMULATE", " GENERATE 1,,,1", " SEIZE 1", " ADVANCE 10", " RELEASE 1",
                                   " SAVEVALUE 1,C1", " TERMINATE 1", " GENERATE 7,,,1,5", " SEIZE 1",
                                   " ADVANCE 2", " RELEASE 1", " SAVEVALUE 2,C1", " TERMINATE 1", " START 2",
                                   " END"}), host);
    Step(run);
    TFacility& f = *run.Store.Facilities[1];
    TTransaction* low = f.Holder;
    EXPECT_EQ(Step(run), 7);
    EXPECT_EQ(f.Preempted, 1);
    // The displaced user still counts as a seizer beside the new holder, so the number returns to
    // 0 only when both have released.
    EXPECT_EQ(f.Seizers, 2);
    EXPECT_EQ(f.PreemptedStack, low);
    EXPECT_EQ(low->Time, 4);   // the time it still had to wait
    EXPECT_EQ(run.Store.Block(3)->CurrentCount, 1);   // still counted in its ADVANCE
    EXPECT_CHAINS_SOUND(run);
    EXPECT_EQ(Step(run), 9);
    EXPECT_EQ(f.Preempted, 0);
    EXPECT_EQ(f.Holder, low);
    EXPECT_EQ(f.Busy, 1);
    EXPECT_EQ(low->Time, 13);
    EXPECT_EQ(Step(run), 13);
    EXPECT_EQ(Savevalues(run, 1, 2), (std::vector<std::int32_t>{13, 9}));
    EXPECT_EQ(f.Seizers, 0);
    EXPECT_EQ(f.Busy, 0);
    // Taking the facility back is not a new entry. The facility is busy without a gap from 1 to
    // 13, which gives a busy time of 12, a utilisation of 12/13 and an average of 12/2 = 6 for
    // each entry.
    EXPECT_EQ(f.Entries, 2);
    EXPECT_DOUBLE_EQ(f.BusyTime, 12);
    EXPECT_DOUBLE_EQ(f.Utilisation(), 12.0 / 13);
    EXPECT_DOUBLE_EQ(f.AverageTime(), 6);
    EXPECT_CHAINS_SOUND(run);
}

// X1 stays 0, so the holder never gets past its TEST. Both later users arrive at 3, one with
// priority 5 and one with the holder's own priority, and neither may displace it.
TEST(Facility, NoPreemptionByEqualPriorityOrOfAHolderOutsideAdvance)
{
    TRecordingHost host;
    // the holder waits at a TEST, not in an ADVANCE: the priority-5 SEIZE is refused
    TRunState& run = Prepare(Join({" SIMULATE", " GENERATE 1,,,1", " SEIZE 1", " TEST E X1,1", " RELEASE 1",
                                   " TERMINATE 1", " GENERATE 3,,,1,5", " SEIZE 1", " TERMINATE 1",
                                   " GENERATE 3,,,1", " SEIZE 1", " TERMINATE 1", " START 2", " END"}), host);
    Step(run);
    EXPECT_EQ(Step(run), 3);
    EXPECT_EQ(run.Store.Block(6)->CurrentCount, 1);   // waits before its SEIZE
    // A refused SEIZE counts nothing, so each of the two is still counted in its own GENERATE,
    // blocks 6 and 9.
    EXPECT_EQ(run.Store.Block(9)->CurrentCount, 1);
    EXPECT_EQ(run.Store.Facilities[1]->Preempted, 0);
    EXPECT_EQ(run.Store.Facilities[1]->Entries, 1);
    EXPECT_CHAINS_SOUND(run);
}

// Terminating does not release a facility. It stays busy while its holder pointer becomes null, so
// code that reads the holder must allow for a busy facility without one.
TEST(Facility, AHolderThatTerminatesLeavesNoDanglingReference)
{
    TRecordingHost host;
    TRunState& run = Prepare(Join({" SIMULATE", " GENERATE 1,,,1", " SEIZE 1", " TERMINATE", " GENERATE 5,,,1,9",
                                   " SEIZE 1", " SAVEVALUE 1,C1", " TERMINATE 1", " GENERATE 8,,,1", " GATE U 1",
                                   " RELEASE 1", " TERMINATE 1", " START 2", " END"}), host);
    Step(run);
    TFacility& f = *run.Store.Facilities[1];
    EXPECT_EQ(f.Busy, 1);
    EXPECT_EQ(f.Holder, nullptr);
    EXPECT_EQ(Step(run), 5);   // nobody can be displaced: the priority-9 SEIZE is refused
    EXPECT_EQ(run.Store.Block(4)->CurrentCount, 1);
    EXPECT_EQ(f.Entries, 1);
    EXPECT_CHAINS_SOUND(run);
    // GATE U looks at the busy state and not at the holder, so it lets the third transaction
    // through to the RELEASE. The waiter then seizes at 8 and terminates while holding, which
    // leaves the holder null once more.
    EXPECT_EQ(Step(run), 8);   // a RELEASE by another frees it, and the waiter takes it
    EXPECT_EQ(f.Entries, 2);
    EXPECT_EQ(run.Store.Savevalues[1], 8);
    EXPECT_EQ(f.Holder, nullptr);
    EXPECT_EQ(run.TerminationCount, 0);
    EXPECT_CHAINS_SOUND(run);
}

// Releasing facility 1, which nothing has seized, gives error 39. Number 200, reached through P1,
// gives 38 for RELEASE and SEIZE alike, so a bad number is told apart from a facility that is not
// there.
TEST(Facility, ReleaseErrors)
{
    EXPECT_EQ(RunError(Join({" SIMULATE", " GENERATE 1", " RELEASE 1", " TERMINATE 1", " START 1", " END"})), 39);
    EXPECT_EQ(RunError(Join({" SIMULATE", " GENERATE 1", " ASSIGN 1,200", " RELEASE *1", " TERMINATE 1",
                             " START 1", " END"})), 38);
    EXPECT_EQ(RunError(Join({" SIMULATE", " GENERATE 1", " ASSIGN 1,200", " SEIZE *1", " TERMINATE 1",
                             " START 1", " END"})), 38);
}

// Arrivals come at 1, 2 and 3, and the first leaves at 6, when the third can enter. Leaving times
// are 6, 7 and 11. Three stays of 5 make an area of 15, divided by the clock 11 for the average
// contents, again by the capacity 2 for the utilisation, and by 3 entries for the average time.
TEST(Storage, ACapacityOfTwoAdmitsTheThirdAtTheTimeOfTheLeave)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", "1 STORAGE 2", " GENERATE 1,,,3", " ENTER 1", Record("C1"),
                                    " ADVANCE 5", " LEAVE 1", " TERMINATE 1", " START 3", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(Savevalues(run, 1, 3), (std::vector<std::int32_t>{1, 2, 6}));
    const TStorage& s = *run.Store.Storages[1];
    EXPECT_EQ(s.Contents, 0);
    EXPECT_EQ(s.Entries, 3);
    EXPECT_EQ(s.MaxContents, 2);
    EXPECT_DOUBLE_EQ(s.Area, 15);
    EXPECT_DOUBLE_EQ(s.AverageContents(), 15.0 / 11);
    EXPECT_DOUBLE_EQ(s.Utilisation(), 15.0 / 11 / 2);
    EXPECT_DOUBLE_EQ(s.AverageTime(), 5);
}

// Both transactions pass queue 1 within one clock time, so DEPART finds the entry time equal to
// the clock and counts two zero entries. In queue 2 they wait from 2 to 3 and from 4 to 5: the
// area is 2, the average contents 2/5 = 0.4 and the average time 2/2 = 1.
TEST(Queue, ZeroEntriesAndTimeAverages)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", " GENERATE 2,,,2", " QUEUE 1", " DEPART 1", " QUEUE 2",
                                    " ADVANCE 1", " DEPART 2", " TERMINATE 1", " START 2", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    const TQueueEntity& q1 = *run.Store.Queues[1];
    const TQueueEntity& q2 = *run.Store.Queues[2];
    EXPECT_EQ(q1.ZeroEntries, 2);
    EXPECT_EQ(q2.ZeroEntries, 0);
    EXPECT_EQ(q2.Entries, 2);
    EXPECT_EQ(q2.MaxContents, 1);
    EXPECT_DOUBLE_EQ(q2.Area, 2);
    EXPECT_DOUBLE_EQ(q2.AverageContents(), 0.4);
    EXPECT_DOUBLE_EQ(q2.AverageTime(), 1);
    // Nobody has ever joined queue 3, so it does not exist, and leaving it is error 37.
    EXPECT_EQ(RunError(Join({" SIMULATE", " GENERATE 1", " DEPART 3", " TERMINATE 1", " START 1", " END"})), 37);
}

// A block keeps a pointer to its entity after its first plain entry. The second batch defines the
// same labels again with entity 2, so those pointers must be renewed. With stale ones, the last
// two transactions would be counted in the entities numbered 1.
TEST(Resources, BlocksPreparedAgainInALaterBatchNameTheirNewEntities)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", "1 STORAGE 1", "2 STORAGE 1", " GENERATE 10", "QIN QUEUE 1",
                                    "SIN SEIZE 1", "EIN ENTER 1", "ELV LEAVE 1", "SRL RELEASE 1", "QOUT DEPART 1",
                                    " TERMINATE 1", " START 3", "QIN QUEUE 2", "SIN SEIZE 2", "EIN ENTER 2",
                                    "ELV LEAVE 2", "SRL RELEASE 2", "QOUT DEPART 2", " START 2", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    const TEntityStore& st = run.Store;
    for (std::int32_t n : {1, 2}) {
        SCOPED_TRACE(n);
        const std::int64_t entries = n == 1 ? 3 : 2;   // the first batch's three, the second's two
        // Absent entities are null in these tables, so this has to stop the test before the lines
        // below dereference them.
        ASSERT_TRUE(st.Queues[n] && st.Facilities[n] && st.Storages[n]);
        EXPECT_EQ(st.Queues[n]->Entries, entries);
        EXPECT_EQ(st.Queues[n]->Contents, 0);
        EXPECT_EQ(st.Facilities[n]->Entries, entries);
        EXPECT_EQ(st.Facilities[n]->Busy, 0);
        EXPECT_EQ(st.Storages[n]->Entries, entries);
        EXPECT_EQ(st.Storages[n]->Contents, 0);
    }
}

// Three transactions with ids 1 to 3 are linked at 1, 2 and 3, and a fourth unlinks some of them
// at 10. Record writes the ids in the order in which they pass OUT. The arrival counter is
// savevalue 20, clear of savevalue 10, which Record uses.
TEST(UserChain, LinkOrdersAndUnlink)
{
    struct Case { const char* order; const char* count; std::vector<std::int32_t> freed; };
    const Case cases[] = {
        {"FIFO", "2", {1, 2}},
        {"LIFO", "2", {3, 2}},
        {"2", "ALL", {2, 3, 1}},   // P2 = 5, 3, 5: ascending, the later 5 ahead of the earlier
    };
    for (const Case& c : cases) {
        TRecordingHost host;
        // Each freed transaction lowers the count by 1 and the unlinking one by nothing, so the
        // count has to equal the number freed. A larger one would leave the run without events
        // before it is complete.
        const std::string count = std::string(" START ") + (c.freed.size() == 3 ? "3" : "2");
        TRunState& run = Simulate(
            Join({" SIMULATE", "1 FUNCTION P1,D3", "1,5/2,3/3,5", " GENERATE 1,,,3", kNumberArrivals[0],
                  kNumberArrivals[1], " ASSIGN 2,FN1", std::string(" LINK 1,") + c.order, Record("P1", "OUT"), " TERMINATE 1",
                  " GENERATE 10,,,1", std::string(" UNLINK 1,OUT,") + c.count, " TERMINATE", count, " END"}),
            host);
        ASSERT_EQ(run.ErrorNumber, 0) << c.order;
        EXPECT_EQ(Savevalues(run, 1, static_cast<int>(c.freed.size())), c.freed) << c.order;
        const TUserChain& chain = *run.Store.UserChains[1];
        EXPECT_EQ(chain.Entries, 3);
        EXPECT_EQ(chain.Contents, 3 - static_cast<int>(c.freed.size()));
        EXPECT_EQ(chain.MaxContents, 3);
        EXPECT_EQ(run.Store.Block(5)->CurrentCount, chain.Contents);   // the linked stay counted in LINK
        EXPECT_CHAINS_SOUND(run);
    }
}

// One transaction is linked from 1 to 3, so the area is 2, the average contents 2/3 and the
// average time 2. The second UNLINK meets a chain that exists but is empty, which is no error; a
// chain that was never made, such as 4, gives error 41.
TEST(UserChain, UnlinkAllOfAnEmptyChain)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", " GENERATE 1,,,1", " LINK 1,FIFO", " GENERATE 3,,,1",
                                    " UNLINK 1,OUT,ALL", " UNLINK 1,OUT,ALL", " TERMINATE 1", "OUT TERMINATE",
                                    " START 1", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    const TUserChain& c = *run.Store.UserChains[1];
    EXPECT_EQ(c.Contents, 0);
    EXPECT_EQ(c.Entries, 1);
    EXPECT_DOUBLE_EQ(c.Area, 2);
    EXPECT_DOUBLE_EQ(c.AverageContents(), 2.0 / 3);
    EXPECT_DOUBLE_EQ(c.AverageTime(), 2);
    EXPECT_EQ(RunError(Join({" SIMULATE", " GENERATE 1", " UNLINK 4,OUT,1", "OUT TERMINATE 1", " START 1", " END"})), 41);
}

// The upper limits start at 10 and rise by 5, and the fourth class takes what lies beyond 20. The
// values 10, 10.004 and -7 fall into the first class, 11 into the second, 20 into the third and 21
// into the last.
TEST(Tabulate, ValuesFallIntoTheirClasses)
{
    TRecordingHost host;
    TRunState& run = Simulate(Join({" SIMULATE", "1 FUNCTION P1,D6", "1,10/2,10.004/3,11/4,20/5,21/6,-7",
                                    "1 TABLE FN1,10,5,3", " GENERATE 1,,,6", kNumberArrivals[0], kNumberArrivals[1],
                                    " TABULATE 1", " TERMINATE 1", " START 6", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    const TTableEntity& t = *run.Store.Tables[1];
    std::vector<std::int32_t> frequencies, limits;
    for (int k = 1; k <= 4; ++k) {
        frequencies.push_back(t.Classes[static_cast<size_t>(k)].Frequency);
        limits.push_back(t.Classes[static_cast<size_t>(k)].UpperLimit);
    }
    EXPECT_EQ(frequencies, (std::vector<std::int32_t>{3, 1, 1, 1}));
    EXPECT_EQ(limits, (std::vector<std::int32_t>{10, 15, 20, 25}));
    EXPECT_DOUBLE_EQ(t.OverflowSum, 21);
    EXPECT_EQ(t.Count, 6);
    // The sum keeps the fraction of 10.004 although its class does not show it: the value is
    // counted under the limit 10, so the class is not chosen by comparing the raw number.
    EXPECT_DOUBLE_EQ(t.Sum, 65.004);
    EXPECT_DOUBLE_EQ(t.Mean, 65.004 / 6);
    EXPECT_NEAR(t.MeanSquare, (100 + 10.004 * 10.004 + 121 + 400 + 441 + 49) / 6, 1e-9);
    EXPECT_EQ(RunError(Join({" SIMULATE", " GENERATE 1", " TABULATE 2", " TERMINATE 1", " START 1", " END"})), 27);
}

// Whole runs at the edges of the averages' divisions: changes at clock 0, an entry count of 0, a
// capacity of 0 or redefined, RESET and CLEAR, reports between batches and reads of entities that
// have not changed since RESET. The report rows are those of the runs that divided at every change;
// the SNAs, read at the end, are written as the division that gave them.
TEST(Statistics, AveragesAtTheEdgesOfTheirDivisions)
{
    // The expected value is written as the division itself, for example 2.0 / 8 / 2, so that it
    // goes through the same floating-point steps as the simulator's result.
    struct Sna { int code; std::int32_t entity; double value; };
    // The rows cover the reports of every batch of the model, while the SNAs see only the state at
    // the end of the last one.
    struct Case {
        const char* what;
        std::vector<std::string> model;
        std::vector<std::string> rows;   ///< in the order the reports give them
        std::vector<Sna> snas;
    };
    // Rows of different entity kinds can look alike. Listing the header before its rows moves the
    // search into the right section of the report first.
    const std::string storage = "                 Contents Utilisation         Time/tran Contents Contents";
    const std::string queue = "      contents contents entries entries   zeros  time/trans contents";
    const std::string facility = "         utilisation entries time/tran  transact. transaction";
    const std::string chain = "           entries time/trans contents  contents contents";
    // The transaction of clock 1 takes a place in the queue, the storage and the facility and then
    // stays in LINK. All four entities therefore still hold something when the batch ends at 5.
    const std::vector<std::string> entities = {
        "1 STORAGE 2", " SIMULATE", " GENERATE 1,,,1", " QUEUE 1", " ENTER 1", " SEIZE 1", " LINK 1,FIFO",
        " GENERATE 5,,,1", " TERMINATE 1", " START 1"};
    // The lines are taken by value, so each case extends its own copy and the shared list stays as
    // it is.
    auto with = [](std::vector<std::string> lines, std::initializer_list<std::string> more) {
        lines.insert(lines.end(), more);
        return lines;
    };
    // In the fourth case storage 1 is used from 4 to 6 and entered again at 8. UpdateArea notes
    // the entries before the new one is counted, so the time is 2/1 and not 2/2. Chain 2 last
    // changes at 6, so its average is 2/6 although the clock is at 8. In the last case LEAVE
    // without ENTER takes the contents to -1 at 2 and -2 at 4, an area of -2 and an average of
    // -2/4 = -.5.
    const Case cases[] = {
        {"changes at clock 0 after RESET, by one that waited 0 at the end of the batch before",
         {"1 STORAGE 2", " SIMULATE", " GENERATE 5,,,1", " QUEUE 1", " ENTER 1", " SEIZE 1", " ADVANCE 0",
          " DEPART 1", " LEAVE 1", " RELEASE 1", " TERMINATE", " GENERATE 5,,,1", " TERMINATE 2", " GENERATE 4",
          " TERMINATE 1", " START 2", " RESET", " START 1", " END"},
         {"Relative clock            4  Absolute clock            9",
          storage, "     1           2      .000         .000        1       .000         0         0",
          queue, "     1        0       .000       1        0     .000        .000          0",
          facility, "     1         .000         1         .000         0            0"},
         {{snaSA, 1, 0}, {snaSR, 1, 0}, {snaST, 1, 0.0 / 1}, {snaQA, 1, 0}, {snaQT, 1, 0.0 / 1}, {snaFR, 1, 0},
          {snaFT, 1, 0.0 / 1}}},
        {"RESET keeps the contents: what is held has no average until it changes",
         with(entities, {" RESET", " START 1", " END"}),
         {storage, "     1           2      .000         .000        1       .000         1         1",
          queue, "     1        1       .000       1        0     .000        .000          1",
          facility, "     1         .000         1         .000         1            0",
          chain, "     1            1        .000         1        .000         1",
          storage, "     1           2     1.000         .500        2      1.000         2         2",
          queue, "     1        2      1.000       2        0     .000       1.000          2",
          facility, "     1         .000         1         .000         1            0",
          chain, "     1            1        .000         1        .000         0"},
         {{snaSA, 1, 1.0 / 1}, {snaSR, 1, 1.0 / 1 / 2}, {snaST, 1, 1.0 / 1}, {snaQA, 1, 1.0 / 1},
          {snaQT, 1, 1.0 / 1}, {snaFR, 1, 0}, {snaFT, 1, 0}, {snaCA, 1, 0}, {snaCT, 1, 0}}},
        {"CLEAR keeps the entry counts of RESET for the first changes after it",
         with(entities, {" CLEAR", " START 1", " END"}),
         {storage, "     1           2      .000         .000        1       .000         1         1",
          storage, "     1           2      .000         .000        2       .000         1         1",
          queue, "     1        1       .000       2        0     .000        .000          1",
          facility, "     1         .000         2         .000         1            0",
          chain, "     1            2        .000         1        .000         1"},
         {{snaSA, 1, 0}, {snaSR, 1, 0}, {snaST, 1, 0}, {snaQT, 1, 0}, {snaFT, 1, 0}, {snaCT, 1, 0}}},
        {"each average time divides by the entries before the entry that changed it last",
         {"1 STORAGE 2", "2 STORAGE 3", " SIMULATE", " GENERATE 4,,,2", " QUEUE 1", " ENTER 1", " SEIZE 1",
          " TEST E C1,8,REL", " TERMINATE 1", "REL ADVANCE 2", " DEPART 1", " LEAVE 1", " RELEASE 1", " TERMINATE",
          " GENERATE 3,,,2", " LINK 2,FIFO", " GENERATE 5,,,1", " UNLINK 2,OUT,1", " TERMINATE", "OUT TERMINATE",
          " START 1", " END"},
         {storage, "     1           2      .250         .125        2      2.000         1         1",
          "     2           3      .000         .000        0       .000         0         0",
          queue, "     1        1       .250       2        0     .000       2.000          1",
          facility, "     1         .250         2        2.000         1            0",
          chain, "     2            2       2.000         1        .333         1"},
         {{snaSA, 1, 2.0 / 8}, {snaSR, 1, 2.0 / 8 / 2}, {snaST, 1, 2.0 / 1}, {snaQA, 1, 2.0 / 8},
          {snaQT, 1, 2.0 / 1}, {snaFR, 1, 2.0 / 8}, {snaFT, 1, 2.0 / 1}, {snaCA, 2, 2.0 / 6}, {snaCT, 2, 2.0 / 1},
          {snaSA, 2, 0}, {snaSR, 2, 0}, {snaST, 2, 0}}},
        {"a capacity of 0 keeps utilisation 0, and a redefinition starts the storage afresh",
         {"1 STORAGE 0", " SIMULATE", " GENERATE 2", " LEAVE 1", " TERMINATE 1", " START 2", "1 STORAGE 4",
          " START 2", "1 STORAGE 0", " START 2", " END"},
         {storage, "     1           0     -.500         .000        0       .000        -2         0",
          storage, "     1           4     -.250        -.062        0       .000        -2         0",
          storage, "     1           0     -.167         .000        0       .000        -2         0"},
         {{snaSA, 1, -2.0 / 12}, {snaSR, 1, 0}, {snaST, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string source;
        for (const std::string& line : c.model)
            source += line + "\r\n";
        TRecordingHost host;
        TRunState& run = Simulate(source, host);
        ASSERT_EQ(run.ErrorNumber, 0);
        const std::string report = TakeReportLines()->Text();
        size_t at = 0;
        for (const std::string& row : c.rows) {
            // Each search starts after the row found before, so the rows must appear in the listed
            // order. The added line end keeps a row from matching when the report line goes on.
            const size_t found = report.find(row + "\r\n", at);
            if (found == std::string::npos) {
                ADD_FAILURE() << "no row after the last found: " << row << "\n" << report;
                // Without a match there is no place to continue from, so the remaining rows are
                // skipped. The SNAs below are still checked.
                break;
            }
            at = found + row.size();
        }
        for (const Sna& s : c.snas) {
            TSnaRef ref;
            ref.SnaCode = s.code;
            ref.ArgValue = s.entity;
            EvaluateSna(run, ref);
            // The comparison is exact, without the tolerance of EXPECT_DOUBLE_EQ, so even a change
            // in the order of the divisions can show up here.
            EXPECT_EQ(ref.Result, s.value) << kSnaInfo[static_cast<size_t>(s.code)].Name << s.entity;
        }
    }
}

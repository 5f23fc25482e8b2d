// Tests of the chain orders, arrivals, the clock, the scan and the dispatcher's counts.
#include "USimulatorTestSupport.h"

#include <map>
#include <random>
#include <tuple>

namespace {

TTransaction Tx(std::int32_t time, std::int32_t priority)
{
    TTransaction x;
    x.Time = time;
    x.Priority = priority;
    return x;
}

/// The ids (Params[1]) of a chain's transactions from first to last.
std::vector<int> Order(const TTransaction* first)
{
    std::vector<int> ids;
    for (const TTransaction* x = first; x; x = x->Next)
        ids.push_back((*x->Params)[1]);
    return ids;
}

TTransaction* Tagged(TRunState& run, int id, std::int32_t time, std::int32_t priority)
{
    TTransaction* x = run.Pool.New();
    x->Time = time;
    x->Priority = priority;
    x->Params = std::make_unique<TParams>();
    (*x->Params)[1] = id;
    return x;
}

/// The relative clock after each of `steps` clock updates and scans.
std::vector<std::int32_t> Clocks(TRunState& run, int steps)
{
    std::vector<std::int32_t> clocks;
    for (int i = 0; i < steps; ++i)
        clocks.push_back(Step(run));
    return clocks;
}

}  // namespace

TEST(ChainOrder, GoesBeforePredicatesWithTies)
{
    struct Case { TTransaction x, y; bool future, current; };
    const Case cases[] = {
        {Tx(5, 0), Tx(6, 0), true, true},      // earlier time
        {Tx(6, 0), Tx(5, 0), false, false},
        {Tx(5, 2), Tx(5, 1), true, true},      // same time, higher priority
        {Tx(5, 1), Tx(5, 2), false, false},
        {Tx(5, 1), Tx(5, 1), false, false},    // a tie keeps the order of insertion
        {Tx(9, 3), Tx(1, 1), false, true},     // the current chain looks at priority first
        {Tx(1, 1), Tx(9, 3), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x.Time << "/" << c.x.Priority << " vs " << c.y.Time << "/" << c.y.Priority);
        EXPECT_EQ(GoesBeforeInFuture(c.x, c.y), c.future);
        EXPECT_EQ(GoesBeforeInCurrent(c.x, c.y), c.current);
    }
}

TEST(ChainOrder, InsertionFromTheEndKeepsFirstInFirstOut)
{
    TRecordingHost host;
    TRunState& run = FreshRun(host);
    const int times[] = {5, 3, 5, 1, 3, 5};
    const int priorities[] = {0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        InsertFuture(run, Tagged(run, i + 1, times[i], priorities[i]));
    EXPECT_EQ(Order(run.FutureChain.First), (std::vector<int>{4, 2, 5, 3, 1, 6}));
    for (int i = 0; i < 6; ++i)
        InsertCurrent(run, PopFuture(run));
    // by priority, then by time, ties in the order they came
    EXPECT_EQ(Order(run.CurrentChain.First), (std::vector<int>{3, 4, 2, 5, 1, 6}));
    EXPECT_CHAINS_SOUND(run);
    RemoveCurrent(run, run.CurrentChain.Last);
    RemoveCurrent(run, run.CurrentChain.First->Next);
    EXPECT_EQ(Order(run.CurrentChain.First), (std::vector<int>{3, 2, 5, 1}));
    EXPECT_EQ((*run.CurrentChain.Last->Params)[1], 1);
}

TEST(ChainOrder, ScanListsKeepTheCurrentChainsOrderWhereverTransactionsGoIn)
{
    // The current chain and its wait groups are ordered by keys given as transactions come to the
    // chain, at the present time; the numbers running out have the chain numbered afresh. Every
    // second transaction waits in a group, whose order must hold as well.
    struct Case {
        const char* what;
        std::uint32_t arrivals;
        std::vector<std::pair<int, int>> timeAndPriority;
        std::vector<int> order;   ///< of the whole chain at the end
    };
    const Case cases[] = {
        {"in the order of time", 0, {{1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, -1}, {4, 1}}, {3, 6, 1, 2, 4, 5}},
        {"in front of lower priorities", 0, {{1, -1}, {1, -1}, {2, 0}, {2, 0}, {3, 2}, {3, 1}}, {5, 6, 3, 4, 1, 2}},
        {"numbers running out", UINT32_MAX - 2, {{1, 0}, {1, 0}, {1, 2}, {1, 0}, {2, -1}, {2, 0}}, {3, 1, 2, 4, 6, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingHost host;
        TRunState& run = FreshRun(host);
        run.Arrivals = c.arrivals;
        TFacility busy;
        busy.Busy = 1;
        TWaitGroup group;
        group.Facility = &busy;
        group.Number = 1;
        run.GroupByNumber = {nullptr, &group};
        int id = 0;
        for (auto [time, priority] : c.timeAndPriority) {
            TTransaction* x = Tagged(run, ++id, time, priority);
            InsertCurrent(run, x);
            if (id % 2 == 0)
                JoinWaitGroup(run, x, group);
            EXPECT_CHAINS_SOUND(run);
        }
        EXPECT_EQ(run.WaitGroups.size(), 1u);
        DissolveWaitGroups(run);
        EXPECT_CHAINS_SOUND(run);
        EXPECT_EQ(Order(run.CurrentChain.First), c.order);
    }
}

TEST(ChainOrder, FutureIndexPlacesAsTheWalkFromTheEnd)
{
    // insertions, removals from anywhere in a run of equal keys, pops and a shift of every time,
    // against a plain list ordered by the walk from the end; the chain grows and shrinks in turn,
    // so that the index is built and dropped again several times
    TRecordingHost host;
    TRunState& run = FreshRun(host);
    struct Entry { int id; std::int32_t time, priority; };
    std::vector<Entry> expected;
    std::vector<TTransaction*> live;
    std::mt19937 random(7);
    int builds = 0;
    bool indexed = false;
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto ids = [&] {
        std::vector<int> v;
        for (const Entry& e : expected)
            v.push_back(e.id);
        return v;
    };
    for (int step = 1; step <= 3000; ++step) {
        const int what = pick(10);
        const bool growing = step / 400 % 2 == 0;
        if (what < (growing ? 7 : 2) || live.empty()) {
            // few times and priorities, so that equal keys are common
            const Entry e{step, 1 + pick(12), pick(3) - 1};
            size_t at = expected.size();
            while (at > 0 && GoesBeforeInFuture(Tx(e.time, e.priority), Tx(expected[at - 1].time, expected[at - 1].priority)))
                --at;
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), e);
            live.push_back(Tagged(run, e.id, e.time, e.priority));
            InsertFuture(run, live.back());
        } else if (what < 8) {
            const size_t k = static_cast<size_t>(pick(static_cast<int>(live.size())));
            TTransaction* x = live[k];
            const int id = (*x->Params)[1];
            std::erase_if(expected, [&](const Entry& e) { return e.id == id; });
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
            RemoveFuture(run, x);
            DestroyTransaction(run, x);
        } else if (step % 7 == 0) {
            ShiftFutureTimes(run, 1);
            for (Entry& e : expected)
                --e.time;
        } else {
            TTransaction* x = PopFuture(run);
            ASSERT_EQ((*x->Params)[1], expected.front().id);
            expected.erase(expected.begin());
            std::erase(live, x);
            DestroyTransaction(run, x);
        }
        ASSERT_EQ(Order(run.FutureChain.First), ids()) << "step " << step;
        builds += !indexed && run.FutureIndex.Active();
        indexed = run.FutureIndex.Active();
        if (step % 50 == 0) {
            EXPECT_CHAINS_SOUND(run);
            if (HasFailure())
                return;
        }
    }
    EXPECT_CHAINS_SOUND(run);
    EXPECT_GE(builds, 3);
}

TEST(Arrivals, GenerateWithSpreadDrawsFromTheFirstInternalGenerator)
{
    TRecordingHost host;
    TRunState& run = Prepare(Model({" SIMULATE", " GENERATE 10,4", " TERMINATE", " START 1", " END"}), host);
    // intervals 6, 12, 12, 8, 9, 8, 6, 10: uniform over 6 to 13
    EXPECT_EQ(Clocks(run, 8), (std::vector<std::int32_t>{6, 18, 30, 38, 47, 55, 61, 71}));
    EXPECT_EQ(run.AbsoluteClock, 71);
    EXPECT_CHAINS_SOUND(run);
}

TEST(Arrivals, OffsetsAndTheFirstArrivalTime)
{
    struct Case { const char* generate; std::vector<std::int32_t> clocks; };
    const Case cases[] = {
        {" GENERATE 10,,3", {3, 13, 23}},
        {" GENERATE 10", {10, 20, 30}},
        {" GENERATE 5,5", {1, 8, 16}},   // the first interval draws 0: the arrival comes at 1
        {" GENERATE 7,,1", {1, 8, 15}},
    };
    for (const Case& c : cases) {
        TRecordingHost host;
        TRunState& run = Prepare(Model({" SIMULATE", c.generate, " TERMINATE", " START 1", " END"}), host);
        EXPECT_EQ(Clocks(run, 3), c.clocks) << c.generate;
    }
}

TEST(Arrivals, LimitMakesExactlyDTransactionsAlsoAtOneTime)
{
    struct Case { const char* generate; int made; };
    const Case cases[] = {
        {" GENERATE 5,,,1", 1}, {" GENERATE 5,,,3", 3}, {" GENERATE 0,0,1,3", 3}, {" GENERATE 0,,,2", 2},
    };
    for (const Case& c : cases) {
        TRecordingHost host;
        TRunState& run = Simulate(Model({" SIMULATE", c.generate, " TERMINATE", " START 100", " END"}), host);
        EXPECT_EQ(run.ErrorNumber, 20) << c.generate;   // the arrivals run out before the count
        EXPECT_EQ(run.Store.Block(2)->TotalCount, c.made) << c.generate;
        EXPECT_EQ(run.Store.Block(1)->TotalCount, c.made) << c.generate;
    }
}

TEST(Arrivals, OperandsGivenBySavevaluesActAsThePlainNumbers)
{
    // each GENERATE written with plain numbers and with savevalues X1..X5 = 10, 4, 3, 2, 5
    struct Case { const char* plain; const char* evaluated; std::int32_t clock, made, priority; int error; };
    const Case cases[] = {
        {" GENERATE 10,4", " GENERATE X1,X2", 30, 3, 0, 0},   // arrivals at 6, 18, 30
        {" GENERATE 10,4", " GENERATE 10,X2", 30, 3, 0, 0},
        {" GENERATE 10,,3", " GENERATE X1,,X3", 23, 3, 0, 0},
        {" GENERATE 10,,3,2,5", " GENERATE X1,,X3,X4,X5", 13, 2, 5, 20},
        {" GENERATE 10,,,2", " GENERATE 10,,,X4", 20, 2, 0, 20},
        {" GENERATE 3,,,,5", " GENERATE 3,,,,X5", 9, 3, 5, 0},
    };
    for (const Case& c : cases) {
        for (const char* generate : {c.plain, c.evaluated}) {
            TRecordingHost host;
            TRunState& run = Prepare(Model({" SIMULATE", " INITIAL X1,10", " INITIAL X2,4", " INITIAL X3,3",
                                            " INITIAL X4,2", " INITIAL X5,5", generate, " SAVEVALUE 8+,1",
                                            " TERMINATE 1", " START 3", " END"}),
                                     host);
            ASSERT_FALSE(run.FutureChain.Empty()) << generate;
            EXPECT_EQ(run.FutureChain.First->Priority, c.priority) << generate;
            while (run.TerminationCount > 0 && !run.Stopped)
                Step(run);
            EXPECT_EQ(run.ErrorNumber, c.error) << generate;
            EXPECT_EQ(run.RelativeClock, c.clock) << generate;
            EXPECT_EQ(run.Store.Savevalues[8], c.made) << generate;
        }
    }
}

TEST(Arrivals, AnArrivalGoesOnTheFutureChainBehindEveryEqualKey)
{
    // The arrival that comes at 10 makes the next, due at 20, while the future chain holds
    // transactions of these times and priorities, in this order: its place among them.
    struct Case { const char* generate; std::vector<std::pair<std::int32_t, std::int32_t>> others; size_t place; };
    std::vector<std::pair<std::int32_t, std::int32_t>> many(71, {25, 0});
    many.front() = {20, 0};
    const Case cases[] = {
        {" GENERATE 10", {{15, 0}, {20, 0}, {20, 0}, {25, 0}}, 3},
        {" GENERATE 10,,,,5", {{15, 0}, {20, 9}, {20, 5}, {20, 0}, {25, 0}}, 3},
        {" GENERATE 10", {{25, 0}, {30, 0}}, 0},
        {" GENERATE 10", {{20, -1}, {20, -1}}, 0},
        {" GENERATE 10", {{12, 0}, {20, 0}}, 2},
        {" GENERATE 10", many, 1},   // a walk long enough to have the index built
    };
    for (const Case& c : cases) {
        TRecordingHost host;
        TRunState& run = Prepare(Model({" SIMULATE", c.generate, " TERMINATE", " START 1", " END"}), host);
        std::vector<int> ids;
        for (const auto& [time, priority] : c.others) {
            ids.push_back(static_cast<int>(ids.size()) + 1);
            InsertFuture(run, Tagged(run, ids.back(), time, priority));
        }
        UpdateClock(run);
        ASSERT_EQ(run.RelativeClock, 10) << c.generate;
        std::vector<int> order;   // the tagged ids, 0 for the arrival
        for (const TTransaction* x = run.FutureChain.First; x; x = x->Next)
            order.push_back(x->Params ? (*x->Params)[1] : 0);
        ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(c.place), 0);
        EXPECT_EQ(order, ids) << c.generate << ", " << c.others.size() << " others";
        EXPECT_EQ(run.FutureIndex.Active(), c.others.size() > TFutureIndex::kBuildAbove);
        EXPECT_CHAINS_SOUND(run);
    }
}

TEST(Arrivals, AnArrivalBeyondTheLargestClockValueStopsTheRun)
{
    // after the RESET the relative time of the next arrival fits, its absolute time does not
    struct Case { std::string model; int error; std::int32_t relative, absolute; };
    const Case cases[] = {
        // arrivals at 147483649, 1147483648 and 2147483647, the largest clock value, then beyond it
        {Model({" SIMULATE", " GENERATE 999999999,,147483649", " TERMINATE 1", " START 2", " END"}), 0,
         1147483648, 1147483648},
        {Model({" SIMULATE", " GENERATE 999999999,,147483649", " TERMINATE 1", " START 3", " END"}),
         seTimeOverflow, 2147483647, 2147483647},
        {Model({" SIMULATE", " GENERATE 700000000", " TERMINATE 1", " START 2", " RESET", " START 1", " END"}),
         seTimeOverflow, 700000000, 2100000000},
        {Model({" SIMULATE", " INITIAL X1,700000000", " GENERATE X1", " TERMINATE 1", " START 2", " RESET",
                " START 1", " END"}),
         seTimeOverflow, 700000000, 2100000000},
    };
    for (const Case& c : cases) {
        TRecordingHost host;
        TRunState& run = Simulate(c.model, host);
        EXPECT_EQ(run.ErrorNumber, c.error) << c.model;
        EXPECT_EQ(run.RelativeClock, c.relative) << c.model;
        EXPECT_EQ(run.AbsoluteClock, c.absolute) << c.model;
        EXPECT_CHAINS_SOUND(run);
    }
}

TEST(Arrivals, AFunctionAsSpreadMultipliesAPlainOrAnEvaluatedMeanAndTruncates)
{
    // GENERATE 10,FN1 takes the plain arrival, GENERATE X1,FN1 evaluates every operand
    struct Case { const char* points; std::vector<std::int32_t> clocks; int error; };
    const Case cases[] = {
        {"0,2.55", {25, 50, 75}, 0},
        {"0,-1", {}, 19},   // an interval below 0 fails the first arrival
    };
    for (const Case& c : cases) {
        for (const char* generate : {" GENERATE 10,FN1", " GENERATE X1,FN1"}) {
            SCOPED_TRACE(std::string(generate) + " with " + c.points);
            TRecordingHost host;
            TRunState& run = Prepare(Model({" SIMULATE", " INITIAL X1,10", "1 FUNCTION X2,D1", c.points, generate,
                                            " TERMINATE", " START 1", " END"}),
                                     host);
            EXPECT_EQ(run.ErrorNumber, c.error);
            if (c.error == 0) {
                EXPECT_EQ(Clocks(run, 3), c.clocks);
            }
            EXPECT_EQ(run.Store.InternalGenerators[1].Seed, 21);   // the function replaces the spread
            EXPECT_CHAINS_SOUND(run);
        }
    }
}

TEST(Arrivals, PriorityAndBlockOrderDecideWhoMovesFirst)
{
    TRecordingHost host;
    // two generators due at 5: the lower-numbered block's transaction reaches SAVEVALUE first
    TRunState& run = Prepare(Model({" SIMULATE", " GENERATE 5,,,1", " SAVEVALUE 1+,1", " SAVEVALUE 2,X1",
                                    " TERMINATE", " GENERATE 5,,,1", " SAVEVALUE 1+,1", " SAVEVALUE 3,X1",
                                    " TERMINATE", " START 2", " END"}), host);
    Step(run);
    EXPECT_EQ(run.Store.Savevalues[2], 1);
    EXPECT_EQ(run.Store.Savevalues[3], 2);

    // the storage frees at 11: the priority-5 transaction, last to come, enters first
    TRunState& p = Simulate(Model({" SIMULATE", "1 STORAGE 1", " GENERATE 1,,,3,1", "WAIT ENTER 1",
                                   " SAVEVALUE 10+,1", " ASSIGN 1,X10", " SAVEVALUE *1,P2", " ADVANCE 10",
                                   " LEAVE 1",
                                   " TERMINATE 1", " GENERATE 4,,,1,5", " ASSIGN 2,5", " TRANSFER ,WAIT", " START 4", " END"}),
                            host);
    ASSERT_EQ(p.ErrorNumber, 0);
    // P2 of each transaction (5 for the priority-5 one), by its order of entry
    EXPECT_EQ((std::vector<std::int32_t>{p.Store.Savevalues[1], p.Store.Savevalues[2], p.Store.Savevalues[3],
                                         p.Store.Savevalues[4]}),
              (std::vector<std::int32_t>{0, 5, 0, 0}));
    EXPECT_EQ(p.RelativeClock, 41);
}

TEST(Arrivals, GenerateOperandsNeedNoTransaction)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE P1", " TERMINATE 1", " START 1", " END"}), host);
    EXPECT_EQ(run.ErrorNumber, 32);
}

TEST(Scan, AdvanceZeroMovesAtTheNextUpdateOfTheSameTime)
{
    TRecordingHost host;
    TRunState& run = Prepare(Model({" SIMULATE", " GENERATE 4,,,1", " ADVANCE 0", " SAVEVALUE 1,C1",
                                    " TERMINATE 1", " START 1", " END"}), host);
    EXPECT_EQ(Step(run), 4);
    EXPECT_EQ(run.Store.Block(2)->CurrentCount, 1);
    EXPECT_EQ(run.FutureChain.First->Time, 4);
    EXPECT_EQ(Step(run), 4);
    EXPECT_EQ(run.Store.Savevalues[1], 4);
    EXPECT_EQ(run.TerminationCount, 0);
}

TEST(Scan, WaitersAtAFacilityNamedByAParameterWaitInAGroupForEachValueAndPriority)
{
    TRecordingHost host;
    TRunState& run = Prepare(Model({" SIMULATE", " GENERATE 1,,,3", " ASSIGN 1,1", " TRANSFER ,WAIT",
                                    " GENERATE 1,,,3", " ASSIGN 1,2", " TRANSFER ,WAIT", " GENERATE 1,,,2,1",
                                    " ASSIGN 1,1", "WAIT SEIZE *1", " ADVANCE 100", " RELEASE *1", " TERMINATE 1",
                                    " START 1", " END"}), host);
    EXPECT_EQ(Clocks(run, 3), (std::vector<std::int32_t>{1, 2, 3}));
    // facility 1 taken at 1 by the first of priority 1, facility 2 by the first of the second line
    std::map<std::tuple<int, int, int>, int> members;   // (P1, priority, group's entity): members
    for (const TWaitGroup* g : run.WaitGroups) {
        EXPECT_EQ(g->Refusal, rfSeize);
        for (const TTransaction* x = g->Members.First; x; x = x->Next)
            ++members[{(*x->Params)[1], x->Priority, g->Priority == x->Priority ? g->Entity : -1}];
    }
    EXPECT_EQ(run.WaitGroups.size(), 3u);
    EXPECT_EQ(members, (std::map<std::tuple<int, int, int>, int>{{{1, 0, 1}, 3}, {{2, 0, 2}, 2}, {{1, 1, 1}, 1}}));
    EXPECT_CHAINS_SOUND(run);
}

TEST(Scan, WaitersAtATestOfAParameterWaitForEverTogetherOrInAGroupForEachValue)
{
    // a parameter against a number fails for good once it has failed; against a savevalue it is
    // asked again of the savevalue for each value of the parameter
    TRecordingHost host;
    TRunState& run = Prepare(Model({" SIMULATE", " GENERATE 1,,,2", " ASSIGN 1,1", " TRANSFER ,NEVER",
                                    " GENERATE 1,,,1", " ASSIGN 1,2", " TRANSFER ,NEVER", " GENERATE 1,,,2",
                                    " ASSIGN 1,1", " TRANSFER ,COUNT", " GENERATE 1,,,1", " ASSIGN 1,2",
                                    " TRANSFER ,COUNT", "NEVER TEST E P1,3", " TERMINATE 1",
                                    "COUNT TEST LE P1,X$LEVEL", " TERMINATE 1", " INITIAL X$LEVEL,0", " START 1",
                                    " END"}), host);
    EXPECT_EQ(Clocks(run, 2), (std::vector<std::int32_t>{1, 2}));
    std::map<std::tuple<int, int, int>, int> members;   // (refusal, group's value, P1): members
    for (const TWaitGroup* g : run.WaitGroups)
        for (const TTransaction* x = g->Members.First; x; x = x->Next)
            ++members[{g->Refusal, g->ByParameter < 0 ? -1 : g->Entity, (*x->Params)[1]}];
    EXPECT_EQ(run.WaitGroups.size(), 3u);
    EXPECT_EQ(members, (std::map<std::tuple<int, int, int>, int>{{{rfNever, -1, 1}, 2}, {{rfNever, -1, 2}, 1},
                                                                  {{rfSavevalue, 1, 1}, 2},
                                                                  {{rfSavevalue, 2, 2}, 1}}));
    EXPECT_CHAINS_SOUND(run);
}

TEST(Scan, WaitersAtAGateOfAFacilityNotMadeYetArePassedOverUntilItIsMade)
{
    // GATE U of a facility that nobody has seized yet refuses through its routine; the waiters'
    // group asks the block again and keeps the answer, so that the search passes over them until a
    // facility changes
    TRecordingHost host;
    TRunState& run = Prepare(Model({" SIMULATE", " GENERATE 2", " GATE U MACX", " TERMINATE 1",
                                    " GENERATE 1000,,100", " SEIZE MACX", " ADVANCE 5", " RELEASE MACX",
                                    " TERMINATE", " START 100", " END"}), host);
    EXPECT_EQ(Clocks(run, 5), (std::vector<std::int32_t>{2, 4, 6, 8, 10}));
    ASSERT_EQ(run.WaitGroups.size(), 1u);
    const TWaitGroup& g = *run.WaitGroups[0];
    EXPECT_EQ(g.Refusal, rfBlock);
    EXPECT_TRUE(g.SeenRefused);
    EXPECT_TRUE(StillRefused(run, g));
    int members = 0;
    for (const TTransaction* x = g.Members.First; x; x = x->Next)
        ++members;
    EXPECT_EQ(members, 5);
    EXPECT_CHAINS_SOUND(run);
}

TEST(Scan, BlockCountsShowTransactionsWaitingToLeaveTheirGenerateBlock)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 2", " SEIZE 1", " ADVANCE 5", " RELEASE 1",
                                     " TERMINATE 1", " START 4", " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    // seizes at 2, 7, 12, 17; the fourth leaves at 22, when the fifth seizes and arrivals 6 to 11 wait
    EXPECT_EQ(run.RelativeClock, 22);
    struct Count { int block, current, total; };
    for (const Count& c : {Count{1, 6, 11}, Count{2, 0, 5}, Count{3, 1, 5}, Count{4, 0, 4}, Count{5, 0, 4}}) {
        EXPECT_EQ(run.Store.Block(c.block)->CurrentCount, c.current) << c.block;
        EXPECT_EQ(run.Store.Block(c.block)->TotalCount, c.total) << c.block;
    }
    EXPECT_CHAINS_SOUND(run);
}

TEST(Scan, MarkTimeMeasuresOnTheAbsoluteClockAcrossReset)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 3,,,2", " ADVANCE 10", " SAVEVALUE 1,M1",
                                     " SAVEVALUE 2,C1", " TERMINATE 1", " START 1", " RESET", " START 1",
                                     " END"}), host);
    ASSERT_EQ(run.ErrorNumber, 0);
    // the second transaction arrived at 6, was in ADVANCE at the RESET (clock 13) and left at 16
    EXPECT_EQ(run.Store.Savevalues[1], 10);
    EXPECT_EQ(run.Store.Savevalues[2], 3);
    EXPECT_EQ(run.RelativeClock, 3);
    EXPECT_EQ(run.AbsoluteClock, 16);
}

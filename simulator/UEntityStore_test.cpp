// Tests of the entity store: start states, growth, and the entity side of RESET and CLEAR.
#include "USimulatorTestSupport.h"

// Checks the entity store directly: table capacities and generator seeds after Create, the growth
// arithmetic, growth through the Ensure functions, and what ResetStatistics and ClearEntities keep
// or wipe. The growth test needs a full run, since growing a table can raise an error in it; the
// others use a bare store or plain numbers. The last test is one sequence: CLEAR acts on records
// that RESET has already changed, so its later expectations depend on the earlier steps.
TEST(EntityStore, StartStatesOfEveryTable)
{
    TEntityStore st;
    st.Create();
    struct Case { const char* table; std::int32_t capacity, expected; };
    const Case cases[] = {
        {"blocks", st.Blocks.Capacity, 3000}, {"facilities", st.Facilities.Capacity, 100},
        {"storages", st.Storages.Capacity, 100}, {"queues", st.Queues.Capacity, 100},
        {"user chains", st.UserChains.Capacity, 100}, {"tables", st.Tables.Capacity, 100},
        {"functions", st.Functions.Capacity, 100}, {"variables", st.Variables.Capacity, 100},
        {"savevalues", st.Savevalues.Capacity, 500}, {"logic switches", st.LogicSwitches.Capacity, 500},
        {"RN generators", st.RnGenerators.Capacity, 30}, {"internal generators", st.InternalGenerators.Capacity, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.capacity, c.expected) << c.table;
    EXPECT_EQ(st.Queues.Slots.size(), 101u);   // index 0 exists too
    std::vector<std::int32_t> seeds;
    for (int i = 1; i <= 10; ++i)
        seeds.push_back(st.RnGenerators[i].Seed);
    // Generators 1 to 8 start at 2 * i + 3; from 9 on the seed is 0.
    EXPECT_EQ(seeds, (std::vector<std::int32_t>{5, 7, 9, 11, 13, 15, 17, 19, 0, 0}));
    EXPECT_EQ(st.InternalGenerators[1].Seed, 21);
    EXPECT_EQ(st.InternalGenerators[2].Seed, 23);
    EXPECT_EQ(st.InternalGenerators[3].Seed, 25);
    EXPECT_EQ(st.InternalGenerators[4].Seed, 0);
    EXPECT_EQ(st.RnGenerators[30].Multiplier, 16807);
    EXPECT_EQ(st.InternalGenerators[20].Multiplier, 16807);
}

TEST(EntityStore, GrowthByTenPerCentWithHalvesToEven)
{
    // Each capacity feeds the next step, so rounding accumulates: 121 gives 133.1, kept as 133,
    // and 146 gives 160.6, kept as 161. A threshold is nine tenths of its capacity: 121 gives
    // 108.9, kept as 109.
    std::vector<std::int32_t> capacities{100}, thresholds;
    for (int i = 0; i < 5; ++i) {
        thresholds.push_back(GrowthThreshold(capacities.back()));
        capacities.push_back(GrownCapacity(capacities.back()));
    }
    EXPECT_EQ(capacities, (std::vector<std::int32_t>{100, 110, 121, 133, 146, 161}));
    EXPECT_EQ(thresholds, (std::vector<std::int32_t>{90, 99, 109, 120, 131}));
    EXPECT_EQ(GrownCapacity(30), 33);
    EXPECT_EQ(GrowthThreshold(500), 450);
}

TEST(EntityStore, GrowthKeepsEntriesAndFillsNewSlotsEmpty)
{
    TRecordingHost host;
    TRunState& run = FreshRun(host);
    run.Store.RnGenerators[30].Seed = 99;
    run.Store.Savevalues[500] = 7;
    // Capacity 30 has threshold 27, so asking for 28 grows the table although slot 28 already
    // exists.
    EXPECT_TRUE(EnsureCapacity(run, run.Store.RnGenerators, 28));
    EXPECT_TRUE(EnsureCapacity(run, run.Store.Savevalues, 451));
    EXPECT_EQ(run.Store.RnGenerators.Capacity, 33);
    EXPECT_EQ(run.Store.RnGenerators[30].Seed, 99);
    EXPECT_EQ(run.Store.RnGenerators[33].Seed, 0);
    EXPECT_EQ(run.Store.RnGenerators[33].Multiplier, 16807);
    EXPECT_EQ(run.Store.Savevalues.Capacity, 550);
    EXPECT_EQ(run.Store.Savevalues[500], 7);
    EXPECT_EQ(run.Store.Savevalues[550], 0);
    // one step per check, whatever the number
    EXPECT_FALSE(EnsureEntity(run, run.Store.Queues, 1000));
    // 1000 lies above the threshold 90, so the table grows once to 110; 1000 is still outside,
    // which raises the error but leaves the table enlarged.
    EXPECT_EQ(run.Store.Queues.Capacity, 110);
    EXPECT_EQ(run.ErrorNumber, seEntityOutsideTable);
}

TEST(EntityStore, ResetAndClearOfFacilitiesAndTables)
{
    TEntityStore st;
    st.Create();
    st.Facilities[2] = std::make_unique<TFacility>(TFacility{
        .Busy = 1, .Entries = 9, .LastChange = 80, .EntriesAtChange = 8, .BusyTime = 40, .Seizers = 2, .Preempted = 1});
    TFacility& f = *st.Facilities[2];
    st.Tables[1] = std::make_unique<TTableEntity>();
    TTableEntity& t = *st.Tables[1];
    t.ClassCount = 3;
    t.Width = 5;
    t.Classes[1] = {10, 4};
    // With ClassCount 3, class 4 is the overflow class, so RESET is checked on it as well as on an
    // ordinary class.
    t.Classes[4] = {25, 2};
    t.Count = 6;
    t.Sum = t.Mean = t.MeanSquare = t.OverflowSum = 3;
    st.Blocks[1] = std::make_unique<TBlock>();
    st.Blocks[1]->CurrentCount = 2;
    st.Blocks[1]->TotalCount = 30;
    ResetStatistics(st);
    // The facility is still busy, so its present use counts as the one entry of the new period;
    // the two seizers do not make it 2.
    EXPECT_EQ(f.Entries, 1);
    EXPECT_EQ(f.BusyTime + f.Utilisation() + f.AverageTime() + f.LastChange + f.EntriesAtChange, 0);
    EXPECT_EQ(f.Busy, 1);
    EXPECT_EQ(f.Seizers, 2);
    EXPECT_EQ(t.Count, 0);
    EXPECT_EQ(t.Sum + t.Mean + t.MeanSquare + t.OverflowSum, 0);
    EXPECT_EQ(t.Classes[1].Frequency + t.Classes[4].Frequency, 0);
    EXPECT_EQ(t.Classes[4].UpperLimit, 25);
    EXPECT_EQ(t.ClassCount, 3);
    // The two transactions still in the block count as its entries after RESET.
    EXPECT_EQ(st.Blocks[1]->TotalCount, 2);
    st.Savevalues[5] = st.Savevalues[7] = st.Savevalues[9] = 1;
    ClearEntities(st, {5, 7});
    EXPECT_EQ(f.Busy + f.Seizers + f.Preempted, 0);
    // CLEAR frees the facility but does not touch the entry count that RESET left.
    EXPECT_EQ(f.Entries, 1);
    EXPECT_EQ(st.Blocks[1]->TotalCount + st.Blocks[1]->CurrentCount, 0);
    EXPECT_EQ(st.Savevalues[5] + st.Savevalues[7], 2);
    EXPECT_EQ(st.Savevalues[9], 0);
}

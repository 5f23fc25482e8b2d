// Tests of the entity store: start states, growth, and the entity side of RESET and CLEAR.
#include "USimulatorTestSupport.h"

#include <bit>
#include <cmath>

// Checks TEntityStore and the arithmetic beneath it against expected numbers worked out by hand or
// by a second calculation. Tests of start states and of RESET and CLEAR fill a store of their own
// and call the store's functions directly. The growth test needs a whole run, because a refused
// entity number is reported through the run's ErrorNumber. The last test leaves the store aside
// and drives TTimeSum in step with a plain double, comparing the two after every step.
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
    EXPECT_EQ(seeds, (std::vector<std::int32_t>{5, 7, 9, 11, 13, 15, 17, 19, 0, 0}));
    EXPECT_EQ(st.InternalGenerators[1].Seed, 21);
    EXPECT_EQ(st.InternalGenerators[2].Seed, 23);
    EXPECT_EQ(st.InternalGenerators[3].Seed, 25);
    EXPECT_EQ(st.InternalGenerators[4].Seed, 0);
    // A generator with no start seed still carries the default multiplier, up to the last slot of
    // each table.
    EXPECT_EQ(st.RnGenerators[30].Multiplier, 16807);
    EXPECT_EQ(st.InternalGenerators[20].Multiplier, 16807);
}

TEST(EntityStore, GrowthByTenPerCentWithHalvesToEven)
{
    std::vector<std::int32_t> capacities{100}, thresholds;
    for (int i = 0; i < 5; ++i) {
        // The threshold is taken before the capacity grows, so thresholds[i] belongs to
        // capacities[i] and the list of capacities ends one longer.
        thresholds.push_back(GrowthThreshold(capacities.back()));
        capacities.push_back(GrownCapacity(capacities.back()));
    }
    // Each step rounds before the next one multiplies: 133 * 1.1 = 146.3 gives 146, and 146 * 1.1
    // = 160.6 gives 161.
    EXPECT_EQ(capacities, (std::vector<std::int32_t>{100, 110, 121, 133, 146, 161}));
    EXPECT_EQ(thresholds, (std::vector<std::int32_t>{90, 99, 109, 120, 131}));
    EXPECT_EQ(GrownCapacity(30), 33);
    EXPECT_EQ(GrowthThreshold(500), 450);
}

TEST(EntityStore, GrowthKeepsEntriesAndFillsNewSlotsEmpty)
{
    TRecordingHost host;
    TRunState& run = FreshRun(host);
    // Slot 30, like savevalue 500 below, is the last of its table at the start, so a copy that
    // stopped one short would lose it.
    run.Store.RnGenerators[30].Seed = 99;
    run.Store.Savevalues[500] = 7;
    // 28 already lies inside the table of 30, but above its threshold of 27, so the table grows
    // before it is full.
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
    // 1000 is above the threshold of 90, so the table takes its one step from 100 to 110. The
    // number still lies outside, and the call fails with the larger table left in place.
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
    // With ClassCount 3, class 4 is the overflow class. The frequencies 4 and 2 add up to the
    // Count of 6.
    t.Classes[1] = {10, 4};
    t.Classes[4] = {25, 2};
    t.Count = 6;
    t.Sum = t.Mean = t.MeanSquare = t.OverflowSum = 3;
    st.Blocks[1] = std::make_unique<TBlock>();
    st.Blocks[1]->CurrentCount = 2;
    st.Blocks[1]->TotalCount = 30;
    ResetStatistics(st);
    EXPECT_EQ(f.Entries, 1);
    // Before the reset these terms were 40, 40 / 80 = 0.5, 40 / 8 = 5, 80 and 8. With both
    // divisors at 0 the averages read 0 through PerPositive instead of dividing by zero.
    EXPECT_EQ(f.BusyTime + f.Utilisation() + f.AverageTime() + f.LastChange + f.EntriesAtChange, 0);
    EXPECT_EQ(f.Busy, 1);
    EXPECT_EQ(f.Seizers, 2);
    EXPECT_EQ(t.Count, 0);
    EXPECT_EQ(t.Sum + t.Mean + t.MeanSquare + t.OverflowSum, 0);
    EXPECT_EQ(t.Classes[1].Frequency + t.Classes[4].Frequency, 0);
    // Class limits and the class count belong to the table's definition, so they outlive the
    // statistics.
    EXPECT_EQ(t.Classes[4].UpperLimit, 25);
    EXPECT_EQ(t.ClassCount, 3);
    // The 30 entries fall to 2, not 0: the transactions still in the block count as its entries
    // after a RESET.
    EXPECT_EQ(st.Blocks[1]->TotalCount, 2);
    st.Savevalues[5] = st.Savevalues[7] = st.Savevalues[9] = 1;
    // Savevalues 5 and 7 are on the kept list, while 9 is not and must return to 0.
    ClearEntities(st, {5, 7});
    EXPECT_EQ(f.Busy + f.Seizers + f.Preempted, 0);
    EXPECT_EQ(f.Entries, 1);
    EXPECT_EQ(st.Blocks[1]->TotalCount + st.Blocks[1]->CurrentCount, 0);
    EXPECT_EQ(st.Savevalues[5] + st.Savevalues[7], 2);
    EXPECT_EQ(st.Savevalues[9], 0);
}

// A busy time or an area is the same number, to the bit, as the sum of reals of its steps, whatever
// the steps: inside 0..2^53, where it is kept whole, and past it, once it has turned into that sum.
TEST(EntityStore, TimeSumsAreTheSumsOfRealsOfTheirSteps)
{
    struct Step { std::int32_t now, since, level; };
    struct Case { const char* name; double start; std::vector<Step> steps; };
    constexpr std::int32_t kBig = 999999999;
    // In the second case 2^53 - 3 takes steps of 2 and 1 and reaches 2^53, still whole because the
    // limit is 2^53 + 1. The next 1 turns the sum real and is rounded away, as in a sum of
    // doubles. In the negative level case 100 - 30 = 70 wraps back into range and stays whole, and
    // 70 - 300 = -230 turns it real.
    const Case cases[] = {
        {"small steps stay whole", 0, {{5, 0, 1}, {9, 5, 0}, {12, 9, 3}, {12, 12, 7}}},
        {"a sum up to 2^53 and one beyond", 0x1p53 - 3, {{1, 0, 2}, {2, 1, 1}, {3, 2, 1}, {4, 3, 1}, {7, 4, 1}}},
        {"a product beyond 2^53", 0,
         {{INT32_MAX, 0, kBig}, {INT32_MAX, 1, kBig}, {INT32_MAX, 12345, kBig - 2}, {3, 1, 5}}},
        {"a sum beyond 2^53 then back below it", 0x1p53 - 1, {{3, 0, 1}, {2, 0, -5}, {5, 2, 1}}},
        {"a negative level", 100, {{10, 0, -3}, {20, 10, -30}, {25, 20, 4}}},
        {"the clock behind the last change", 50, {{3, 10, 2}, {4, 3, 1}}},
        {"the most negative step", 0, {{INT32_MIN, INT32_MAX, INT32_MAX}, {0, INT32_MIN, INT32_MIN}}},
        {"set to a fraction", 91.5, {{4, 0, 3}, {9, 4, 1}}},
        {"set to minus zero", -0.0, {}},
        {"minus zero and a zero step", -0.0, {{6, 6, 3}}},
        {"set beyond 2^53", 0x1p53 + 2, {{1, 0, 1}, {2, 1, 3}}},
    };
    // Comparing bit patterns tells -0.0 from 0.0, which == would call equal.
    auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeSum sum = c.start;
        double real = c.start;
        EXPECT_EQ(bits(sum), bits(real));
        for (const Step& step : c.steps) {
            sum.Add(step.now, step.since, step.level);
            // The cast comes before the subtraction because INT32_MIN - INT32_MAX does not fit in
            // 32 bits.
            real += (static_cast<double>(step.now) - step.since) * step.level;
            EXPECT_EQ(bits(sum), bits(real)) << static_cast<double>(sum) << " against " << real;
        }
    }
    // a long run of large steps, which a whole sum would not give exactly
    TTimeSum sum;
    double real = 0;
    std::int64_t whole = 0;
    std::uint32_t seed = 12345;
    // Steps average about 2500 * 10^9, so the sum passes 2^53, about 9 * 10^15, well before the
    // loop ends. The unsigned seed wraps by definition, which makes the run repeatable.
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::int32_t since = static_cast<std::int32_t>(seed % 1000000), now = since + 1 + (seed >> 12) % 5000;
        const std::int32_t level = kBig - static_cast<std::int32_t>(seed % 977);
        sum.Add(now, since, level);
        real += (static_cast<double>(now) - since) * level;
        whole += std::int64_t{now - since} * level;
    }
    EXPECT_GT(real, 0x1p53);
    // Shows that rounding really changed the sum of reals; otherwise an exact integer sum would
    // pass the next check as well.
    EXPECT_NE(real, static_cast<double>(whole));
    EXPECT_EQ(bits(sum), bits(real));
    sum = 0;   // as RESET leaves it: whole again
    sum.Add(8, 0, 2);
    EXPECT_EQ(bits(sum), bits(16.0));
}

// Tests of the run driver: batches, end messages, the error stop and determinism.
#include "USimulatorTestSupport.h"

#include "UReport.h"

TEST(RunDriver, OneServerShopRunsToItsEnd)
{
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 10,4", " SEIZE 1", " ADVANCE 8,3", " RELEASE 1",
                                     " TERMINATE 1", " START 100", " END"}), host);
    EXPECT_EQ(run.ErrorNumber, 0);
    EXPECT_EQ(host.LastMessage(), "Simulacija je uspesno zavrsena");
    EXPECT_EQ(run.Store.Block(5)->TotalCount, 100);
    EXPECT_GT(run.RelativeClock, 600);
    EXPECT_CHAINS_SOUND(run);
}

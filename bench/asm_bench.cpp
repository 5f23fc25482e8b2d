// Assembly throughput: statements per second over a full-size model (1500 statements with names).
#include "UAsm.h"

#include <benchmark/benchmark.h>

namespace {
// 249 rounds of six blocks and the final TERMINATE give 1495 blocks; i % 50 spreads them over 50
// queues and 50 facilities, so the same names recur throughout the model.
std::string LargeModel()
{
    std::string model = "EXPO FUNCTION RN1,C3\r\n0,0/.5,.69/.99,4.6\r\nDOCK STORAGE 5\r\n";
    for (int i = 0; i < 249; ++i) {
        std::string n = std::to_string(i % 50);
        model += "* station " + std::to_string(i) + "\r\n";
        model += "         GENERATE 18,FN$EXPO\r\n";
        model += "         QUEUE LINE" + n + "\r\n";
        model += "         SEIZE CLERK" + n + "\r\n";
        model += "         DEPART LINE" + n + "\r\n";
        model += "         ADVANCE 16,4\r\n";
        model += "         RELEASE CLERK" + n + "\r\n";
    }
    model += "         TERMINATE 1\r\n         START 100\r\n         END\r\n";
    return model;
}
}  // namespace

static void AssembleLargeModel(benchmark::State& state)
{
    const std::string model = LargeModel();
    for (auto _ : state) {
        std::unique_ptr<TMSLst> listing;
        // SkipWithError does not leave the loop by itself.
        if (AssembleSource(model, {}, listing)) {
            state.SkipWithError("the bench model has errors");
            break;
        }
    }
    // Each iteration assembles the same text, so the count that the last one left in the shared
    // model holds for all.
    state.SetItemsProcessed(state.iterations() * AssembledModel().StatementCount());
}
BENCHMARK(AssembleLargeModel);

BENCHMARK_MAIN();

// zorvik-experiment-bench: how well an experiment of replications uses the processors. It times one
// replication of a workload alone, then the whole experiment on every processor, and compares the
// experiment with the ideal of N replications shared out evenly: N x one replication / processors.
// Times are wall-clock, as a parallel run is about the time one waits; each is the fastest of a few
// tries, as other work on a shared machine only ever adds time.
//
//   zorvik-experiment-bench [--replications N] [--jobs J] [--repeat R] [MODEL.gps]
//
// Without a model it runs the one-server shop at 10^5 terminations, 64 replications, on one worker
// per processor; the goal is an experiment within 1.3 x the ideal.
#include "UAsm.h"
#include "UExperiment.h"
#include "uFile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

template <typename Work>
double FastestSeconds(int repeat, Work work)
{
    double best = 1e300;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

/// Shows nothing: the runs' errors are counted.
class TExperimentHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string&) override {}
    void Beep() override {}
    int HostWidth() const override { return 800; }
};

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Times an experiment of replications against one replication alone.", "zorvik-experiment-bench"};
    int replications = 64;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int repeat = 5;
    std::string model = (fs::path(ZORVIK_BENCH_MODELS) / "w1_shop_1e5.gps").string();
    app.add_option("--replications", replications, "replications in the experiment (64)")->check(CLI::Range(1, 100000));
    app.add_option("--jobs", jobs, "workers (one per processor)")->check(CLI::Range(1, 4096));
    app.add_option("--repeat", repeat, "tries of each timing; the fastest counts (5)")->check(CLI::Range(1, 1000));
    app.add_option("MODEL", model, "the workload (the one-server shop at 10^5)");
    CLI11_PARSE(app, argc, argv);

    const fs::path programDir = ExecutableDir();
    std::unique_ptr<TMSLst> listing;
    if (AssembleFile(model, (programDir / "GPSSASM.ERR").string(), listing)) {
        std::cerr << model << " has assembler errors\n";
        return 1;
    }
    const TAssembledModel& assembled = AssembledModel();
    TExperimentSettings settings;
    settings.MessagePath = (programDir / "GPSS.ERR").string();

    int errors = 0;
    // the ordinary run, for what a replication's watch over its streams and reports costs
    TExperimentHost quiet;
    const double plain = FastestSeconds(repeat, [&] {
        auto run = std::make_unique<TRunState>();
        InitRun(*run, quiet, assembled, settings.MessagePath);
        RunBatches(*run);
        errors += run->ErrorNumber != 0;
    });
    const double one = FastestSeconds(repeat, [&] {
        errors += RunReplication(assembled, settings, 1).ErrorNumber != 0;
    });
    const double whole = FastestSeconds(repeat, [&] {
        for (const TReplicationResult& r : RunReplications(assembled, settings, 1, replications, jobs))
            errors += r.ErrorNumber != 0;
    });
    const double ideal = replications * one / jobs;
    std::printf("model %s\n", fs::path(model).filename().c_str());
    std::printf("one ordinary run        %10.4f s\n", plain);
    std::printf("one replication         %10.4f s\n", one);
    std::printf("%d replications, %d workers %10.4f s\n", replications, jobs, whole);
    std::printf("ideal (N x one / J)     %10.4f s\n", ideal);
    std::printf("experiment / ideal      %10.3f  (goal: at most 1.3)\n", whole / ideal);
    if (errors)
        std::printf("%d runs stopped with an error\n", errors);
    return 0;
}

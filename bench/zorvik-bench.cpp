// zorvik-bench: runs the standard workloads and prints terminations per second, block entries per
// second and peak memory. Each workload runs in a child process of its own, so that the peak memory
// is that workload's alone.
//
//   zorvik-bench [--budget SECONDS] [MODEL.gps ...]
//
// Without models it runs the three standard workloads at 10^4, 10^5 and 10^6 terminations, then the
// load workloads: a waiting line (w4) and a crowd on the future events chain (w5) of 10^4 and 10^5
// transactions alive at once, and a run of 10^7 block entries with few alive (w6). Their peak memory
// should follow the transactions alive, not the length of the run. A size whose smaller sibling
// already took more than a tenth of the budget is skipped, and said so.
#include "UAsm.h"
#include "USimulator.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Shows nothing but the error messages: a workload that stops is worth knowing about.
class TQuietHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string& text) override
    {
        if (text.rfind("****", 0) == 0)
            std::cerr << text << '\n';
    }
    void Beep() override {}
    int HostWidth() const override { return 800; }
};

struct TFigures {
    std::int64_t Terminations = 0;
    std::int64_t BlockEntries = 0;
    std::int64_t AliveAtEnd = 0;
    std::int64_t LongestQueue = 0;   ///< the most that one queue ever held
    double Seconds = 0;
    int ErrorNumber = 0;
    bool Assembled = false;
};

TFigures RunWorkload(const fs::path& model, const fs::path& programDir)
{
    TFigures figures;
    std::unique_ptr<TMSLst> listing;
    if (AssembleFile(model.string(), (programDir / "GPSSASM.ERR").string(), listing))
        return figures;
    figures.Assembled = true;
    TQuietHost host;
    const auto start = std::chrono::steady_clock::now();
    RunSimulation(host, AssembledModel(), (programDir / "GPSS.ERR").string());
    figures.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const TRunState& run = RunState();
    figures.ErrorNumber = run.ErrorNumber;
    figures.AliveAtEnd = run.Pool.Live();
    for (const auto& queue : run.Store.Queues.Slots)
        if (queue)
            figures.LongestQueue = std::max<std::int64_t>(figures.LongestQueue, queue->MaxContents);
    for (const auto& block : run.Store.Blocks.Slots)
        if (block) {
            figures.BlockEntries += block->TotalCount;
            if (block->BlockType == stTerminate)
                figures.Terminations += block->TotalCount;
        }
    return figures;
}

/// Runs the workload in a child; returns false when the child failed.
bool MeasureInChild(const fs::path& model, const fs::path& programDir, TFigures& figures, long& peakKiB)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(channel[0]);
        const TFigures measured = RunWorkload(model, programDir);
        const bool written = write(channel[1], &measured, sizeof measured) == sizeof measured;
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    const bool received = read(channel[0], &figures, sizeof figures) == sizeof figures;
    close(channel[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    peakKiB = usage.ru_maxrss;
    return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::path ProgramDirectory(const char* argv0)
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = fs::absolute(argv0, ec);
    return exe.parent_path();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> models;
    double budget = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--budget" && i + 1 < argc) {
            budget = std::atof(argv[++i]);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: zorvik-bench [--budget SECONDS] [MODEL.gps ...]\n");
            return 3;
        } else {
            models.emplace_back(arg);
        }
    }
    if (models.empty()) {
        for (const char* workload : {"w1_shop", "w2_storage", "w3_mm1"})
            for (const char* size : {"1e4", "1e5", "1e6"})
                models.push_back(fs::path(ZORVIK_BENCH_MODELS) / (std::string(workload) + "_" + size + ".gps"));
        for (const char* load : {"w4_line_1e4", "w4_line_1e5", "w5_advance_1e4", "w5_advance_1e5", "w6_long_1e7"})
            models.push_back(fs::path(ZORVIK_BENCH_MODELS) / (std::string(load) + ".gps"));
    }
    const fs::path programDir = ProgramDirectory(argv[0]);

    std::printf("%-20s %12s %13s %9s %15s %17s %13s %12s %10s\n", "workload", "terminations", "block entries",
                "seconds", "terminations/s", "block entries/s", "longest queue", "alive at end", "peak MiB");
    int failures = 0;
    std::string lastWorkload;
    double lastSeconds = 0;
    for (const fs::path& model : models) {
        // w1_shop_1e5 and w1_shop_1e6 are one workload at two sizes, ten times apart
        const std::string stem = model.stem().string();
        const std::string workload = stem.substr(0, stem.rfind('_'));
        if (workload == lastWorkload && lastSeconds * 10 > budget) {
            std::printf("%-20s skipped: the run ten times smaller took %.1f s, over a tenth of the "
                        "%.0f s budget\n", stem.c_str(), lastSeconds, budget);
            continue;
        }
        lastWorkload = workload;
        TFigures figures;
        long peakKiB = 0;
        if (!MeasureInChild(model, programDir, figures, peakKiB) || !figures.Assembled) {
            std::printf("%-20s could not be run (does it assemble?)\n", model.stem().c_str());
            ++failures;
            continue;
        }
        lastSeconds = figures.Seconds;
        const double seconds = figures.Seconds > 0 ? figures.Seconds : 1e-9;
        std::printf("%-20s %12lld %13lld %9.3f %15.0f %17.0f %13lld %12lld %10.1f%s\n", model.stem().c_str(),
                    static_cast<long long>(figures.Terminations), static_cast<long long>(figures.BlockEntries),
                    figures.Seconds, figures.Terminations / seconds, figures.BlockEntries / seconds,
                    static_cast<long long>(figures.LongestQueue), static_cast<long long>(figures.AliveAtEnd),
                    peakKiB / 1024.0,
                    figures.ErrorNumber ? "  (stopped with an error)" : "");
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}

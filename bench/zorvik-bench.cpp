// zorvik-bench: runs the standard workloads and prints terminations per second, block entries per
// second, the steady cost per termination between two sizes, peak memory, and the ratio to the
// hand-written limit programs of the same workloads, which it builds and runs in the same
// invocation. Every run happens in a child process of its own, so that the peak memory is that
// run's alone; each size runs several times and the fastest run counts: on a shared machine other
// work only ever adds time, to our runs and the limit programs' alike. The runs go in rounds, in
// each of which every size runs once and its limit program right after it at the same count. Times
// are processor time (user and system), which other work on a busy machine disturbs less than the
// wall clock.
//
//   zorvik-bench [--budget SECONDS] [--repeat N] [--limit FOLDER] [--load] [MODEL.gps ...]
//
// --load adds the load workloads: a waiting line (w4) and a crowd on the future events chain (w5) of
// 10^4 and 10^5 transactions alive at once, a run of 10^7 block entries with few alive (w6), and a
// user chain of 10^4 and 10^5 members in the order of a parameter (w7). Their peak memory should
// follow the transactions alive, not the length of the run.
// Without models it runs the three standard workloads at 10^4, 10^5 and 10^6 terminations. A size
// whose smaller sibling already took more than a tenth of the budget is skipped, and said so.
// --limit names the folder of the limit programs' sources (w1_barber.cpp, w2_storage.cpp,
// w3_mm1.cpp); by default ../shared/perf/limit beside the source root. They are compiled with
// g++ -O2 into the build folder; without them the ratios are left out.
#include "UAsm.h"
#include "USimulator.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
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
    double Seconds = 0;       ///< processor time of the simulation alone
    int ErrorNumber = 0;
    bool Assembled = false;
};

double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

TFigures RunWorkload(const fs::path& model, const fs::path& programDir)
{
    TFigures figures;
    std::unique_ptr<TMSLst> listing;
    if (AssembleFile(model.string(), (programDir / "GPSSASM.ERR").string(), listing))
        return figures;
    figures.Assembled = true;
    TQuietHost host;
    const double start = ProcessorSeconds();
    RunSimulation(host, AssembledModel(), (programDir / "GPSS.ERR").string());
    figures.Seconds = ProcessorSeconds() - start;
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
    std::fflush(nullptr);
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

/// Runs a limit program with N, its output discarded; the whole process's processor time.
bool MeasureProgram(const fs::path& program, std::int64_t n, double& seconds, long& peakKiB)
{
    std::fflush(nullptr);   // what is buffered must not be written by the child as well
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0)
            _exit(127);
        const std::string count = std::to_string(n);
        execl(program.c_str(), program.c_str(), count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Fastest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

/// One size of one workload: the fastest of its runs.
struct TMeasurement {
    std::int64_t Terminations = 0;
    double Seconds = 0;
    long PeakKiB = 0;
};

const std::map<std::string, std::string> kLimitSources = {
    {"w1_shop", "w1_barber.cpp"}, {"w2_storage", "w2_storage.cpp"}, {"w3_mm1", "w3_mm1.cpp"}};
const char* const kSizes[] = {"1e4", "1e5", "1e6"};
const std::int64_t kSizeCounts[] = {10'000, 100'000, 1'000'000};

/// Compiles the limit program of a workload into the build folder; none when that fails.
std::optional<fs::path> BuildLimit(const fs::path& limitDir, const std::string& workload)
{
    const auto source = kLimitSources.find(workload);
    if (source == kLimitSources.end() || !fs::exists(limitDir / source->second))
        return std::nullopt;
    const fs::path target = fs::path(ZORVIK_BENCH_BUILD_DIR) / "limit" / ("limit_" + workload);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const std::string input = (limitDir / source->second).string();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        execlp("g++", "g++", "-O2", "-std=c++17", "-o", target.c_str(), input.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return target;
}

/// Nanoseconds per termination between two sizes: the growth of the time over the growth of the count.
double SteadyCost(const TMeasurement& small, const TMeasurement& large)
{
    const double extra = static_cast<double>(large.Terminations - small.Terminations);
    return extra > 0 ? (large.Seconds - small.Seconds) / extra * 1e9 : 0;
}

void PrintRunHeader()
{
    std::printf("%-20s %12s %9s %15s %17s %10s %13s %12s\n", "workload", "terminations", "seconds",
                "terminations/s", "block entries/s", "peak MiB", "longest queue", "alive at end");
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> models;
    double budget = 600;
    int repeat = 15;
    bool load = false;
    fs::path limitDir = fs::path(ZORVIK_BENCH_SOURCE_DIR) / ".." / "shared" / "perf" / "limit";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--budget" && i + 1 < argc) {
            budget = std::atof(argv[++i]);
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--limit" && i + 1 < argc) {
            limitDir = argv[++i];
        } else if (arg == "--load") {
            load = true;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: zorvik-bench [--budget SECONDS] [--repeat N] [--limit FOLDER] [--load] "
                                 "[MODEL.gps ...]\n");
            return 3;
        } else {
            models.emplace_back(arg);
        }
    }
    const bool standard = models.empty();
    if (standard)
        for (const auto& [workload, source] : kLimitSources)
            for (const char* size : kSizes)
                models.push_back(fs::path(ZORVIK_BENCH_MODELS) / (workload + "_" + size + ".gps"));
    if (load)
        for (const char* stem : {"w4_line_1e4", "w4_line_1e5", "w5_advance_1e4", "w5_advance_1e5", "w6_long_1e7",
                                 "w7_chain_1e4", "w7_chain_1e5"})
            models.push_back(fs::path(ZORVIK_BENCH_MODELS) / (std::string(stem) + ".gps"));
    const fs::path programDir = fs::path(ExecutableDir());

    // The limit program of each standard workload, built before anything is measured.
    std::map<std::string, fs::path> limitPrograms;
    if (standard)
        for (const auto& [workload, source] : kLimitSources) {
            if (const std::optional<fs::path> program = BuildLimit(limitDir, workload))
                limitPrograms[workload] = *program;
            else
                std::printf("limit %s not built: no %s in %s, or it does not compile\n", workload.c_str(),
                            source.c_str(), limitDir.string().c_str());
        }

    // Every round runs each size once, ours and then the limit program's at the same count, so that
    // both meet the machine in the same state; a machine whose speed drifts moves both alike.
    struct TJob {
        fs::path Model;
        std::string Stem, Workload;
        const fs::path* Limit = nullptr;   ///< the limit program, for a standard workload
        std::int64_t LimitCount = 0;
        TFigures Figures;
        std::vector<double> Seconds, LimitSeconds;
        long PeakKiB = 0, LimitPeakKiB = 0;
        bool Failed = false, LimitFailed = false, Skipped = false;
    };
    std::vector<TJob> jobs;
    for (const fs::path& model : models) {
        // w1_shop_1e5 and w1_shop_1e6 are one workload at two sizes, ten times apart
        TJob job;
        job.Model = model;
        job.Stem = model.stem().string();
        job.Workload = job.Stem.substr(0, job.Stem.rfind('_'));
        if (standard)
            if (const auto l = limitPrograms.find(job.Workload); l != limitPrograms.end())
                for (size_t i = 0; i < std::size(kSizes); ++i)
                    if (job.Stem == job.Workload + "_" + kSizes[i]) {
                        job.Limit = &l->second;
                        job.LimitCount = kSizeCounts[i];
                    }
        jobs.push_back(std::move(job));
    }
    for (int r = 0; r < repeat; ++r) {
        for (size_t j = 0; j < jobs.size(); ++j) {
            TJob& job = jobs[j];
            if (job.Failed || job.Skipped)
                continue;
            if (r == 0 && j > 0 && jobs[j - 1].Workload == job.Workload && !jobs[j - 1].Seconds.empty() &&
                jobs[j - 1].Seconds.front() * 10 > budget) {
                job.Skipped = true;
                continue;
            }
            if (r > 0 && job.Seconds.front() * 10 > budget)
                continue;   // one long run is enough
            long peak = 0;
            if (!MeasureInChild(job.Model, programDir, job.Figures, peak) || !job.Figures.Assembled) {
                job.Failed = true;
                continue;
            }
            job.Seconds.push_back(job.Figures.Seconds);
            job.PeakKiB = std::max(job.PeakKiB, peak);
            if (job.Limit && !job.LimitFailed) {
                double t = 0;
                job.LimitFailed = !MeasureProgram(*job.Limit, job.LimitCount, t, peak);
                job.LimitSeconds.push_back(t);
                job.LimitPeakKiB = std::max(job.LimitPeakKiB, peak);
            }
        }
    }

    PrintRunHeader();
    int failures = 0;
    std::map<std::string, std::map<std::int64_t, TMeasurement>> measured;   // workload, terminations
    std::map<std::string, std::map<std::int64_t, TMeasurement>> limits;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const TJob& job = jobs[j];
        if (job.Skipped) {
            std::printf("%-20s skipped: the run ten times smaller took %.1f s, over a tenth of the "
                        "%.0f s budget\n", job.Stem.c_str(), jobs[j - 1].Seconds.front(), budget);
            continue;
        }
        if (job.Failed) {
            std::printf("%-20s could not be run (does it assemble?)\n", job.Stem.c_str());
            ++failures;
            continue;
        }
        const TFigures& figures = job.Figures;
        const double fastest = Fastest(job.Seconds);
        measured[job.Workload][figures.Terminations] = {figures.Terminations, fastest, job.PeakKiB};
        if (job.Limit && !job.LimitFailed)
            limits[job.Workload][job.LimitCount] = {job.LimitCount, Fastest(job.LimitSeconds), job.LimitPeakKiB};
        const double s = fastest > 0 ? fastest : 1e-9;
        std::printf("%-20s %12lld %9.3f %15.0f %17.0f %10.1f %13lld %12lld%s\n", job.Stem.c_str(),
                    static_cast<long long>(figures.Terminations), fastest, figures.Terminations / s,
                    figures.BlockEntries / s, job.PeakKiB / 1024.0, static_cast<long long>(figures.LongestQueue),
                    static_cast<long long>(figures.AliveAtEnd), figures.ErrorNumber ? "  (stopped with an error)" : "");
    }
    if (!standard)
        return failures == 0 ? 0 : 1;

    // The limit programs, at the same sizes, measured in the same rounds.
    std::printf("\nlimit programs (g++ -O2, from %s)\n", limitDir.string().c_str());
    PrintRunHeader();
    for (const TJob& job : jobs) {
        if (!job.Limit || job.Failed || job.Skipped)
            continue;
        if (job.LimitFailed) {
            std::printf("%-20s failed at %lld\n", job.Workload.c_str(), static_cast<long long>(job.LimitCount));
            continue;
        }
        const TMeasurement& m = limits[job.Workload][job.LimitCount];
        std::printf("%-20s %12lld %9.3f %15.0f %17s %10.1f\n", ("limit " + job.Workload).c_str(),
                    static_cast<long long>(m.Terminations), m.Seconds, m.Terminations / (m.Seconds > 0 ? m.Seconds : 1e-9),
                    "", m.PeakKiB / 1024.0);
    }

    // Steady cost per termination: the time that each further termination adds.
    std::printf("\nsteady cost per termination, ns (time growth over termination growth)\n");
    std::printf("%-12s %12s %12s %10s %12s %10s\n", "workload", "1e4 to 1e5", "1e5 to 1e6", "flatness",
                "limit 1e5-6", "ratio");
    for (const auto& [workload, source] : kLimitSources) {
        const auto& sizes = measured[workload];
        const auto at = [&](const std::map<std::int64_t, TMeasurement>& m, std::int64_t n) {
            const auto it = m.find(n);
            return it == m.end() ? std::optional<TMeasurement>() : std::optional<TMeasurement>(it->second);
        };
        const auto a = at(sizes, kSizeCounts[0]), b = at(sizes, kSizeCounts[1]), c = at(sizes, kSizeCounts[2]);
        const double early = a && b ? SteadyCost(*a, *b) : 0;
        const double late = b && c ? SteadyCost(*b, *c) : 0;
        double limit = 0;
        if (const auto l = limits.find(workload); l != limits.end()) {
            const auto lb = at(l->second, kSizeCounts[1]), lc = at(l->second, kSizeCounts[2]);
            if (lb && lc)
                limit = SteadyCost(*lb, *lc);
        }
        auto cell = [](double v, const char* format) {
            char text[32];
            std::snprintf(text, sizeof text, format, v);
            return v > 0 ? std::string(text) : std::string("-");
        };
        std::printf("%-12s %12s %12s %10s %12s %10s\n", workload.c_str(), cell(early, "%.1f").c_str(),
                    cell(late, "%.1f").c_str(), cell(early > 0 && late > 0 ? late / early : 0, "%.2f").c_str(),
                    cell(limit, "%.1f").c_str(), cell(limit > 0 && late > 0 ? late / limit : 0, "%.2f").c_str());
    }
    std::printf("(flatness: the later steady cost over the earlier one; ratio: ours over the limit's, 1e5 to 1e6)\n");
    return failures == 0 ? 0 : 1;
}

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
//   zorvik-bench [--budget SECONDS] [--repeat N] [--limit FOLDER] [--load] [--mixes N] [--no-modes]
//                [MODEL.gps ...]
//
// Without models it runs the standard workloads at 10^4, 10^5 and 10^6 terminations: W1 a shop, W2 a
// congested storage, W3 an M/M/1, w7 a shop beside a line blocked at TEST, w8 a line growing at
// GATE, w9 a line on a user chain ordered by a parameter. A size whose smaller sibling already took
// more than a tenth of the budget is skipped, and said so. It then compares the two scan modes: every
// model of examples/, tests/golden/, the workloads at 10^4 and --mixes generated models full of
// blocked transactions run in the default mode and in the reference mode in turn, and it prints the
// worst ratio of the default's time to the reference's.
// --load adds the load workloads: a waiting line (w4) and a crowd on the future events chain (w5) of
// 10^4 and 10^5 transactions alive at once, a run of 10^7 block entries with few alive (w6), and a
// user chain of 10^4 and 10^5 members in the order of a parameter (w10). Their peak memory should
// follow the transactions alive, not the length of the run.
// --limit names the folder of the limit programs' sources (w1_barber.cpp, w2_storage.cpp,
// w3_mm1.cpp, w7_test.cpp, w8_gate.cpp, w9_link.cpp); by default ../shared/perf/limit beside the
// source root. They are compiled with g++ -O2 into the build folder; without them the ratios are
// left out.
#include "BenchHost.h"
#include "TModelMaker.h"
#include "UAsm.h"
#include "USimulator.h"

#include <CLI/CLI.hpp>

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
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0)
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
    {"w1_shop", "w1_barber.cpp"}, {"w2_storage", "w2_storage.cpp"}, {"w3_mm1", "w3_mm1.cpp"},
    {"w7_test", "w7_test.cpp"},   {"w8_gate", "w8_gate.cpp"},       {"w9_link", "w9_link.cpp"}};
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

/// One model of the mode comparison: its name and text.
struct TModeModel {
    std::string Name;
    std::string Text;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The models whose two modes are compared: the shipped ones, the workloads at their smallest
/// size (the reference mode's plain scan is slow on the larger) and `mixes` generated ones.
std::vector<TModeModel> ModeModels(int mixes)
{
    std::vector<TModeModel> models;
    const fs::path root(ZORVIK_BENCH_SOURCE_DIR);
    for (const fs::path& folder : {root / "examples", root / "tests" / "golden", fs::path(ZORVIK_BENCH_MODELS)}) {
        std::vector<fs::path> paths;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".gps" &&
                (folder != fs::path(ZORVIK_BENCH_MODELS) || e.path().stem().string().ends_with("_1e4")))
                paths.push_back(e.path());
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths)
            models.push_back({path.parent_path().filename().string() + "/" + path.filename().string(), ReadText(path)});
    }
    for (int seed = 1; seed <= mixes; ++seed)
        models.push_back({"mix " + std::to_string(seed), TModelMaker(static_cast<unsigned>(seed)).Make()});
    return models;
}

/// Processor seconds of one run of the assembled model in the given mode: runs are repeated until
/// they have taken `least` seconds together, so that a short model is timed over many runs.
/// Shows nothing: the mode comparison's models stop with errors on purpose.
class TSilentHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string&) override {}
    void Beep() override {}
    int HostWidth() const override { return 800; }
};

double TimeMode(bool reference, const fs::path& programDir, double least)
{
    TSilentHost host;
    TRunState& run = RunState();
    run.Reference = reference;
    const double start = ProcessorSeconds();
    int runs = 0;
    double elapsed = 0;
    do {
        RunSimulation(host, AssembledModel(), (programDir / "GPSS.ERR").string());
        TakeReportLines();
        ++runs;
        elapsed = ProcessorSeconds() - start;
    } while (elapsed < least);
    run.Reference = false;
    return elapsed / runs;
}

/// Times every model in both modes, `rounds` times in turn, and prints the worst ratios of the
/// default mode's fastest time to the reference mode's.
void CompareModes(const std::vector<TModeModel>& models, const fs::path& programDir, int rounds)
{
    struct TRatio {
        double Ratio;
        double Default, Reference;
        std::string Name;
    };
    std::vector<TRatio> ratios;
    for (const TModeModel& model : models) {
        std::unique_ptr<TMSLst> listing;
        if (AssembleSource(model.Text, [](int) { return std::optional<std::string>(); }, listing))
            continue;   // a model that does not assemble runs in neither mode
        double fastest[2] = {1e300, 1e300};
        for (int r = 0; r < rounds; ++r)
            for (int reference = 1; reference >= 0; --reference)
                fastest[reference] = std::min(fastest[reference], TimeMode(reference == 1, programDir, 0.01));
        ratios.push_back({fastest[0] / fastest[1], fastest[0], fastest[1], model.Name});
    }
    std::sort(ratios.begin(), ratios.end(), [](const TRatio& a, const TRatio& b) { return a.Ratio > b.Ratio; });
    const auto over = std::count_if(ratios.begin(), ratios.end(), [](const TRatio& r) { return r.Ratio > 1.05; });
    std::printf("\nthe two scan modes: default time over reference time, fastest of %d, %zu models\n", rounds,
                ratios.size());
    std::printf("%-32s %12s %12s %8s\n", "model (the slowest five)", "default ms", "reference ms", "ratio");
    for (size_t i = 0; i < ratios.size() && i < 5; ++i)
        std::printf("%-32s %12.3f %12.3f %8.3f\n", ratios[i].Name.c_str(), ratios[i].Default * 1e3,
                    ratios[i].Reference * 1e3, ratios[i].Ratio);
    if (!ratios.empty())
        std::printf("worst default/reference ratio %.3f (%s); %lld of %zu models above 1.05\n", ratios.front().Ratio,
                    ratios.front().Name.c_str(), static_cast<long long>(over), ratios.size());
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
    int mixes = 400;
    bool noModes = false;
    fs::path limitDir = fs::path(ZORVIK_BENCH_SOURCE_DIR) / ".." / "shared" / "perf" / "limit";
    CLI::App app{"Runs the benchmark workloads beside their limit programs, and compares the two scan modes.",
                 "zorvik-bench"};
    app.add_option("--budget", budget, "skip a size once the size ten times smaller took a tenth of this")
        ->option_text("SECONDS")
        ->check(CLI::PositiveNumber);
    app.add_option("--repeat", repeat, "runs of every size; the fastest counts")
        ->option_text("N")
        ->check(CLI::Range(1, 1000));
    app.add_option("--limit", limitDir, "the folder of the limit programs' sources")->option_text("FOLDER");
    app.add_flag("--load", load, "add the load workloads w4, w5 and w6");
    app.add_option("--mixes", mixes, "generated models in the comparison of the scan modes")
        ->option_text("N")
        ->check(CLI::Range(0, 100'000));
    app.add_flag("--no-modes", noModes, "leave out the comparison of the scan modes");
    app.add_option("MODEL", models, "models to run instead of the standard workloads")->option_text("MODEL.gps ...");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 3;
    }
    const bool standard = models.empty();
    if (standard)
        for (const auto& [workload, source] : kLimitSources)
            for (const char* size : kSizes)
                models.push_back(fs::path(ZORVIK_BENCH_MODELS) / (workload + "_" + size + ".gps"));
    if (load)
        for (const char* stem : {"w4_line_1e4", "w4_line_1e5", "w5_advance_1e4", "w5_advance_1e5", "w6_long_1e7",
                                 "w10_chain_1e4", "w10_chain_1e5"})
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
        std::int64_t SizeCount = 0;        ///< the START count of a standard workload's size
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
        for (size_t i = 0; i < std::size(kSizes); ++i)
            if (standard && job.Stem == job.Workload + "_" + kSizes[i]) {
                job.SizeCount = kSizeCounts[i];
                if (const auto l = limitPrograms.find(job.Workload); l != limitPrograms.end()) {
                    job.Limit = &l->second;
                    job.LimitCount = kSizeCounts[i];
                }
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
        // by the START count: a model whose other TERMINATE blocks count nothing ends beyond it
        measured[job.Workload][job.SizeCount] = {figures.Terminations, fastest, job.PeakKiB};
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
    std::printf("%-12s %12s %12s %10s %12s %10s %14s\n", "workload", "1e4 to 1e5", "1e5 to 1e6", "flatness",
                "limit 1e5-6", "ratio", "t(1e6)/t(1e5)");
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
        const double growth = b && c && b->Seconds > 0 ? c->Seconds / b->Seconds : 0;
        std::printf("%-12s %12s %12s %10s %12s %10s %14s\n", workload.c_str(), cell(early, "%.1f").c_str(),
                    cell(late, "%.1f").c_str(), cell(early > 0 && late > 0 ? late / early : 0, "%.2f").c_str(),
                    cell(limit, "%.1f").c_str(), cell(limit > 0 && late > 0 ? late / limit : 0, "%.2f").c_str(),
                    cell(growth, "%.1f").c_str());
    }
    std::printf("(flatness: the later steady cost over the earlier one; ratio: ours over the limit's, 1e5 to 1e6;\n"
                " t(1e6)/t(1e5): the growth of the whole time, 10 when flat)\n");
    if (!noModes)
        CompareModes(ModeModels(mixes), programDir, 3);
    return failures == 0 ? 0 : 1;
}

// series-bench: what recording a run's series over time costs, on long runs: processor time against
// the same run unrecorded, peak memory of each, and the points the recorder holds at the end, which
// must stay bounded however long the run. Every run happens in a child process of its own, so that the
// peak memory is that run's alone; each runs several times and the fastest counts.
//
//   series-bench [--repeat N] [MODEL.gps ...]
//
// Without models it runs the long W6 shop (10^7 block entries) and the W2 storage at 10^6 terminations.
#include "BenchHost.h"
#include "UAsm.h"
#include "USeries.h"
#include "USimulator.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TFigures {
    double Seconds = 0;
    long PeakKb = 0;
    long Series = 0;
    long Points = 0;
    long MostPoints = 0;
    long Thinned = 0;
};

double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

/// One run in a child process; false when the child failed.
bool RunInChild(const fs::path& model, bool record, TFigures& out)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const fs::path programDir = fs::canonical("/proc/self/exe").parent_path();
        std::unique_ptr<TMSLst> listing;
        TFigures f;
        if (AssembleFile(model.string(), (programDir / "GPSSASM.ERR").string(), listing))
            ::_exit(2);
        TQuietHost host;
        TSeriesRecorder recorder;
        const double start = ProcessorSeconds();
        if (record)
            RunSimulation(host, AssembledModel(), (programDir / "GPSS.ERR").string(),
                          [&](TRunState& run) { return recorder.Sample(run); });
        else
            RunSimulation(host, AssembledModel(), (programDir / "GPSS.ERR").string());
        f.Seconds = ProcessorSeconds() - start;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        f.PeakKb = usage.ru_maxrss;
        for (const TSeries& s : recorder.Series()) {
            ++f.Series;
            f.Points += static_cast<long>(s.Points.size());
            f.MostPoints = std::max(f.MostPoints, static_cast<long>(s.Points.size()));
            f.Thinned += s.Thinned;
        }
        const bool written = ::write(pipeEnds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        ::_exit(written && RunState().ErrorNumber == 0 ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    const bool read = child > 0 && ::read(pipeEnds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The fastest of n runs; the memory and points of the last (they do not vary).
bool Fastest(const fs::path& model, bool record, int n, TFigures& best)
{
    for (int i = 0; i < n; ++i) {
        TFigures f;
        if (!RunInChild(model, record, f))
            return false;
        if (i == 0 || f.Seconds < best.Seconds) {
            const double seconds = f.Seconds;
            best = f;
            best.Seconds = seconds;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int repeat = 5;
    std::vector<fs::path> models;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: series-bench [--repeat N] [MODEL.gps ...]\n");
            return 3;
        } else
            models.emplace_back(argv[i]);
    }
    if (models.empty())
        models = {fs::path(ZORVIK_BENCH_MODELS) / "w6_long_1e7.gps", fs::path(ZORVIK_BENCH_MODELS) / "w2_storage_1e6.gps"};
    std::printf("%-22s %9s %9s %6s %9s %9s %7s %9s %11s %8s\n", "model", "plain s", "series s", "ratio",
                "plain MB", "series MB", "series", "points", "most/series", "thinned");
    for (const fs::path& model : models) {
        TFigures plain, recorded;
        if (!Fastest(model, false, repeat, plain) || !Fastest(model, true, repeat, recorded)) {
            std::fprintf(stderr, "series-bench: %s did not run\n", model.string().c_str());
            return 1;
        }
        std::printf("%-22s %9.3f %9.3f %6.2f %9.1f %9.1f %7ld %9ld %11ld %8ld\n", model.stem().string().c_str(),
                    plain.Seconds, recorded.Seconds, recorded.Seconds / plain.Seconds, plain.PeakKb / 1024.0,
                    recorded.PeakKb / 1024.0, recorded.Series, recorded.Points, recorded.MostPoints, recorded.Thinned);
    }
    return 0;
}

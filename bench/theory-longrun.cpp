// theory-longrun: long runs of textbook queueing models set against the theory that the Teorija page
// shows; each figure must lie within a few per cent. Run by hand (it is a slow check, not a test):
//
//   build/bin/theory-longrun [ARRIVALS]
#include "UModelGraph.h"
#include "UQueueTheory.h"
#include "USimulator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Simulates four queueing models and compares the measured figures with theory. main gives Check a
// model's storage line and blocks; Check wraps them into a full source text, assembles and runs
// it, and has AnalyseTheory set the run beside the formulas. The steps hand their results on
// through AssembledModel and RunState, so their order matters. The exit code is 0 only when all
// four checks pass.
const char* const kExpo =
    "EXP FUNCTION RN1,C24\n"
    "0,0/.1,.104/.2,.222/.3,.355/.4,.509/.5,.69/.6,.915/.7,1.2/.75,1.38\n"
    ".8,1.6/.84,1.83/.88,2.12/.9,2.3/.92,2.52/.94,2.81/.95,2.99/.96,3.2\n"
    ".97,3.5/.98,3.9/.99,4.6/.995,5.3/.998,6.2/.999,7/.9998,8\n";

class TQuietHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string&) override {}
    void Beep() override {}
    int HostWidth() const override { return 800; }
};

constexpr double kTolerance = 0.03;

/// Runs the model and prints its comparison; false when a figure lies farther than the tolerance.
bool Check(const char* name, const std::string& head, const std::string& blocks, long arrivals)
{
    // The first START lets 2000 terminations pass without a report. RESET then clears the
    // statistics but keeps the transactions in the model, so the second START measures a system
    // that is already filled.
    const std::string source = std::string(kExpo) + head + " SIMULATE\n" + blocks + " START 2000,NP\n RESET\n START " +
                               std::to_string(arrivals) + "\n END\n";
    std::unique_ptr<TMSLst> listing;
    if (AssembleSource(source, {}, listing)) {
        std::printf("%s: the model does not assemble\n%s", name, listing->Text().c_str());
        return false;
    }
    TQuietHost host;
    RunSimulation(host, AssembledModel(), "GPSS.ERR");
    const TTheoryReport report = AnalyseTheory(BuildModelGraph(AssembledModel()), AssembledModel(), &RunState());
    // Each model holds one queueing system; any other number means that the analysis did not match
    // it.
    if (report.Systems.size() != 1) {
        std::printf("%s: not recognised\n", name);
        return false;
    }
    bool ok = true;
    const TTheorySystem& s = report.Systems[0];
    std::printf("%s (%s)\n", name, s.Kind.c_str());
    for (const TTheoryFigure& f : s.Figures) {
        // A figure with nothing to compare counts as outside, so a missing value cannot pass as
        // agreement.
        const bool within = f.HasDifference && std::fabs(f.RelativeDifference) <= kTolerance;
        ok = ok && within;
        std::printf("  %-34s theory %10.4f  run %10.4f  %+6.2f%%  %s\n", f.Name.c_str(), f.Theory, f.Run,
                    100 * f.RelativeDifference, within ? "ok" : "OUTSIDE");
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const long arrivals = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const std::string single = " QUEUE LIN\n SEIZE FAC\n DEPART LIN\n";
    bool ok = true;
    // Mean service over mean spacing gives the load: 80 / 100 = 0.8. The &= does not
    // short-circuit, so the later models run even after a failure.
    ok &= Check("M/M/1 at load 0.8", "", " GENERATE 100,FN$EXP\n" + single + " ADVANCE 80,FN$EXP\n RELEASE FAC\n TERMINATE 1\n", arrivals);
    ok &= Check("M/D/1 at load 0.7", "", " GENERATE 100,FN$EXP\n" + single + " ADVANCE 70\n RELEASE FAC\n TERMINATE 1\n", arrivals);
    // Three servers share the work: 100 / (3 x 40) = 0.83.
    ok &= Check("M/M/3 at load 0.83", "BOX STORAGE 3\n",
                " GENERATE 40,FN$EXP\n QUEUE LIN\n ENTER BOX\n DEPART LIN\n ADVANCE 100,FN$EXP\n LEAVE BOX\n TERMINATE 1\n",
                arrivals);
    // GATE SNF sends an arrival to OUT when all five lines are taken, so it is lost instead of
    // waiting. It still terminates with 1, so lost arrivals count towards START too.
    ok &= Check("Erlang's loss, 5 lines", "BOX STORAGE 5\n",
                " GENERATE 30,FN$EXP\n GATE SNF BOX,OUT\n ENTER BOX\n ADVANCE 100,FN$EXP\n LEAVE BOX\n TERMINATE 1\n"
                "OUT TERMINATE 1\n",
                arrivals);
    std::printf(ok ? "every figure within %.0f%%\n" : "some figure lies outside %.0f%%\n", 100 * kTolerance);
    return ok ? 0 : 1;
}

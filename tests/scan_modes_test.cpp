// The scan that passes over idle retries against the plain scan that retries every blocked
// transaction: both must give the same listing, report, result tables, messages and end state, on
// every shipped model and on generated models full of blocked transactions.
#include "UAsm.h"
#include "USimulator.h"
#include "USimulatorBlocks.h"
#include "USimulatorTestSupport.h"
#include "support/TModelMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Beeps go into the same string as message texts, so the transcript also shows where a beep fell
// between two messages. The width is a constant, so both runs are given the same one.
class TTranscriptHost : public TSimulatorHost {
public:
    std::string Messages;
    void ShowMessage(const std::string& text) override { Messages += text + "\n"; }
    void Beep() override { Messages += "*"; }
    int HostWidth() const override { return 700; }
};

// Writes a transaction by its field values, not its address, because two runs allocate separately
// and addresses would differ even when the runs agree. Params may be null, in which case no
// parameter values are written.
void Describe(std::ostream& out, const TTransaction* x)
{
    out << " [" << x->MarkTime << ' ' << x->Time << ' ' << x->CurrentBlock << ' ' << x->NextBlock << ' '
        << x->QueueEntryTime << ' ' << x->Priority << ' ' << x->Moved << ' ' << int(x->Chain) << ' ' << x->Holding;
    if (x->Params)
        for (std::int32_t p : *x->Params)
            out << ' ' << p;
    out << ']';
}

// Follows Next to the null end, so the order of the chain is compared as well as its members. An
// empty chain still prints its name.
void DescribeChain(std::ostream& out, const char* name, const TTransaction* first)
{
    out << name << ':';
    for (const TTransaction* x = first; x; x = x->Next)
        Describe(out, x);
    out << '\n';
}

// Slots must hold something that can be tested and dereferenced. Empty slots are skipped, but the
// slot number is printed, so an entity that lands in a different slot shows up as a difference.
template <typename Table, typename Print>
void DescribeTable(std::ostream& out, const char* name, const Table& table, Print print)
{
    out << name << ' ' << table.Capacity << ':';
    for (size_t n = 0; n < table.Slots.size(); ++n)
        if (table.Slots[n]) {
            out << " #" << n;
            print(*table.Slots[n]);
        }
    out << '\n';
}

/// Everything the run leaves behind that a later batch, a report or an SNA could read.
std::string EndState(const TRunState& run)
{
    std::ostringstream out;
    // 17 significant digits tell any two different doubles apart. The default of 6 would hide
    // small drifts in the averages and areas.
    out.precision(17);
    out << "clocks " << run.RelativeClock << ' ' << run.AbsoluteClock << " count " << run.TerminationCount
        << " error " << run.ErrorNumber << " stopped " << run.Stopped << " moves left " << run.MovesLeft
        << " live " << run.Pool.Live() << '\n';
    out << "current:";
    for (const TTransaction* x : WholeCurrentChain(run))
        Describe(out, x);
    out << '\n';
    DescribeChain(out, "future", run.FutureChain.First);
    const TEntityStore& st = run.Store;
    DescribeTable(out, "blocks", st.Blocks, [&](const TBlock& b) {
        out << ' ' << b.TotalCount << '/' << b.CurrentCount << '/' << b.Pending;
    });
    DescribeTable(out, "facilities", st.Facilities, [&](const TFacility& f) {
        // The holder is identified by its MarkTime, with -1 for a facility nobody holds.
        out << ' ' << int(f.Busy) << ' ' << f.Entries << ' ' << f.Utilisation() << ' ' << f.AverageTime() << ' '
            << f.LastChange << ' ' << f.EntriesAtChange << ' ' << f.BusyTime << ' ' << f.Seizers << ' ' << f.Preempted << ' '
            << (f.Holder ? f.Holder->MarkTime : -1);
        DescribeChain(out, " preempted", f.PreemptedStack);
    });
    DescribeTable(out, "storages", st.Storages, [&](const TStorage& s) {
        out << ' ' << s.Capacity << ' ' << s.Contents << ' ' << s.AverageContents() << ' ' << s.Utilisation() << ' '
            << s.AverageTime() << ' ' << s.Entries << ' ' << s.MaxContents << ' ' << s.Area << ' ' << s.LastChange;
    });
    DescribeTable(out, "queues", st.Queues, [&](const TQueueEntity& q) {
        out << ' ' << q.Contents << ' ' << q.Entries << ' ' << q.MaxContents << ' ' << q.ZeroEntries << ' '
            << q.Area << ' ' << q.LastChange << ' ' << q.EntriesAtChange;
    });
    DescribeTable(out, "user chains", st.UserChains, [&](const TUserChain& c) {
        out << ' ' << c.Contents << ' ' << c.Entries << ' ' << c.MaxContents << ' ' << c.Area << ' '
            << c.EntriesAtChange;
        DescribeChain(out, " members", c.Head);
    });
    DescribeTable(out, "tables", st.Tables, [&](const TTableEntity& t) { out << ' ' << t.Count << ' ' << t.Sum; });
    DescribeTable(out, "functions", st.Functions, [&](const TFunctionEntity& f) {
        out << ' ' << f.Result << ' ' << f.Argument.Result;
    });
    DescribeTable(out, "variables", st.Variables, [&](const TVariableEntity& v) { out << ' ' << v.Result; });
    out << "savevalues " << st.Savevalues.Capacity << ':';
    for (std::int32_t v : st.Savevalues.Slots)
        out << ' ' << v;
    out << "\nswitches " << st.LogicSwitches.Capacity << ':';
    // The cast makes the switch print as a number; a uint8_t sent to a stream comes out as a
    // character.
    for (std::uint8_t v : st.LogicSwitches.Slots)
        out << ' ' << int(v);
    out << "\nrandom " << st.RnGenerators.Capacity << ':';
    // The seeds reveal how many random numbers were drawn. A scan that made one draw more or less
    // would leave another seed here, even if the report happened to be the same.
    for (const TRandomGenerator& g : st.RnGenerators.Slots)
        out << ' ' << g.Seed;
    for (const TRandomGenerator& g : st.InternalGenerators.Slots)
        out << ' ' << g.Seed;
    out << '\n';
    return out.str();
}

/// Listing, report, result tables, messages and end state of one run in one mode.
std::string Transcript(const std::string& source, bool reference, std::int64_t runawayLimit)
{
    std::unique_ptr<TMSLst> listing;
    const bool errors = AssembleSource(
        source, [](int n) { return std::optional<std::string>("asm " + std::to_string(n)); }, listing);
    std::string text = listing->Text();
    // A model that does not assemble is never run, so its transcript is the listing alone.
    if (errors)
        return text;
    TTranscriptHost host;
    TRunState& run = RunState();
    // Both settings must be in place before RunSimulation. They belong to the shared run state and
    // are put back afterwards, or later tests would run with this mode and limit.
    run.Reference = reference;
    run.RunawayLimit = runawayLimit;
    RunSimulation(host, AssembledModel(), "GPSS.ERR");
    run.Reference = false;
    run.RunawayLimit = kRunawayLimit;
    EXPECT_CHAINS_SOUND(run);   // the chains, and the scan's lists and wait groups over them
    text += "==== report\n" + TakeReportLines()->Text();
    // ResultPages can be null, and then no table section is written. Otherwise each table gives
    // its title, size and column width, then its cells row by row with a bar after each.
    if (run.ResultPages)
        for (const TResultTable& table : *run.ResultPages) {
            text += "==== " + table.Title + " " + std::to_string(table.Cols) + "x" + std::to_string(table.Rows) +
                    " " + std::to_string(table.ColWidth) + "\n";
            for (const auto& row : table.Cells)
                for (const std::string& cell : row)
                    text += cell + "|";
        }
    text += "\n==== messages\n" + host.Messages + "==== end state\n" + EndState(run);
    return text;
}

/// Expects both scans to agree on the model; names the first line where they part.
void ExpectSameInBothModes(const std::string& source, std::int64_t runawayLimit = kRunawayLimit)
{
    // The first run sets Reference and so uses the plain scan; the second uses the scan that
    // passes over idle retries. Source and limit are the same, leaving the mode as the only
    // difference.
    const std::string plain = Transcript(source, true, runawayLimit);
    const std::string passing = Transcript(source, false, runawayLimit);
    if (plain == passing)
        return;
    std::istringstream a(plain), b(passing);
    std::string la, lb;
    int line = 0;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb)
        ++line;
    // ADD_FAILURE does not end the test, so the caller goes on to its next model unless it checks
    // for failures itself. The lines are cut at 400 characters because a chain or table is written
    // on one line and can be very long.
    ADD_FAILURE() << "the scans part at line " << line + 1 << "\n  plain:   " << la.substr(0, 400)
                  << "\n  passing: " << lb.substr(0, 400) << "\nmodel:\n" << source;
}

// Binary mode keeps the line ends exactly as they are in the file, so the assembler gets the same
// bytes on each platform.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ScanModes, EveryShippedModelGivesTheSameResults)
{
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    int models = 0;
    for (const char* folder : {"examples", "tests/golden", "bench/models"})
        for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / folder))
            // the benchmark workloads at their smallest size: the plain scan is slow on the larger
            if (e.path().extension() == ".gps" &&
                (folder[0] != 'b' || e.path().stem().string().ends_with("_1e4"))) {
                SCOPED_TRACE(e.path().string());
                ExpectSameInBothModes(ReadBytes(e.path()));
                ++models;
            }
    EXPECT_GE(models, 15);
}

TEST(ScanModes, TheReferenceModeEntersEveryBlockThroughItsGeneralRoutine)
{
    // the comparison checks the plain entries and arrivals only if the reference mode never takes them
    const std::string model = Model({"DOCA STORAGE 2", " SIMULATE", " GENERATE 5,2", " QUEUE 1", " SEIZE 1",
                                     " DEPART 1", " GATE SNF DOCA", " ENTER DOCA", " ADVANCE 3,1", " LEAVE DOCA", " RELEASE 1",
                                     " TERMINATE 1", " START 10", " END"});
    for (const bool reference : {false, true}) {
        SCOPED_TRACE(reference ? "reference" : "default");
        std::unique_ptr<TMSLst> listing;
        ASSERT_FALSE(AssembleSource(model, [](int) { return std::optional<std::string>(); }, listing));
        TTranscriptHost host;
        TRunState& run = RunState();
        run.Reference = reference;
        RunSimulation(host, AssembledModel(), "GPSS.ERR");
        run.Reference = false;
        int plain = 0, blocks = 0;
        for (const auto& b : run.Store.Blocks.Slots)
            if (b) {
                ++blocks;
                plain += b->PlainEntry != peNone || (b->BlockType == stGenerate && b->PlainArrival);
            }
        EXPECT_EQ(blocks, 10);
        EXPECT_EQ(plain, reference ? 0 : 10);
    }
}

TEST(ScanModes, GeneratedModelsWithBlockedTransactionsGiveTheSameResults)
{
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("model " + std::to_string(seed));
        const std::string model = TModelMaker(seed).Make();
        // a model that does not assemble would agree with itself in both modes and test nothing
        std::unique_ptr<TMSLst> listing;
        ASSERT_FALSE(AssembleSource(model, [](int) { return std::optional<std::string>(); }, listing))
            << listing->Text();
        // some runs with a runaway guard so tight that it stops them, wherever it happens to
        ExpectSameInBothModes(model, seed % 8 == 0 ? 4 + seed % 10 : kRunawayLimit);
        if (HasFailure())
            break;
    }
}

TEST(ScanModes, WaitersThatMoveOnGiveTheSameResults)
{
    // A waiter retried once its block lets it in moves on at once; these send it on to wait
    // elsewhere, to queue at a second block, and to bring others onto the current chain in front of
    // those that come after it.
    struct Case { const char* what; std::string model; };
    // In the first case, transactions inside DOCA wait at the gate while switch 1 is off and keep
    // their units, so others pile up at ENTER. In the last two, the unlinking stream starts at
    // time 20, which lets several waiters gather on the chain first.
    const Case cases[] = {
        {"a storage, then a gate that is shut at times",
         Model({"DOCA STORAGE 2", " SIMULATE", " GENERATE 3,2", " ENTER DOCA", " GATE LS 1", " ADVANCE 4,3",
                " LEAVE DOCA", " TERMINATE 1", " GENERATE 7,3", " LOGIC I 1", " TERMINATE 0", " START 200",
                " END"})},
        {"a storage, then a facility that a higher priority takes",
         Model({"DOCA STORAGE 3", " SIMULATE", " GENERATE 2,1", " ENTER DOCA", " SEIZE MACA", " ADVANCE 3,2",
                " RELEASE MACA", " LEAVE DOCA", " TERMINATE 1", " GENERATE 5,2,,,2", " SEIZE MACA",
                " ADVANCE 1", " RELEASE MACA", " TERMINATE 1", " START 300", " END"})},
        {"a facility, then waiters of its priority brought back ahead of lower ones",
         Model({" SIMULATE", " GENERATE 4,3,20,,1", " SEIZE MACA", " UNLINK WAITERS,BACK,2", " ADVANCE 3,2",
                " RELEASE MACA", " TERMINATE 1", " GENERATE 3,2,,,1", " LINK WAITERS,FIFO", "BACK ADVANCE 1",
                " TERMINATE 1", " GENERATE 2,1", " TEST E F$MACA,0", " TERMINATE 1", " START 300", " END"})},
        {"a storage freed by a lower priority, then waiters brought back between the two",
         Model({"DOCA STORAGE 1", " SIMULATE", " GENERATE 4,3,20,,1", " ENTER DOCA", " UNLINK WAITERS,BACK,2",
                " ADVANCE 2,1", " LEAVE DOCA", " TERMINATE 1", " GENERATE 5,2", " ENTER DOCA", " ADVANCE 3,2",
                " LEAVE DOCA", " TERMINATE 1", " GENERATE 3,2,,,1", " LINK WAITERS,FIFO", "BACK ADVANCE 2,1",
                " TERMINATE 1", " START 300", " END"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks that the model runs without an error, since two runs that broke off with the same
        // error would also agree.
        EXPECT_EQ(RunError(c.model), 0);
        ExpectSameInBothModes(c.model);
    }
}

TEST(ScanModes, WaitersAtATestOfTheirOwnParameterGiveTheSameResults)
{
    // A TEST of a parameter against a number refuses a transaction for as long as it waits; against
    // a count or a savevalue it waits in a group for each value of the parameter.
    struct Case { const char* what; std::string model; };
    const Case cases[] = {
        {"ships that wait for as many free berths as their parameter asks, two priorities",
         Model({"DOCKS STORAGE 4", " SIMULATE", " GENERATE 4,3", " ASSIGN 1,1", " TRANSFER ,WAIT",
                " GENERATE 9,4,,,1", " ASSIGN 1,3", "WAIT TEST LE P1,R$DOCKS", " ENTER DOCKS", " ADVANCE 14,6",
                " LEAVE DOCKS", " TERMINATE 1", " START 150", " END"})},
        {"a parameter that a number passes now and then, beside a shop, across RESET and CLEAR",
         Model({" SIMULATE", " GENERATE 18,6", " QUEUE LINE", " SEIZE BARBER", " DEPART LINE", " ADVANCE 16,4",
                " RELEASE BARBER", " TERMINATE 1", " GENERATE 3,2", " ASSIGN 1,RN1", " TEST G P1,700",
                " TERMINATE", " START 60", " RESET", " START 60", " CLEAR", " START 30", " END"})},
        {"values overtaken in turn by a savevalue that a timer raises, the parameter on the right",
         Model({" SIMULATE", " GENERATE 2,1", " ASSIGN 1,RN1", " TEST GE X$LEVEL,P1", " TERMINATE 1",
                " GENERATE 5,,,,2", " ASSIGN 1,RN2", " TEST L P1,X$LEVEL", " TERMINATE 1", " GENERATE 20",
                " SAVEVALUE LEVEL+,60", " TERMINATE", " INITIAL X$LEVEL,0", " START 300", " END"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunError(c.model), 0);
        ExpectSameInBothModes(c.model);
        ExpectSameInBothModes(c.model, 7);   // and stopped by the runaway guard
    }
}

TEST(ScanModes, WaitersAtAGateOfAFacilityNotMadeYetGiveTheSameResults)
{
    // until the first SEIZE makes the facility, GATE U refuses through its routine and GATE NU lets
    // everyone through; after it, both are entered plainly and wait for the facility's changes
    for (const char* gate : {" GATE U MACX", " GATE NU MACX"}) {
        SCOPED_TRACE(gate);
        const std::string model = Model({" SIMULATE", " GENERATE 3,2", gate, " TERMINATE 1", " GENERATE 50,10,40",
                                         " SEIZE MACX", " ADVANCE 20,5", " RELEASE MACX", " TERMINATE",
                                         " START 100", " END"});
        EXPECT_EQ(RunError(model), 0);
        ExpectSameInBothModes(model);
        ExpectSameInBothModes(model, 5);   // and stopped by the runaway guard
    }
}

TEST(ScanModes, TimesFromFunctionsFoundBeforeTheRunGiveTheSameResults)
{
    // The default mode finds the function of ADVANCE A,FN$f and GENERATE A,FN$f once a batch is
    // prepared; these define it after the blocks, change it between batches, or leave it undefined.
    struct Case { const char* what; std::string model; };
    const Case cases[] = {
        {"functions defined after the blocks, one drawing the other's generator as well",
         Model({" SIMULATE", " GENERATE 10,FN$DOLAZ", " QUEUE 1", " SEIZE 1", " DEPART 1", " ADVANCE 8,FN$OBRADA",
                " RELEASE 1", " TEST L RN1,500,KRAJ", " ADVANCE 1,FN$DOLAZ", "KRAJ TERMINATE 1",
                "DOLAZ FUNCTION RN1,C3", "0,.5/.5,1/1,1.5", "OBRADA FUNCTION RN2,D3", ".2,.5/.7,1/1,2",
                " START 200", " END"})},
        {"a function whose points change between batches",
         Model({"DOLAZ FUNCTION RN3,C2", "0,.5/1,1.5", " SIMULATE", " GENERATE 10,FN$DOLAZ", " SEIZE 1",
                " ADVANCE 9,FN$DOLAZ", " RELEASE 1", " TERMINATE 1", " START 100",
                "DOLAZ FUNCTION RN3,C3", "0,.1/.5,.2/1,3", " START 100", " END"})},
        {"a function defined only for the second batch",
         Model({" SIMULATE", " GENERATE 7,3", " SEIZE 1", " ADVANCE 6,FN$KASNO", " RELEASE 1", " TERMINATE 1",
                " START 50", "KASNO FUNCTION RN1,C2", "0,.5/1,1.5", " START 50", " END"})},
        {"a function by a parameter's number, beside one named directly",
         Model({"1 FUNCTION RN1,C2", "0,.5/1,1.5", "2 FUNCTION RN2,D2", ".5,3/1,7", " SIMULATE",
                " GENERATE 10,FN1", " ASSIGN 1,2", " SEIZE 1", " ADVANCE 8,FN*1", " RELEASE 1", " TERMINATE 1",
                " START 100", " END"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunError(c.model), 0);
        ExpectSameInBothModes(c.model);
    }
}

TEST(ScanModes, WaitersAtEntitiesNamedByTheirParametersGiveTheSameResults)
{
    // Waiters at a SEIZE, ENTER or GATE that names its entity by a parameter are grouped by the
    // parameter's value: each value its own question, of its own entity, and of its priority.
    struct Case { const char* what; std::string model; int error; };
    const Case cases[] = {
        {"facilities named by a parameter that timers set, taken by higher priorities",
         Model({" SIMULATE", " GENERATE 2,1", " ASSIGN 1,X$WHO", " SEIZE *1", " ADVANCE 5,3", " RELEASE *1",
                " TERMINATE 1", " GENERATE 7,2,,,1", " ASSIGN 1,X$WHO", " SEIZE *1", " ADVANCE 2,1",
                " RELEASE *1", " TERMINATE 1", " GENERATE 9,4", " SAVEVALUE WHO,1", " TERMINATE 0",
                " GENERATE 13,5", " SAVEVALUE WHO,2", " TERMINATE 0", " GENERATE 17,3", " SAVEVALUE WHO,3",
                " TERMINATE 0", " INITIAL X$WHO,2", " START 300", " END"}),
         0},
        {"storages, switches and facilities of gates named by parameters",
         Model({"DOCA STORAGE 2", "DOCB STORAGE 1", " SIMULATE", " GENERATE 3,2", " ASSIGN 2,X$WHO",
                " ENTER *2", " ASSIGN 1,X$WHO", " GATE LS *1", " ADVANCE 6,4", " LEAVE *2", " TERMINATE 1",
                " GENERATE 4,3,,,1", " ASSIGN 3,X$WHO", " GATE SNF *3", " ENTER *3", " ADVANCE 3,2",
                " LEAVE *3", " TERMINATE 1", " GENERATE 5,2", " ASSIGN 1,X$WHO", " GATE NU *1", " SEIZE *1",
                " ADVANCE 4,2", " RELEASE *1", " TERMINATE 1", " GENERATE 8,5", " LOGIC I 1", " SAVEVALUE WHO,1",
                " TERMINATE 0", " GENERATE 11,3", " LOGIC I 2", " SAVEVALUE WHO,2", " TERMINATE 0",
                " INITIAL X$WHO,1", " START 300", " END"}),
         0},
        {"a parameter never assigned names entity 0",
         Model({" SIMULATE", " GENERATE 2,1", " SEIZE *1", " ADVANCE 3,2", " RELEASE *1", " TERMINATE 1",
                " START 100", " END"}),
         0},
        {"a parameter that names no facility stops the run beside the waiters",
         Model({" SIMULATE", " GENERATE 2,1", " ASSIGN 1,1", " SEIZE *1", " ADVANCE 4,1", " RELEASE *1",
                " TERMINATE 1", " GENERATE 30", " ASSIGN 1-,2", " SEIZE *1", " TERMINATE 1", " START 100", " END"}),
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int error = RunError(c.model);
        if (c.error >= 0)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_NE(error, 0);
        ExpectSameInBothModes(c.model);
    }
}

TEST(ScanModes, WaitersAtTestsOfCountsGiveTheSameResults)
{
    // A TEST that compares a number with a count of an entity, or a savevalue, is asked again from
    // the count itself, also with the number on the left and for counts that change at every entry.
    struct Case { const char* what; std::string model; };
    const std::vector<std::string_view> shop = {" GENERATE 3,2", " QUEUE LINE", " SEIZE MACA", " DEPART LINE",
                                                " ADVANCE 4,2", " RELEASE MACA", " TERMINATE 1"};
    const auto withShop = [&](std::initializer_list<std::string_view> lines) {
        std::vector<std::string_view> all = {"DOCA STORAGE 2", " SIMULATE"};
        all.insert(all.end(), shop.begin(), shop.end());
        all.insert(all.end(), lines.begin(), lines.end());
        std::string text;
        for (std::string_view line : all)
            text += std::string(line) + "\r\n";
        return text;
    };
    const Case cases[] = {
        {"the number on the left of every relation",
         withShop({" GENERATE 5,3", " TEST G 2,Q$LINE", " TERMINATE 1", " GENERATE 6,3", " TEST GE 0,F$MACA",
                   " TERMINATE 1", " GENERATE 7,3", " TEST E 1,W5", " TERMINATE 1", " GENERATE 9,4",
                   " TEST NE 0,X$LEVEL", " SAVEVALUE LEVEL-,1", " TERMINATE 1", " GENERATE 11,5",
                   " SAVEVALUE LEVEL+,2", " TERMINATE 1", " GENERATE 8,3", " TEST L 40,N2", " TERMINATE 1",
                   " GENERATE 10,4", " TEST LE 30,FC$MACA", " TERMINATE 1", " INITIAL X$LEVEL,2", " START 200",
                   " END"})},
        {"counts of queues, storages and user chains",
         withShop({" GENERATE 4,3", " ENTER DOCA", " ADVANCE 5,3", " LEAVE DOCA", " TERMINATE 1", " GENERATE 6,2",
                   " TEST GE QC$LINE,25", " TEST L QM$LINE,4", " TEST G QZ$LINE,3", " TERMINATE 1",
                   " GENERATE 5,4", " TEST E S$DOCA,R$DOCA", " TEST LE SM$DOCA,1", " TERMINATE 1",
                   " GENERATE 7,3", " TEST NE SC$DOCA,12", " TERMINATE 1", " GENERATE 9,2", " LINK WAITERS,FIFO",
                   " GENERATE 13,4", " UNLINK WAITERS,OUT,1", " TERMINATE 1", "OUT TERMINATE 1", " GENERATE 8,5",
                   " TEST G CH$WAITERS,2", " TEST GE CC$WAITERS,6", " TEST L CM$WAITERS,9", " TERMINATE 1",
                   " START 200", " END"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunError(c.model), 0);
        ExpectSameInBothModes(c.model);
    }
}

// Runs the batch runner as a user would, from the program directory where the tests run.
#include "ZorvikRunTestSupport.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <tuple>

namespace {
/// The runner's tests on a small tmpfs of their own, mounted in a mount namespace of this test process
/// and its children.
class ZorvikRunFullDisk : public ZorvikRun {
protected:
    // Unmounts before the base class tears down, so dir_ is an ordinary directory again by then.
    // This matters when a failed ASSERT leaves the test with the tmpfs still mounted.
    void TearDown() override
    {
        // MNT_DETACH takes the mount out of the tree at once, even if something still holds a file
        // open on it.
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
        ZorvikRun::TearDown();
    }
    // Returns false when the process lacks the rights, and the test then skips itself. `options`
    // is the tmpfs option string, such as "size=8k".
    bool MountTmpfs(const char* options)
    {
        // Static, so the process leaves the shared namespace once, and a refusal is remembered for
        // later calls. unshare must succeed first: making "/" private without it would change the
        // mounts of the whole system. MS_PRIVATE then keeps the tmpfs from spreading back to the
        // other namespaces.
        static const bool privateMounts = ::unshare(CLONE_NEWNS) == 0 &&
                                          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted_ = privateMounts && ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options) == 0;
        return mounted_;
    }
    // True while the tmpfs lies over dir_. A test that unmounts it itself must reset this, or
    // TearDown would unmount a second time.
    bool mounted_ = false;
};
}   // namespace

// With --check and no errors the runner returns before any simulation, so the listing file is the
// sole result.
TEST_F(ZorvikRun, ACleanModelWritesItsListingBesideItAndPrintsNothing)
{
    fs::path model = Model("shop.gps", "GENERATE 5\r\nTERMINATE 1\r\nSTART 1\r\nEND\r\n");
    TRun run = RunProgram("--check " + model.string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "");
    std::string listing = ReadBytes(dir_ / "shop.lst");
    EXPECT_NE(listing.find("   2|   2  TERMINATE 1   \r\n"), std::string::npos);
    EXPECT_NE(listing.find("No errors detected\r\n"), std::string::npos);
}

// SEIZE stands without its operand, which is enough for one assembler error and exit status 1.
TEST_F(ZorvikRun, AModelWithErrorsPrintsTheListingWithTheMessageOfTheProgramDirectory)
{
    fs::path model = Model("bad.gps", "SEIZE  1\r\nEND\r\n");
    TRun run = RunProgram(model.string());
    EXPECT_EQ(run.Status, 1);
    // On errors the listing is also printed, byte for byte as in the file.
    EXPECT_EQ(run.Out, ReadBytes(dir_ / "bad.lst"));
    std::string message = "A required operand is missing.\r\n";   // line 27 of data/GPSSASM.ERR
    // Looks for the message text and not just the number, which shows that GPSSASM.ERR was found
    // and read from the program directory.
    EXPECT_NE(run.Out.find("               ^ Error   27\r\n------------------------------------\r\nError detected\r\n" +
                           message),
              std::string::npos);
}

// Each of these is refused before assembling: by the parser, by the check for a missing MODEL, by
// reading, or by the comparison of outputs with the model.
TEST_F(ZorvikRun, UsageAndFileErrorsExitWithThree)
{
    EXPECT_EQ(RunProgram("").Status, 3);
    EXPECT_EQ(RunProgram("--no-such-option x.gps").Status, 3);
    EXPECT_EQ(RunProgram((dir_ / "missing.gps").string()).Status, 3);
    EXPECT_EQ(RunProgram(dir_.string()).Status, 3);
    EXPECT_EQ(RunProgram("/dev/null").Status, 3);   // not a plain file: it might never end
    EXPECT_FALSE(fs::exists(dir_ / "missing.lst"));
    const std::string model = "END\r\n";   // a model named like its own listing stays as it was
    // Replacing the extension of kept.lst by .lst gives the same path, so writing the listing
    // would destroy the model.
    EXPECT_EQ(RunProgram(Model("kept.lst", model).string()).Status, 3);
    EXPECT_EQ(ReadBytes(dir_ / "kept.lst"), model);
}

TEST_F(ZorvikRun, ASimulatedModelWritesItsReportBesideItAndOnStandardOutput)
{
    fs::path model = Model("shop.gps", kShop);
    // The second argument names the file that receives standard error, which keeps the messages
    // out of run.Out.
    TRun run = RunProgram(model.string(), (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 0);
    const std::string report = ReadBytes(dir_ / "shop.rez");
    EXPECT_EQ(run.Out, report);
    // rfind with position 0 can match nowhere but at the start, so this tests how the report
    // begins.
    EXPECT_EQ(report.rfind("ZORVIK/DRALO Ver. 4.0, Simulating results\r\n\r\nRelative clock", 0), 0u);
    EXPECT_NE(report.find("\r\nFacility   Average    Number  Average   Seizing   Preempting\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir_ / "stderr"), "Simulacija je uspesno zavrsena\n");
    EXPECT_TRUE(fs::exists(dir_ / "shop.lst"));
}

// --reference takes the slow path through the scan and the blocks. Any difference in report or
// tables means that one of the two paths computes something else.
TEST_F(ZorvikRun, TheReferenceScanGivesTheSameReportAndTables)
{
    fs::path model = Model("shop.gps", kShop);
    TRun fast = RunProgram("--tables-json " + (dir_ / "fast.json").string() + " " + model.string());
    // Kept in memory because the second run writes the same shop.rez again.
    const std::string report = ReadBytes(dir_ / "shop.rez");
    TRun plain = RunProgram("--reference --tables-json " + (dir_ / "plain.json").string() + " " + model.string());
    EXPECT_EQ(fast.Status, 0);
    EXPECT_EQ(plain.Status, 0);
    EXPECT_EQ(plain.Out, fast.Out);
    EXPECT_EQ(ReadBytes(dir_ / "shop.rez"), report);
    EXPECT_EQ(ReadBytes(dir_ / "plain.json"), ReadBytes(dir_ / "fast.json"));
    // Guards the comparison above, which two empty results would pass as well.
    EXPECT_NE(ReadBytes(dir_ / "fast.json"), "");
}

// --tables-json is accepted together with --check, but main returns before the tables would be
// written.
TEST_F(ZorvikRun, CheckOnlyAssemblesAndWritesNoReport)
{
    fs::path model = Model("shop.gps", kShop);
    TRun run = RunProgram("--check --tables-json " + (dir_ / "t.json").string() + " " + model.string(),
                          (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadBytes(dir_ / "stderr"), "");
    EXPECT_FALSE(fs::exists(dir_ / "shop.rez"));
    EXPECT_FALSE(fs::exists(dir_ / "t.json"));
}

TEST_F(ZorvikRun, ASimulationErrorExitsWithTwoAfterItsMessagesInOrder)
{
    // two arrivals, then the future events chain runs dry before the count is used up
    fs::path model = Model("dry.gps", " SIMULATE\r\n GENERATE 5,,,2\r\n TERMINATE 1\r\n START 5\r\n END\r\n");
    // GENERATE creates two transactions and START asks for five terminations, so the count stops
    // with three still to go and nothing left to happen.
    TRun run = RunProgram(model.string(), (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 2);
    const std::string messages = ReadBytes(dir_ / "stderr");
    EXPECT_EQ(messages.rfind("**** Error 20\n", 0), 0u) << messages;
    // The first line is 14 characters long with its line feed, so the search from 14 finds the end
    // of the second line. What follows must be exactly the end message; the wording of the second
    // line is left open.
    EXPECT_EQ(messages.substr(messages.find('\n', 14)), "\nSimulacija je prekinuta\n") << messages;
    EXPECT_EQ(run.Out, "");                          // the stopped batch reports nothing
    // Existence is tested separately, since the expected content is empty.
    EXPECT_TRUE(fs::exists(dir_ / "dry.rez"));
    EXPECT_EQ(ReadBytes(dir_ / "dry.rez"), "");
}

// Half the default width of 800. The 8 columns of 47 take 376 pixels and the 6 columns of 63 take
// 378, so both tables stay within 400.
TEST_F(ZorvikRun, TablesJsonHoldsTheResultTablesWithTheColumnWidthOfTheGivenHostWidth)
{
    fs::path model = Model("shop.gps", kShop);
    const fs::path tables = dir_ / "tables.json";
    TRun run = RunProgram("--width 400 --tables-json " + tables.string() + " " + model.string());
    ASSERT_EQ(run.Status, 0);
    const std::string json = ReadBytes(tables);
    // queue 1 and facility 2: Redovi has rows 0 and 1, Uredjaji rows 0 to 2 with row 1 empty
    EXPECT_NE(json.find("\"title\": \"Redovi\",\n  \"cols\": 8,\n  \"rows\": 2,\n  \"colWidth\": 47,"),
              std::string::npos) << json;
    EXPECT_NE(json.find("\"title\": \"Uredjaji\",\n  \"cols\": 6,\n  \"rows\": 3,\n  \"colWidth\": 63,"),
              std::string::npos) << json;
    // Row 1 must be kept as six empty strings, one for each column, so that facility 2 stays in
    // row 2.
    EXPECT_NE(json.find("   [\n    \"\",\n    \"\",\n    \"\",\n    \"\",\n    \"\",\n    \"\"\n   ],\n   [\n    \"2\","),
              std::string::npos) << json;
    // The output is one JSON array that ends with a line feed.
    EXPECT_EQ(json.front(), '[');
    EXPECT_EQ(json.substr(json.size() - 2), "]\n");
}

// The widths fail in the parser, before the model is read. The tables path fails after the
// simulation, because its folder does not exist.
TEST_F(ZorvikRun, BadWidthsAndUnwritableTablesAreUsageOrFileErrors)
{
    fs::path model = Model("shop.gps", kShop);
    EXPECT_EQ(RunProgram("--width 0 " + model.string()).Status, 3);
    EXPECT_EQ(RunProgram("--width -5 " + model.string()).Status, 3);
    EXPECT_EQ(RunProgram("--width wide " + model.string()).Status, 3);
    // Must come before the next run, which does simulate and leaves a report.
    EXPECT_FALSE(fs::exists(dir_ / "shop.rez"));
    TRun run = RunProgram("--tables-json " + (dir_ / "no" / "such" / "t.json").string() + " " + model.string(),
                          (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 3);
    EXPECT_NE(ReadBytes(dir_ / "stderr").find("zorvik-run: cannot write the tables"), std::string::npos);
}

// Covers the three ways an output can meet the model: as the listing, as the report and as the
// file given to --tables-json.
TEST_F(ZorvikRun, NoOutputReplacesTheModelItself)
{
    // For reported.rez the listing path is harmless and the report path is the clash. The status
    // must be 3 before the simulation, not after it.
    for (const char* name : {"listed.lst", "reported.rez"}) {
        SCOPED_TRACE(name);
        fs::path model = Model(name, kShop);
        EXPECT_EQ(RunProgram(model.string()).Status, 3);
        EXPECT_EQ(ReadBytes(model), kShop);
    }
    fs::path model = Model("shop.gps", kShop);
    // Here the derived names are fine and the tables path alone points at the model.
    EXPECT_EQ(RunProgram("--tables-json " + model.string() + " " + model.string()).Status, 3);
    EXPECT_EQ(ReadBytes(model), kShop);
    EXPECT_FALSE(fs::exists(dir_ / "shop.rez"));
}

TEST_F(ZorvikRun, APipeADeviceOrAFileBeyondTheBoundIsAFileErrorWithoutWaiting)
{
    ASSERT_EQ(::mkfifo((dir_ / "pipe.gps").c_str(), 0600), 0);   // nobody writes it: opening it plainly waits
    fs::path big = Model("big.gps", "");
    // One byte above the bound of 64 MiB, so the test also pins where the bound lies. Growing the
    // file by its size saves writing the contents.
    fs::resize_file(big, (64u << 20) + 1);
    const struct {
        std::string Model, Why;
    } cases[] = {
        {(dir_ / "pipe.gps").string(), "not a plain file"},
        {"/dev/zero", "not a plain file"},
        {dir_.string(), "not a plain file"},
        {big.string(), "larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Model);
        TRun run = RunProgram(c.Model, (dir_ / "stderr").string());
        EXPECT_EQ(run.Status, 3);
        // Compares all of standard error, so an additional message would fail the test too.
        EXPECT_EQ(ReadBytes(dir_ / "stderr"), "zorvik-run: cannot read the model " + c.Model + ": " + c.Why + "\n");
    }
    EXPECT_FALSE(fs::exists(dir_ / "pipe.lst"));
    EXPECT_FALSE(fs::exists(dir_ / "big.lst"));
}

// Guards against a bound set too low and against trouble with many lines: the model is large but
// valid.
TEST_F(ZorvikRun, ALongModelOfCommentsBelowTheBoundStillRuns)
{
    std::string text;
    const std::string comment = "* " + std::string(76, '-') + "\r\n";
    // A comment line has 2 + 76 + 2 = 80 bytes, so the loop stops after 104858 lines at 8388640
    // bytes, about an eighth of the bound.
    while (text.size() < (8u << 20))
        text += comment;
    fs::path model = Model("long.gps", text + kShop);
    TRun run = RunProgram(model.string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, ReadBytes(dir_ / "long.rez"));
    EXPECT_NE(run.Out.find("Facility"), std::string::npos);
}

// A file system too full for the report (or for the listing as well): the report still comes on standard
// output, each failure is told when it happens, before the end message, and the old report stays whole.
TEST_F(ZorvikRunFullDisk, OnAFullDiskTheReportStillComesOutAndTheFailureIsToldAtOnce)
{
    // The reference output comes from the ordinary disk, before anything is mounted over dir_.
    const std::string expected = RunProgram(Model("shop.gps", kShop).string()).Out;
    ASSERT_NE(expected, "");
    fs::remove(dir_ / "shop.gps");
    fs::remove(dir_ / "shop.lst");
    fs::remove(dir_ / "shop.rez");
    const struct {
        const char* Size;     // tmpfs counts whole pages: the model and the old report take one each
        // With pages of 4 KiB, 12k holds three: the model, the old report and the listing, which
        // leaves none for the new report. 8k holds two, so the listing fails as well.
        bool ListingFits;
    } cases[] = {{"size=12k", true}, {"size=8k", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        if (!MountTmpfs(c.Size))
            GTEST_SKIP() << "no right to mount a small tmpfs (needs root or CAP_SYS_ADMIN): no full disk to test";
        // Written after mounting; a model written earlier would be hidden beneath the tmpfs.
        fs::path model = Model("shop.gps", kShop);
        std::ofstream(dir_ / "shop.rez", std::ios::binary) << "the old report";
        // Lies outside dir_, since the full tmpfs could not take the messages. The process number
        // keeps test processes running at the same time apart.
        const fs::path errors = fs::temp_directory_path() / ("zorvik-run-stderr-" + std::to_string(::getpid()));
        TRun run = RunProgram(model.string(), errors.string());
        EXPECT_EQ(run.Status, 3);
        EXPECT_EQ(run.Out, expected);
        // The system's own text is asked for here, so the test does not depend on its wording.
        const std::string full = ": " + std::string(std::strerror(ENOSPC)) + "\n";
        std::string messages;
        if (!c.ListingFits)
            messages += "zorvik-run: cannot write the listing " + (dir_ / "shop.lst").string() + full;
        messages += "zorvik-run: cannot write the report " + (dir_ / "shop.rez").string() + full;
        // One exact string checks the order too: listing, report, then the end message, which
        // still speaks of success because the simulation itself went well.
        EXPECT_EQ(ReadBytes(errors), messages + "Simulacija je uspesno zavrsena\n");
        // The new contents never got complete, so the old report must not have been replaced or
        // cut short.
        EXPECT_EQ(ReadBytes(dir_ / "shop.rez"), "the old report");
        EXPECT_EQ(fs::exists(dir_ / "shop.lst"), c.ListingFits);
        fs::remove(errors);
        // Unmounted here so that the next case starts on an empty tmpfs of its own size instead of
        // one stacked on the last.
        ASSERT_EQ(::umount2(dir_.c_str(), MNT_DETACH), 0);
        mounted_ = false;
    }
}

TEST_F(ZorvikRun, ATimeoutStopsTheRunWithFourAndTheReportsOfTheBatchesBefore)
{
    // the first batch ends after 5 ticks; the second would take 10^9
    const std::string first = " SIMULATE\r\n GENERATE 1\r\n TERMINATE 1\r\n START 5\r\n";
    // The first batch run on its own gives the text that the stopped run must report, with nothing
    // from the unfinished second batch.
    const std::string expected = RunProgram(Model("first.gps", first + " END\r\n").string()).Out;
    ASSERT_NE(expected, "");
    fs::path model = Model("long.gps", first + " START 999999999\r\n END\r\n");
    // Half a second is ample for five terminations and far too little for nearly 10^9 more.
    TRun run = RunProgram("--timeout 0.5 " + model.string(), (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 4);
    EXPECT_EQ(run.Out, expected);
    EXPECT_EQ(ReadBytes(dir_ / "long.rez"), expected);
    // The runner's explanation comes before the end message, which here says that the simulation
    // was broken off.
    EXPECT_EQ(ReadBytes(dir_ / "stderr"), "zorvik-run: the run has used up its 0.5 s of processor time; the report "
                                          "holds the batches finished before\nSimulacija je prekinuta\n");
    // a run that ends in time is not touched by the limit
    EXPECT_EQ(RunProgram("--timeout 60 " + Model("shop.gps", kShop).string()).Status, 0);
    // Zero and a word are refused by the option's own check; with --replications each part is
    // valid, but the combination is refused.
    EXPECT_EQ(RunProgram("--timeout 0 " + model.string()).Status, 3);
    EXPECT_EQ(RunProgram("--timeout soon " + model.string()).Status, 3);
    EXPECT_EQ(RunProgram("--timeout 5 --replications 3 " + model.string()).Status, 3);
}

// The parser ends these two by an exception that main turns into status 0, before it asks for
// MODEL.
TEST_F(ZorvikRun, VersionAndHelpAnswerWithoutAModel)
{
    TRun version = RunProgram("--version");
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "zorvik-run " ZORVIK_VERSION "\n");
    TRun help = RunProgram("--help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("--version"), std::string::npos);
}

// "-": the model from standard input, the listing and the report on standard output, and no file
// anywhere, for the same bytes that a run on the file gives.
TEST_F(ZorvikRun, AModelFromStandardInputWritesTheListingAndReportToStandardOutputOnly)
{
    // An empty working directory for the runner, so that a file written there by mistake is
    // noticed.
    const fs::path piped = dir_ / "piped";
    fs::create_directories(piped);
    const fs::path model = Model("shop.gps", kShop);
    ASSERT_EQ(RunProgram(model.string()).Status, 0);
    // The run on the file supplies both halves, in the order in which the piped run prints them.
    const std::string expected = ReadBytes(dir_ / "shop.lst") + ReadBytes(dir_ / "shop.rez");

    // The absolute path is needed because the command changes directory first. It also shows that
    // the message files are found from the program's place and not from the working directory.
    const std::string command = "cd " + piped.string() + " && " + (fs::current_path() / "zorvik-run").string();
    // Each case holds the arguments, the exit status, the expected output and whether a simulation
    // takes place. The output of the failing model stays empty here because it is searched and not
    // compared.
    for (const auto& [arguments, status, out, runs] :
         {std::tuple{std::string(" - <") + model.string(), 0, expected, true},
          std::tuple{std::string(" --check - <") + model.string(), 0, ReadBytes(dir_ / "shop.lst"), false},
          std::tuple{std::string(" - <") + Model("bad.gps", "SEIZE  1\r\nEND\r\n").string(), 1, std::string(), false}}) {
        SCOPED_TRACE(arguments);
        // The shell supplies the redirection from the model. Standard error goes to a file, so the
        // pipe carries the listing and report alone.
        FILE* pipe = ::popen((command + arguments + " 2>" + (dir_ / "stderr").string()).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string got;
        char buffer[4096];
        // Reads until the runner closes its end, before pclose, so that the runner cannot be
        // stopped by a closed or full pipe.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            got.append(buffer, n);
        const int result = ::pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(result), status);
        if (status == 0)
            EXPECT_EQ(got, out);
        else
            EXPECT_NE(got.find("Error detected\r\n"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(piped));
        // The end message must be all of standard error when a simulation ran; with --check or
        // with assembler errors it must not appear.
        EXPECT_EQ(ReadBytes(dir_ / "stderr") == "Simulacija je uspesno zavrsena\n", runs);
    }
    // The runner sees just a stream, so it has no name from which to form a listing path beside
    // the model.
    EXPECT_FALSE(fs::exists(dir_ / "bad.lst"));
}

// One reason comes from the system and the other from the runner itself, and both must follow the
// model's name in the same form.
TEST_F(ZorvikRun, AModelThatCannotBeReadIsNamedWithTheSystemsReason)
{
    const std::string errors = (dir_ / "stderr").string();
    EXPECT_EQ(RunProgram((dir_ / "missing.gps").string(), errors).Status, 3);
    EXPECT_EQ(ReadBytes(errors),
              "zorvik-run: cannot read the model " + (dir_ / "missing.gps").string() + ": No such file or directory\n");
    EXPECT_EQ(RunProgram(dir_.string(), errors).Status, 3);
    EXPECT_EQ(ReadBytes(errors), "zorvik-run: cannot read the model " + dir_.string() + ": not a plain file\n");
}

TEST_F(ZorvikRun, DiagramTheoryAndWarningsAreWrittenOnlyWhenAskedAndChangeNothingElse)
{
    // a RELEASE with nothing seized before it: a warning; the shop itself is a queueing system
    const std::string text = std::string(kShop).replace(std::string(kShop).find(" END"), 4,
                                                        " GENERATE 50\r\n RELEASE 7\r\n TERMINATE\r\n END");
    fs::path model = Model("shop.gps", text);
    // The baseline, without the new options: the doubtful RELEASE is there already but goes
    // unmentioned.
    TRun plain = RunProgram(model.string(), (dir_ / "plain.err").string());
    const std::string plainReport = ReadBytes(dir_ / "shop.rez");
    EXPECT_EQ(ReadBytes(dir_ / "plain.err"), "Simulacija je uspesno zavrsena\n");

    // All three options in one run, so that the comparisons below cover their effect together.
    TRun run = RunProgram("--warnings --diagram " + (dir_ / "shop.svg").string() + " --theory " +
                              (dir_ / "shop.json").string() + " " + model.string(),
                          (dir_ / "run.err").string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, plain.Out);
    EXPECT_EQ(ReadBytes(dir_ / "shop.rez"), plainReport);
    const std::string errors = ReadBytes(dir_ / "run.err");
    // Warnings are printed after assembling and before the run, so they must open standard error.
    EXPECT_EQ(errors.rfind("Upozorenje: Blok 9 (RELEASE 7, red 11): ", 0), 0u) << errors;
    // The end message has to follow the warning's line directly, with nothing in between.
    EXPECT_NE(errors.find(" nema bloka SEIZE za uredjaj 7\nSimulacija je uspesno zavrsena\n"), std::string::npos);

    const std::string svg = ReadBytes(dir_ / "shop.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<g class=\"block\" id=\"b4\" data-line=\"5\" data-kind=\"DEPART\">"), std::string::npos);
    // Counts appear because the finished run was handed to the diagram; compare the --check case
    // below.
    EXPECT_NE(svg.find(">N 20  W 0</text>"), std::string::npos) << "the TERMINATE's counts";
    const std::string theory = ReadBytes(dir_ / "shop.json");
    EXPECT_NE(theory.find("\"ran\": true"), std::string::npos);
    EXPECT_NE(theory.find("\"notRecognised\""), std::string::npos);

    // with --check: the diagram without counts
    EXPECT_EQ(RunProgram("--check --diagram " + (dir_ / "check.svg").string() + " " + model.string()).Status, 0);
    // No simulation has taken place, so the blocks must be drawn without the count labels seen
    // above.
    EXPECT_EQ(ReadBytes(dir_ / "check.svg").find(">N "), std::string::npos);
    // an output that is the model itself is refused before anything is written
    EXPECT_EQ(RunProgram("--diagram " + model.string() + " " + model.string()).Status, 3);
    EXPECT_EQ(ReadBytes(model), text);
}

// Runs the batch runner as a user would, from the program directory where the tests run.
#include "ZorvikRunTestSupport.h"

#include <tuple>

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

TEST_F(ZorvikRun, AModelWithErrorsPrintsTheListingWithTheMessageOfTheProgramDirectory)
{
    fs::path model = Model("bad.gps", "SEIZE  1\r\nEND\r\n");
    TRun run = RunProgram(model.string());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, ReadBytes(dir_ / "bad.lst"));
    std::string message = "A required operand is missing.\r\n";   // line 27 of data/GPSSASM.ERR
    EXPECT_NE(run.Out.find("               ^ Error   27\r\n------------------------------------\r\nError detected\r\n" +
                           message),
              std::string::npos);
}

TEST_F(ZorvikRun, UsageAndFileErrorsExitWithThree)
{
    EXPECT_EQ(RunProgram("").Status, 3);
    EXPECT_EQ(RunProgram("--no-such-option x.gps").Status, 3);
    EXPECT_EQ(RunProgram((dir_ / "missing.gps").string()).Status, 3);
    EXPECT_EQ(RunProgram(dir_.string()).Status, 3);
    EXPECT_EQ(RunProgram("/dev/null").Status, 3);   // not a plain file: it might never end
    EXPECT_FALSE(fs::exists(dir_ / "missing.lst"));
    const std::string model = "END\r\n";   // a model named like its own listing stays as it was
    EXPECT_EQ(RunProgram(Model("kept.lst", model).string()).Status, 3);
    EXPECT_EQ(ReadBytes(dir_ / "kept.lst"), model);
}

TEST_F(ZorvikRun, ASimulatedModelWritesItsReportBesideItAndOnStandardOutput)
{
    fs::path model = Model("shop.gps", kShop);
    TRun run = RunProgram(model.string(), (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 0);
    const std::string report = ReadBytes(dir_ / "shop.rez");
    EXPECT_EQ(run.Out, report);
    EXPECT_EQ(report.rfind("ZORVIK/DRALO Ver. 4.0, Simulating results\r\n\r\nRelative clock", 0), 0u);
    EXPECT_NE(report.find("\r\nFacility   Average    Number  Average   Seizing   Preempting\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir_ / "stderr"), "Simulacija je uspesno zavrsena\n");
    EXPECT_TRUE(fs::exists(dir_ / "shop.lst"));
}

TEST_F(ZorvikRun, TheReferenceScanGivesTheSameReportAndTables)
{
    fs::path model = Model("shop.gps", kShop);
    TRun fast = RunProgram("--tables-json " + (dir_ / "fast.json").string() + " " + model.string());
    const std::string report = ReadBytes(dir_ / "shop.rez");
    TRun plain = RunProgram("--reference --tables-json " + (dir_ / "plain.json").string() + " " + model.string());
    EXPECT_EQ(fast.Status, 0);
    EXPECT_EQ(plain.Status, 0);
    EXPECT_EQ(plain.Out, fast.Out);
    EXPECT_EQ(ReadBytes(dir_ / "shop.rez"), report);
    EXPECT_EQ(ReadBytes(dir_ / "plain.json"), ReadBytes(dir_ / "fast.json"));
    EXPECT_NE(ReadBytes(dir_ / "fast.json"), "");
}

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
    TRun run = RunProgram(model.string(), (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 2);
    const std::string messages = ReadBytes(dir_ / "stderr");
    EXPECT_EQ(messages.rfind("**** Error 20\n", 0), 0u) << messages;
    EXPECT_EQ(messages.substr(messages.find('\n', 14)), "\nSimulacija je prekinuta\n") << messages;
    EXPECT_EQ(run.Out, "");                          // the stopped batch reports nothing
    EXPECT_TRUE(fs::exists(dir_ / "dry.rez"));
    EXPECT_EQ(ReadBytes(dir_ / "dry.rez"), "");
}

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
    EXPECT_NE(json.find("   [\n    \"\",\n    \"\",\n    \"\",\n    \"\",\n    \"\",\n    \"\"\n   ],\n   [\n    \"2\","),
              std::string::npos) << json;
    EXPECT_EQ(json.front(), '[');
    EXPECT_EQ(json.substr(json.size() - 2), "]\n");
}

TEST_F(ZorvikRun, BadWidthsAndUnwritableTablesAreUsageOrFileErrors)
{
    fs::path model = Model("shop.gps", kShop);
    EXPECT_EQ(RunProgram("--width 0 " + model.string()).Status, 3);
    EXPECT_EQ(RunProgram("--width -5 " + model.string()).Status, 3);
    EXPECT_EQ(RunProgram("--width wide " + model.string()).Status, 3);
    EXPECT_FALSE(fs::exists(dir_ / "shop.rez"));
    TRun run = RunProgram("--tables-json " + (dir_ / "no" / "such" / "t.json").string() + " " + model.string(),
                          (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 3);
    EXPECT_NE(ReadBytes(dir_ / "stderr").find("zorvik-run: cannot write the tables"), std::string::npos);
}

TEST_F(ZorvikRun, NoOutputReplacesTheModelItself)
{
    for (const char* name : {"listed.lst", "reported.rez"}) {
        SCOPED_TRACE(name);
        fs::path model = Model(name, kShop);
        EXPECT_EQ(RunProgram(model.string()).Status, 3);
        EXPECT_EQ(ReadBytes(model), kShop);
    }
    fs::path model = Model("shop.gps", kShop);
    EXPECT_EQ(RunProgram("--tables-json " + model.string() + " " + model.string()).Status, 3);
    EXPECT_EQ(ReadBytes(model), kShop);
    EXPECT_FALSE(fs::exists(dir_ / "shop.rez"));
}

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
    const fs::path piped = dir_ / "piped";
    fs::create_directories(piped);
    const fs::path model = Model("shop.gps", kShop);
    ASSERT_EQ(RunProgram(model.string()).Status, 0);
    const std::string expected = ReadBytes(dir_ / "shop.lst") + ReadBytes(dir_ / "shop.rez");

    const std::string command = "cd " + piped.string() + " && " + (fs::current_path() / "zorvik-run").string();
    for (const auto& [arguments, status, out, runs] :
         {std::tuple{std::string(" - <") + model.string(), 0, expected, true},
          std::tuple{std::string(" --check - <") + model.string(), 0, ReadBytes(dir_ / "shop.lst"), false},
          std::tuple{std::string(" - <") + Model("bad.gps", "SEIZE  1\r\nEND\r\n").string(), 1, std::string(), false}}) {
        SCOPED_TRACE(arguments);
        FILE* pipe = ::popen((command + arguments + " 2>" + (dir_ / "stderr").string()).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string got;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            got.append(buffer, n);
        const int result = ::pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(result), status);
        if (status == 0)
            EXPECT_EQ(got, out);
        else
            EXPECT_NE(got.find("Error detected\r\n"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(piped));
        EXPECT_EQ(ReadBytes(dir_ / "stderr") == "Simulacija je uspesno zavrsena\n", runs);
    }
    EXPECT_FALSE(fs::exists(dir_ / "bad.lst"));
}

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
    TRun plain = RunProgram(model.string(), (dir_ / "plain.err").string());
    const std::string plainReport = ReadBytes(dir_ / "shop.rez");
    EXPECT_EQ(ReadBytes(dir_ / "plain.err"), "Simulacija je uspesno zavrsena\n");

    TRun run = RunProgram("--warnings --diagram " + (dir_ / "shop.svg").string() + " --theory " +
                              (dir_ / "shop.json").string() + " " + model.string(),
                          (dir_ / "run.err").string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, plain.Out);
    EXPECT_EQ(ReadBytes(dir_ / "shop.rez"), plainReport);
    const std::string errors = ReadBytes(dir_ / "run.err");
    EXPECT_EQ(errors.rfind("Upozorenje: Blok 9 (RELEASE 7, red 11): ", 0), 0u) << errors;
    EXPECT_NE(errors.find(" nema bloka SEIZE za uredjaj 7\nSimulacija je uspesno zavrsena\n"), std::string::npos);

    const std::string svg = ReadBytes(dir_ / "shop.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<g class=\"block\" id=\"b4\" data-line=\"5\" data-kind=\"DEPART\">"), std::string::npos);
    EXPECT_NE(svg.find(">N 20  W 0</text>"), std::string::npos) << "the TERMINATE's counts";
    const std::string theory = ReadBytes(dir_ / "shop.json");
    EXPECT_NE(theory.find("\"ran\": true"), std::string::npos);
    EXPECT_NE(theory.find("\"notRecognised\""), std::string::npos);

    // with --check: the diagram without counts
    EXPECT_EQ(RunProgram("--check --diagram " + (dir_ / "check.svg").string() + " " + model.string()).Status, 0);
    EXPECT_EQ(ReadBytes(dir_ / "check.svg").find(">N "), std::string::npos);
    // an output that is the model itself is refused before anything is written
    EXPECT_EQ(RunProgram("--diagram " + model.string() + " " + model.string()).Status, 3);
    EXPECT_EQ(ReadBytes(model), text);
}

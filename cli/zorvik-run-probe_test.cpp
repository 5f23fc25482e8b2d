// zorvik-run's options that look inside a run: --trace, --series and --snapshot-at.
#include "ZorvikRunTestSupport.h"
#include "uFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>


// Runs the program with the inspection options and checks the files they write, and that looking
// into a run leaves its report unchanged. The trace is compared byte for byte with a golden file
// found through ZORVIK_SOURCE_DIR, which must be set. The other tests use the shop model and check
// the limit, selected parts of the series and snapshot, and status 3 for refused options.
TEST_F(ZorvikRun, TheTraceOfATinyModelIsItsGoldenFile)
{
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    ASSERT_TRUE(root);
    const fs::path golden = fs::path(root) / "tests" / "golden" / "trace";
    const fs::path model = Model("tiny.gps", ReadBytes(golden / "tiny.gps"));
    TRun run = RunProgram("--trace " + (dir_ / "tiny.csv").string() + " " + model.string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(ReadBytes(dir_ / "tiny.csv"), ReadBytes(golden / "tiny.trace.csv"));
    // and the report is the one a run without the trace gives
    const std::string traced = ReadBytes(dir_ / "tiny.rez");
    // This run writes tiny.rez again, which is why the traced run's report was read before it.
    EXPECT_EQ(RunProgram(model.string()).Out, traced);
    EXPECT_EQ(run.Out, traced);
}

TEST_F(ZorvikRun, TheTraceStopsAtItsLimitAndSaysSo)
{
    const fs::path model = Model("shop.gps", kShop);
    TRun run = RunProgram("--trace " + (dir_ / "t.csv").string() + " --trace-limit 5 " + model.string(),
                          (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 0);
    const std::vector<std::string> lines = SplitLines(ReadBytes(dir_ / "t.csv"));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "clock,transaction,from,to,operation");
    // The header and five entries make 6 lines; the empty piece that may follow the last line end
    // is not counted.
    EXPECT_EQ(lines.size() - (lines.back().empty() ? 1 : 0), 6u);
    EXPECT_NE(ReadBytes(dir_ / "stderr").find("the trace stops after 5 lines"), std::string::npos);
}

TEST_F(ZorvikRun, SeriesAndSnapshotFilesOfARun)
{
    const fs::path model = Model("shop.gps", kShop);
    TRun run = RunProgram("--series " + (dir_ / "s.csv").string() + " --snapshot-at 100 " +
                          (dir_ / "snap.json").string() + " " + model.string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, RunProgram(model.string()).Out);
    const std::string series = ReadBytes(dir_ / "s.csv");
    // The series begins with its header and queue 1, empty at clock 0.
    EXPECT_EQ(series.rfind("entity,number,name,segment,clock,value\r\nQ,1,1,1,0,0\r\n", 0), 0u);
    EXPECT_NE(series.find("\r\nF,2,2,1,"), std::string::npos);
    const nlohmann::json snapshot = nlohmann::json::parse(ReadBytes(dir_ / "snap.json"));
    // the state that holds at 100: the last event at or before it, the next one after it
    EXPECT_LE(snapshot["absoluteClock"].get<int>(), 100);
    EXPECT_EQ(snapshot["active"], 0);   // between two clock times no transaction moves
    ASSERT_FALSE(snapshot["future"].empty());
    // An event at or before 100 still waiting here would mean that the snapshot was taken too
    // early.
    EXPECT_GT(snapshot["future"][0]["time"].get<int>(), 100);
    EXPECT_EQ(snapshot["facilities"][0]["number"], 2);
    // a waiting customer says why
    for (const auto& t : snapshot["current"])
        EXPECT_EQ(t["why"].get<std::string>().rfind("SEIZE 2: uredjaj 2 drzi transakcija ", 0), 0u) << t;
}

TEST_F(ZorvikRun, BadInspectionOptionsAreUsageErrors)
{
    const fs::path model = Model("shop.gps", kShop);
    EXPECT_EQ(RunProgram("--snapshot-at soon " + (dir_ / "s.json").string() + " " + model.string()).Status, 3);
    EXPECT_EQ(RunProgram("--snapshot-at -4 " + (dir_ / "s.json").string() + " " + model.string()).Status, 3);
    EXPECT_EQ(RunProgram("--trace-limit 0 --trace t.csv " + model.string()).Status, 3);
    // The series would replace the model itself; the call must be refused and the model stay as it
    // was.
    EXPECT_EQ(RunProgram("--series " + model.string() + " " + model.string()).Status, 3);
    EXPECT_EQ(ReadBytes(model), kShop);
    // The folder "no" does not exist, so the trace cannot be written, which gives status 3 as
    // well.
    EXPECT_EQ(RunProgram("--trace " + (dir_ / "no" / "t.csv").string() + " " + model.string()).Status, 3);
}

// The runner's experiments as a user runs them: on one machine, in separate pieces, merged.
#include "ZorvikRunTestSupport.h"

#include <cstdlib>

namespace {
// Runs zorvik-run as a user would, on small models written into the test's own folder, and
// compares exit status, standard output and the files left behind. The main method is to reach one
// result in two ways and demand equal bytes: one worker against eight, separate parts merged
// against a single run, cluster scripts against a plain call. Status 0 stands for a finished run,
// 2 for replications stopped by an error, 3 for a usage or file error. Several calls in a test
// write to the same names, so the order of running, reading and removing files matters.
class ZorvikRunExperiment : public ZorvikRun {
protected:
    // The leading space lets the option be joined straight to the text before it, as in "--jobs 1"
    // + Json("one.json").
    std::string Json(const std::string& name) const { return " --summary-json " + (dir_ / name).string(); }
};
}  // namespace

TEST_F(ZorvikRunExperiment, ReplicationsWriteAndPrintTheSummaryAndTheFirstReplicationsReport)
{
    const fs::path model = Model("shop.gps", kShop);
    ASSERT_EQ(RunProgram(model.string()).Status, 0);
    // Read at once, because the experiment below writes shop.rez again.
    const std::string plain = ReadBytes(dir_ / "shop.rez");

    TRun run = RunProgram("--replications 6 --jobs 2 " + model.string(), (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, ReadBytes(dir_ / "shop.exp"));
    // rfind with position 0 can match only at the very start, so the result 0 means that the
    // output begins with this text.
    EXPECT_EQ(run.Out.rfind("Experiment: shop.gps, 6 replications\r\nCompleted: 6\r\nStopped with an error: none\r\n", 0),
              0u) << run.Out;
    EXPECT_NE(run.Out.find("\r\nFacilities\r\n"), std::string::npos);
    EXPECT_NE(run.Out.find("     2     Average utilisation      6"), std::string::npos) << run.Out;
    EXPECT_EQ(ReadBytes(dir_ / "shop.rez"), plain) << "MODEL.rez holds replication 1, the ordinary run";
    EXPECT_EQ(ReadBytes(dir_ / "stderr"), "") << "no progress where standard error is not a terminal";
    // Without --keep-reports no numbered report may be left behind.
    EXPECT_FALSE(fs::exists(dir_ / "shop.r2.rez"));
}

TEST_F(ZorvikRunExperiment, OneWorkerOrEightGiveTheSameBytes)
{
    const fs::path model = Model("shop.gps", kShop);
    TRun one = RunProgram("--replications 12 --jobs 1" + Json("one.json") + " " + model.string());
    TRun eight = RunProgram("--replications 12 --jobs 8" + Json("eight.json") + " " + model.string());
    EXPECT_EQ(one.Status, 0);
    // With eight workers the replications may finish in another order, so equal bytes show that
    // the order of finishing does not reach the summary.
    EXPECT_EQ(eight.Out, one.Out);
    EXPECT_EQ(ReadBytes(dir_ / "eight.json"), ReadBytes(dir_ / "one.json"));
    EXPECT_NE(ReadBytes(dir_ / "one.json").find("\"model\": \"shop.gps\""), std::string::npos);
}

TEST_F(ZorvikRunExperiment, SeparateReplicationsMergeIntoTheSummaryOfOneRun)
{
    const fs::path model = Model("shop.gps", kShop);
    TRun whole = RunProgram("--replications 5" + Json("whole.json") + " " + model.string());
    ASSERT_EQ(whole.Status, 0);
    std::string parts, backwards;
    // Each replication runs in a program of its own and leaves one JSON part. parts lists them
    // from 1 to 5; backwards puts each new part in front and so ends as 5 to 1.
    for (int k = 1; k <= 5; ++k) {
        const std::string part = (dir_ / ("part-" + std::to_string(k) + ".json")).string();
        ASSERT_EQ(RunProgram("--replication " + std::to_string(k) + " --summary-json " + part + " " + model.string())
                      .Status, 0);
        parts += " " + part;
        backwards = " " + part + backwards;
    }
    TRun merged = RunProgram("--summarize" + parts + Json("merged.json"));
    EXPECT_EQ(merged.Status, 0);
    EXPECT_EQ(merged.Out, whole.Out);
    EXPECT_EQ(ReadBytes(dir_ / "merged.json"), ReadBytes(dir_ / "whole.json"));
    // The same files in reverse must give the same text: the merge may not depend on the order of
    // its arguments.
    EXPECT_EQ(RunProgram("--summarize" + backwards).Out, whole.Out);
    // a summary merges as well as a part: the whole run and nothing more is the same again
    EXPECT_EQ(RunProgram("--summarize " + (dir_ / "whole.json").string()).Out, whole.Out);
    // a part alone writes neither the summary nor the report beside the model
    fs::remove(dir_ / "shop.exp");
    // The whole run above left both files, so they have to go before their absence can say
    // anything about --replication 3.
    fs::remove(dir_ / "shop.rez");
    EXPECT_EQ(RunProgram("--replication 3 " + model.string()).Out.rfind("Experiment: shop.gps, 1 replication\r\n", 0), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "shop.exp"));
    EXPECT_FALSE(fs::exists(dir_ / "shop.rez"));
}

TEST_F(ZorvikRunExperiment, KeptReportsAreEachReplicationsOwn)
{
    const fs::path model = Model("shop.gps", kShop);
    ASSERT_EQ(RunProgram("--replications 3 --keep-reports " + model.string()).Status, 0);
    EXPECT_EQ(ReadBytes(dir_ / "shop.r1.rez"), ReadBytes(dir_ / "shop.rez"));
    // Equal neighbours would mean that one replication merely repeats another.
    EXPECT_NE(ReadBytes(dir_ / "shop.r2.rez"), ReadBytes(dir_ / "shop.r1.rez"));
    EXPECT_NE(ReadBytes(dir_ / "shop.r3.rez"), ReadBytes(dir_ / "shop.r2.rez"));
    ASSERT_EQ(RunProgram("--replication 3 --keep-reports " + model.string()).Status, 0);
    EXPECT_EQ(ReadBytes(dir_ / "shop.r3.rez").rfind("ZORVIK/DRALO Ver. 4.0, Simulating results\r\n", 0), 0u);
}

TEST_F(ZorvikRunExperiment, ReplicationsStoppedByAnErrorAreNamedAndExitWithTwo)
{
    // GENERATE 5,,,2 makes two transactions and each TERMINATE 1 takes 1 off the 5 of START, so
    // the count stays at 3 with nothing left to move; both replications end with error 20.
    const fs::path model = Model("dry.gps", " SIMULATE\r\n GENERATE 5,,,2\r\n TERMINATE 1\r\n START 5\r\n END\r\n");
    TRun run = RunProgram("--replications 2 " + model.string(), (dir_ / "stderr").string());
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Out.find("Completed: 0\r\nStopped with an error: 1 (error 20), 2 (error 20)\r\n"), std::string::npos)
        << run.Out;
    EXPECT_NE(ReadBytes(dir_ / "stderr").find("zorvik-run: replication 2 stopped with error 20"), std::string::npos);
}

TEST_F(ZorvikRunExperiment, BadOptionsAndBadSummariesAreUsageOrFileErrors)
{
    const fs::path model = Model("shop.gps", kShop);
    // The entries cover counts of 0, modes that exclude each other, options that mean nothing
    // without an experiment, and --tables-json beside --replications.
    for (const std::string options : {"--replications 0", "--replications 3 --replication 2", "--replication 0",
                                       "--jobs 2", "--replications 2 --jobs 0", "--keep-reports",
                                       "--summary-json s.json", "--replications 2 --tables-json t.json"}) {
        SCOPED_TRACE(options);
        EXPECT_EQ(RunProgram(options + " " + model.string()).Status, 3);
    }
    // A refused call must stop before it runs anything; a finished experiment would have left
    // shop.exp.
    EXPECT_FALSE(fs::exists(dir_ / "shop.exp"));

    ASSERT_EQ(RunProgram("--replication 1" + Json("one.json") + " " + model.string()).Status, 0);
    const std::string one = (dir_ / "one.json").string();
    // The added line is a comment, so both models simulate alike, yet their texts differ and their
    // parts must not merge.
    const fs::path other = Model("other.gps", std::string(kShop) + "* another model\r\n");
    ASSERT_EQ(RunProgram("--replication 2" + Json("other.json") + " " + other.string()).Status, 0);
    std::string good = ReadBytes(one);
    // Model writes any text into the folder, so it serves for JSON as well. Half of a good summary
    // is a document that breaks off in the middle.
    const std::string broken = Model("broken.json", good.substr(0, good.size() / 2)).string();
    std::string renamed = good;
    // 15 is the length of relativeClock, 13 letters, with its two quotes. The text stays valid
    // JSON, so the refusal has to come from the unknown name and not from the parser.
    renamed.replace(renamed.rfind("\"relativeClock\""), 15, "\"clockwork\"");   // in the figures, which come last
    const std::string unknown = Model("unknown.json", renamed).string();
    // Files is what follows --summarize, one path or two with a space between; Says is a piece of
    // the message expected on standard error.
    struct TCase {
        std::string Files;
        std::string Says;
    };
    for (const TCase& c : std::initializer_list<TCase>{
             {(dir_ / "missing.json").string(), "cannot read"},
             {broken, "is not a summary of zorvik-run"},
             {Model("array.json", "[1, 2]").string(), "is not a summary of zorvik-run"},
             {unknown, "has an unknown figure"},
             {one + " " + one, "holds replication 1 again"},
             {one + " " + (dir_ / "other.json").string(), "holds replications of another model"}}) {
        SCOPED_TRACE(c.Files);
        TRun run = RunProgram("--summarize " + c.Files, (dir_ / "stderr").string());
        EXPECT_EQ(run.Status, 3);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(ReadBytes(dir_ / "stderr").find(c.Says), std::string::npos) << ReadBytes(dir_ / "stderr");
    }

    // a model named like its summary stays as it was
    const fs::path named = Model("kept.exp", kShop);
    EXPECT_EQ(RunProgram("--replications 2 " + named.string()).Status, 3);
    EXPECT_EQ(ReadBytes(named), kShop);
    // Here the JSON would land on the model, so the run has to end before anything is written.
    EXPECT_EQ(RunProgram("--replications 2 --summary-json " + model.string() + " " + model.string()).Status, 3);
    EXPECT_EQ(ReadBytes(model), kShop);
}

TEST_F(ZorvikRunExperiment, TheSlurmScriptsOfTheExamplesMergeIntoTheSummaryOfOneRun)
{
    // the tasks of the job array one after another, as Slurm would start them, then the merge
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    // A path cannot be built from a null pointer, so the test ends here when the variable is not
    // set.
    ASSERT_NE(root, nullptr);
    const fs::path scripts = fs::path(root) / "examples" / "cluster";
    Model("shop.gps", kShop);
    const std::string program = (fs::current_path() / "zorvik-run").string();
    // The scripts get the bare name shop.gps, so the shell first moves into the test's folder;
    // after that move the program can be found only by its full path. The space at the end leaves
    // room for another assignment or for bash.
    const std::string in = "cd " + dir_.string() + " && ZORVIK_RUN=" + program + " ";
    for (int k = 1; k <= 4; ++k)
        ASSERT_EQ(std::system((in + "SLURM_ARRAY_TASK_ID=" + std::to_string(k) + " bash " +
                               (scripts / "replications.sbatch").string() + " shop.gps").c_str()), 0);
    ASSERT_EQ(std::system((in + "bash " + (scripts / "merge.sbatch").string() + " shop.gps").c_str()), 0);
    // Taken before the whole run, which writes shop.exp anew; read later, the file would be
    // compared with its own output.
    const std::string merged = ReadBytes(dir_ / "shop.exp");
    TRun whole = RunProgram("--replications 4" + Json("whole.json") + " " + (dir_ / "shop.gps").string());
    EXPECT_EQ(merged, whole.Out);
    EXPECT_EQ(ReadBytes(dir_ / "shop.summary.json"), ReadBytes(dir_ / "whole.json"));
    EXPECT_NE(merged.find("Experiment: shop.gps, 4 replications"), std::string::npos);
}

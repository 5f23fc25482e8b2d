// Whole-model golden files: each tests/golden/NAME.gps is assembled and its listing compared byte for byte
// (CR LF included) with NAME.lst beside it. A model with a NAME.rez beside it also runs through zorvik-run
// in a scratch folder, and must give that report, the result tables NAME.json and the message texts
// NAME.msg (standard error), with the exit status that its last message implies.
// ZORVIK_UPDATE_GOLDEN=1 rewrites the .rez, .json and .msg files from the program instead: check every
// rewritten file by hand before committing it.
#include "UAsm.h"
#include "USimulator.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<fs::path> GoldenModels()
{
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    std::vector<fs::path> models;
    if (!root)
        return models;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / "tests" / "golden"))
        if (e.path().extension() == ".gps")
            models.push_back(e.path());
    std::sort(models.begin(), models.end());
    return models;
}

/// Compares produced bytes with a golden file and names the first line that differs.
void ExpectSameBytes(const fs::path& golden, const std::string& actual)
{
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing";
    std::string expected = ReadBytes(golden);
    if (expected == actual)
        return;
    std::vector<std::string> want = SplitLines(expected), got = SplitLines(actual);
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i])
        ++i;
    ADD_FAILURE() << golden.filename() << " differs at line " << i + 1 << "\n  expected: "
                  << (i < want.size() ? want[i] : "<end>") << "\n  actual:   " << (i < got.size() ? got[i] : "<end>")
                  << (expected.size() == actual.size() ? "\n  (same length: line ends or blanks differ)" : "");
}
}  // namespace

TEST(Golden, ListingsOfWholeModels)
{
    ASSERT_NE(std::getenv("ZORVIK_SOURCE_DIR"), nullptr) << "ZORVIK_SOURCE_DIR must name the source root";
    std::vector<fs::path> models = GoldenModels();
    ASSERT_FALSE(models.empty());
    for (const fs::path& model : models) {
        SCOPED_TRACE(model.filename().string());
        std::unique_ptr<TMSLst> listing;
        // the program directory's message file: the tests run there
        AssembleFile(model.string(), "GPSSASM.ERR", listing);
        ExpectSameBytes(fs::path(model).replace_extension(".lst"), listing->Text());
    }
}

TEST(Examples, AssembleCleanlyButForTheOneWithAMistake)
{
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    int count = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / "examples")) {
        if (e.path().extension() != ".gps")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        ++count;
        std::unique_ptr<TMSLst> listing;
        EXPECT_EQ(AssembleFile(e.path().string(), "GPSSASM.ERR", listing), e.path().stem() == "typo")
            << listing->Text();
    }
    EXPECT_GE(count, 4);
}

namespace {
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A scratch folder that disappears with the test.
class TScratch {
public:
    TScratch()
    {
        std::string pattern = (fs::temp_directory_path() / "zorvik-golden-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            Path = pattern;
    }
    ~TScratch()
    {
        std::error_code ignored;
        if (!Path.empty())
            fs::remove_all(Path, ignored);
    }
    fs::path Path;
};

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

/// The exit status that the end message of a run implies.
int ExpectedExitStatus(const std::string& messages)
{
    return messages.find("Simulacija je prekinuta") != std::string::npos ? 2 : 0;
}
}  // namespace

TEST(Golden, ReportsTablesAndMessagesOfWholeRuns)
{
    const bool update = std::getenv("ZORVIK_UPDATE_GOLDEN") != nullptr;
    int reports = 0;
    for (const fs::path& model : GoldenModels()) {
        const fs::path kept = fs::path(model).replace_extension(".rez");
        if (!fs::exists(kept))
            continue;
        ++reports;
        const std::string name = model.stem().string();
        SCOPED_TRACE(name);
        TScratch scratch;
        ASSERT_FALSE(scratch.Path.empty());
        fs::copy_file(model, scratch.Path / model.filename());
        const std::string command = "cd " + Quoted(scratch.Path) + " && LC_ALL=C " + Quoted(ZORVIK_RUN_PATH) +
                                    " --tables-json " + name + ".json " + name + ".gps >stdout 2>stderr";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        const std::string messages = ReadBytes(scratch.Path / "stderr");
        EXPECT_EQ(WEXITSTATUS(status), ExpectedExitStatus(messages)) << messages;
        EXPECT_EQ(ReadBytes(scratch.Path / "stdout"), ReadBytes(scratch.Path / (name + ".rez")))
            << "the report on standard output differs from the .rez file";
        for (const char* extension : {".rez", ".json", ".msg"}) {
            const std::string ext = extension;
            const fs::path produced = scratch.Path / (ext == ".msg" ? std::string("stderr") : name + ext);
            const fs::path expected = fs::path(model).replace_extension(ext);
            if (update)
                WriteBytes(expected, ReadBytes(produced));
            else
                ExpectSameBytes(expected, ReadBytes(produced));
        }
    }
    EXPECT_GE(reports, 4);
    if (update)
        GTEST_SKIP() << "rewrote the kept reports, tables and messages";
}

namespace {
/// The exit status of zorvik-run over a copy of `model` in `scratch`; the report goes to NAME.rez there.
int RunInScratch(const fs::path& model, const TScratch& scratch)
{
    fs::copy_file(model, scratch.Path / model.filename());
    const std::string command = "cd " + Quoted(scratch.Path) + " && LC_ALL=C " + Quoted(ZORVIK_RUN_PATH) + " " +
                                Quoted(model.filename()) + " >/dev/null 2>stderr";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TSilentHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string&) override {}
    void Beep() override {}
    int HostWidth() const override { return 640; }
};

/// The report and every cell of every result table of one run, as one text.
std::string RunTranscript(const TAssembledModel& model)
{
    TSilentHost host;
    RunSimulation(host, model, "GPSS.ERR");
    std::string transcript = TakeReportLines()->Text();
    if (RunState().ResultPages)
        for (const TResultTable& table : *RunState().ResultPages) {
            transcript += table.Title + " " + std::to_string(table.Cols) + "x" + std::to_string(table.Rows) + " " +
                          std::to_string(table.ColWidth) + "\n";
            for (const auto& row : table.Cells)
                for (const std::string& cell : row)
                    transcript += cell + "|";
        }
    return transcript;
}
}  // namespace

TEST(Examples, EveryCleanExampleRunsToACompleteEnd)
{
    const char* root = std::getenv("ZORVIK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / "examples")) {
        if (e.path().extension() != ".gps" || e.path().stem() == "typo")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        TScratch scratch;
        ASSERT_FALSE(scratch.Path.empty());
        EXPECT_EQ(RunInScratch(e.path(), scratch), 0) << ReadBytes(scratch.Path / "stderr");
        const std::string report = ReadBytes(scratch.Path / e.path().filename().replace_extension(".rez"));
        EXPECT_EQ(report.rfind("ZORVIK/DRALO Ver. 4.0, Simulating results\r\n", 0), 0u);
        EXPECT_EQ(ReadBytes(scratch.Path / "stderr"), "Simulacija je uspesno zavrsena\n");
    }
}

TEST(Golden, TwoRunsOfOneModelInOneProcessAreIdentical)
{
    for (const fs::path& model : GoldenModels()) {
        if (!fs::exists(fs::path(model).replace_extension(".rez")))
            continue;
        SCOPED_TRACE(model.filename().string());
        std::unique_ptr<TMSLst> listing;
        ASSERT_FALSE(AssembleFile(model.string(), "GPSSASM.ERR", listing));
        const std::string first = RunTranscript(AssembledModel());
        const std::string second = RunTranscript(AssembledModel());
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, second);
    }
}

// The golden models: every tests/golden/NAME.gps runs through zorvik-run in a scratch folder and must
// give, byte for byte, the NAME.lst, NAME.rez, NAME.json (result tables) and NAME.msg (the message
// texts on standard error) kept beside it, with its exit status. ZORVIK_UPDATE_GOLDEN=1 rewrites the
// kept files from the program instead; check every rewritten file by hand before committing it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct TGoldenModel {
    const char* Name;
    int ExitStatus;
};

const TGoldenModel kGoldenModels[] = {
    {"batches", 0},       // NP, RESET, a table with overflow, MARK
    {"resources", 0},     // storages, every GATE, TEST, LOGIC mode, user chains, preemption, CLEAR
    {"attributes", 0},    // every SNA, every VARIABLE operator, both FUNCTION kinds, INITIAL
    {"stopped", 2},       // a batch reports, the next stops with an error
};

fs::path GoldenDir()
{
    const char* source = std::getenv("ZORVIK_SOURCE_DIR");
    return fs::path(source ? source : "..") / "tests" / "golden";
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
        Path = mkdtemp(pattern.data()) ? pattern : std::string();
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

class Golden : public ::testing::TestWithParam<TGoldenModel> {};

TEST_P(Golden, ListingReportTablesAndMessagesAreAsKept)
{
    const std::string name = GetParam().Name;
    const fs::path kept = GoldenDir();
    ASSERT_TRUE(fs::exists(kept / (name + ".gps"))) << kept;
    TScratch scratch;
    ASSERT_FALSE(scratch.Path.empty());
    fs::copy_file(kept / (name + ".gps"), scratch.Path / (name + ".gps"));

    const std::string command = "cd " + Quoted(scratch.Path) + " && " + Quoted(ZORVIK_RUN_PATH)
                                + " --tables-json " + name + ".json " + name + ".gps >stdout 2>stderr";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GetParam().ExitStatus);
    EXPECT_EQ(ReadBytes(scratch.Path / "stdout"), ReadBytes(scratch.Path / (name + ".rez")))
        << "the report on standard output differs from the .rez file";

    const bool update = std::getenv("ZORVIK_UPDATE_GOLDEN") != nullptr;
    for (const char* extension : {".lst", ".rez", ".json", ".msg"}) {
        const fs::path produced = scratch.Path / (extension == std::string(".msg") ? "stderr" : name + extension);
        const fs::path expected = kept / (name + extension);
        SCOPED_TRACE(expected.string());
        if (update) {
            WriteBytes(expected, ReadBytes(produced));
            continue;
        }
        ASSERT_TRUE(fs::exists(expected));
        EXPECT_EQ(ReadBytes(produced), ReadBytes(expected));
    }
    if (update)
        GTEST_SKIP() << "rewrote the kept files of " << name;
}

INSTANTIATE_TEST_SUITE_P(Models, Golden, ::testing::ValuesIn(kGoldenModels),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(GoldenModels, EveryModelInTheFolderIsRun)
{
    std::set<std::string> listed, present;
    for (const TGoldenModel& model : kGoldenModels)
        listed.insert(model.Name);
    for (const auto& entry : fs::directory_iterator(GoldenDir()))
        if (entry.path().extension() == ".gps")
            present.insert(entry.path().stem().string());
    EXPECT_EQ(present, listed);
}

} // namespace

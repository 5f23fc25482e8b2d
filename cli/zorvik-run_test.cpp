// Runs the batch runner as a user would, from the program directory where the tests run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct TRun {
    int Status = -1;
    std::string Out;
};

TRun RunProgram(const std::string& arguments)
{
    TRun run;
    std::string command = (fs::current_path() / "zorvik-run").string() + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.Out.append(buffer, n);
    int status = ::pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ZorvikRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("zorvik-run-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Model(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    fs::path dir_;
};
}  // namespace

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
}

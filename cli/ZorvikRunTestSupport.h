// Helpers for the batch runner's tests: runs zorvik-run from the program directory as a user
// would, and a folder of its own for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Runs the program through a shell, collects what it prints, and gives each test a folder that
// SetUp creates and TearDown removes. Status stays -1 when the pipe cannot be opened or the
// command does not exit normally, so it cannot be mistaken for an exit status.
struct TRun {
    int Status = -1;
    std::string Out;
};

inline TRun RunProgram(const std::string& arguments, const std::string& errors = "/dev/null")
{
    TRun run;
    std::string command = (fs::current_path() / "zorvik-run").string() + " " + arguments + " 2>" + errors;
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

inline std::string ReadBytes(const fs::path& path)
{
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ZorvikRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test's name keep tests that run side by side apart.
        dir_ = fs::temp_directory_path() / ("zorvik-run-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Model(const std::string& name, const std::string& text)
    {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    fs::path dir_;
};

inline const char* const kShop =
    " SIMULATE\r\n GENERATE 10,3\r\n QUEUE 1\r\n SEIZE 2\r\n DEPART 1\r\n ADVANCE 8,2\r\n"
    " RELEASE 2\r\n TERMINATE 1\r\n START 20\r\n END\r\n";

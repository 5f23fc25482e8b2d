// Whole-model golden files: each tests/golden/NAME.gps is assembled and its listing compared byte for byte
// (CR LF included) with NAME.lst beside it.
#include "UAsm.h"

#include <gtest/gtest.h>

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

// Tests of the diagram's arrangement, its translation into GPSS text and its file.
#include "UFormDijagramModel.h"
#include "uFile.h"
#include "uFileWrite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using K = TSimbolKind;
namespace fs = std::filesystem;

// Checks the window-free functions on plain records, without widgets. A six-symbol diagram is the
// common example: its file lines and GPSS text are constants, compared with a written file, a file
// from the source tree and the translation. The translation tests call ArrangeSymbols first,
// because it fills in the branch labels that the expected lines contain. The test that writes a
// file uses the fixture for a directory of its own.
std::vector<TSimbolRecord> Records(std::initializer_list<K> kinds)
{
    std::vector<TSimbolRecord> symbols;
    for (K kind : kinds)
        symbols.push_back({kind, "", "", ""});
    return symbols;
}

// Each field ends in a tilde: kind, label, operand and, for a transfer, the target. So
// terminate~KRAJ~1~ is a TERMINATE labelled KRAJ with operand 1.
const std::vector<std::string> kSixSymbolFile = {
    "generate~~10~", "advance~~5~", "transfer~~.3~KRAJ~", "terminate~KRAJ~1~", "terminate~~1~",
    "start~~100~",
};

// The fourth file line follows the TRANSFER, so it is a branch and comes out after the fifth, just
// before START. Labels fill a seven-character column, left blank where there is none.
const std::vector<std::string> kSixSymbolGpss = {
    "SIMULATE",
    "       GENERATE 10",
    "       ADVANCE 5",
    "       TRANSFER .3,KRAJ",
    "       TERMINATE 1",
    "KRAJ   TERMINATE 1",
    "       START 100",
    "END",
};

class DiagramFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep test processes that run at the same time out of each
        // other's files.
        FDir = fs::temp_directory_path() / ("zorvik-bd-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left; a path that does not
        // exist is no error.
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }
    fs::path FDir;
};

TEST_F(DiagramFile, SixSymbolExampleSavedReadBackAndTranslated)
{
    std::vector<TSimbolRecord> symbols;
    // Every line must describe a block, since dereferencing an empty optional is undefined.
    for (const std::string& line : kSixSymbolFile)
        symbols.push_back(*RecordFromLine(line));
    const fs::path file = FDir / "primer.bd";
    WriteFileReplacing(file.string(), DiagramText(symbols));

    const std::string bytes = ReadWholeFile(file.string());
    EXPECT_EQ(bytes, "generate~~10~\r\nadvance~~5~\r\ntransfer~~.3~KRAJ~\r\nterminate~KRAJ~1~\r\n"
                     "terminate~~1~\r\nstart~~100~\r\n");
    std::vector<TSimbolRecord> readBack;
    for (const std::string& line : SplitLines(bytes))
        readBack.push_back(*RecordFromLine(line));
    // Compared before ArrangeSymbols, which writes labels into readBack.
    EXPECT_EQ(readBack, symbols);
    ArrangeSymbols(readBack, 767);
    EXPECT_EQ(TranslateToGpss(readBack), kSixSymbolGpss);
}

TEST(DiagramFileExample, TheShippedExampleIsTheSixSymbolDiagram)
{
    const char* source = std::getenv("ZORVIK_SOURCE_DIR");
    // ASSERT ends the test here; building a std::string from a null pointer would be undefined.
    ASSERT_NE(source, nullptr);
    const std::string bytes = ReadWholeFile(std::string(source) + "/data/BlokDijagram/Primer.bd");
    // With bare LF ends the first find gives npos and the sides differ. Only the first line end is
    // examined.
    EXPECT_EQ(bytes.find("\r\n"), bytes.find('\n') - 1);   // CR LF line ends survive the checkout
    EXPECT_EQ(SplitLines(bytes), kSixSymbolFile);
}

TEST(TranslateToGpss, WritesBranchSymbolsBeforeTheNextStart)
{
    struct Case { const char* name; std::vector<TSimbolRecord> symbols; std::vector<std::string> lines; };
    // In the case of two transfers in a row, X labels the second TRANSFER and Y the TERMINATE
    // after it. Both wait while TERMINATE 1 is printed, then come out in their own order at START.
    const Case cases[] = {
        {"empty diagram", {}, {"SIMULATE", "END"}},
        {"branch after the main column",
         {{K::Generate, "", "10", ""}, {K::Transfer, "", ".5", "B"}, {K::Terminate, "", "2", ""},
          {K::Terminate, "", "1", ""}, {K::Start, "", "5", ""}},
         {"SIMULATE", "       GENERATE 10", "       TRANSFER .5,B", "       TERMINATE 1",
          "B      TERMINATE 2", "       START 5", "END"}},
        {"two transfers in a row: the second and the one after it are branch symbols",
         {{K::Generate, "", "1", ""}, {K::Transfer, "", ".5", "X"}, {K::Transfer, "", ".2", "Y"},
          {K::Terminate, "", "3", ""}, {K::Terminate, "", "1", ""}, {K::Start, "", "1", ""}},
         {"SIMULATE", "       GENERATE 1", "       TRANSFER .5,X", "       TERMINATE 1",
          "X      TRANSFER .2,Y", "Y      TERMINATE 3", "       START 1", "END"}},
        {"transfer last", {{K::Generate, "", "1", ""}, {K::Transfer, "", ".5", "X"}},
         {"SIMULATE", "       GENERATE 1", "       TRANSFER .5,X", "END"}},
        {"branch after the last start is dropped",
         {{K::Generate, "", "1", ""}, {K::Start, "", "1", ""}, {K::Transfer, "", ".5", "X"},
          {K::Terminate, "", "1", ""}},
         {"SIMULATE", "       GENERATE 1", "       START 1", "       TRANSFER .5,X", "END"}},
        {"each start takes only the branches before it",
         {{K::Transfer, "", "", "A"}, {K::Advance, "", "1", ""}, {K::Start, "", "1", ""},
          {K::Transfer, "", "", "B"}, {K::Advance, "", "2", ""}, {K::Start, "", "2", ""}},
         {"SIMULATE", "       TRANSFER ,A", "A      ADVANCE 1", "       START 1", "       TRANSFER ,B",
          "B      ADVANCE 2", "       START 2", "END"}},
        {"a start beside a transfer is a branch symbol, not a batch end",
         {{K::Transfer, "", "", "S"}, {K::Start, "", "1", ""}, {K::Start, "", "2", ""}},
         {"SIMULATE", "       TRANSFER ,S", "S      START 1", "       START 2", "END"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the cases are const and ArrangeSymbols changes labels.
        std::vector<TSimbolRecord> symbols = c.symbols;
        ArrangeSymbols(symbols, 767);   // as the translate button does: branch labels first
        EXPECT_EQ(TranslateToGpss(symbols), c.lines);
    }
}

TEST(TranslateToGpss, KeepsEveryPendingBranchSymbol)
{
    std::vector<TSimbolRecord> symbols;
    // Each pair is a main-column TRANSFER and a branch TERMINATE, so all 250 branches are waiting
    // when the single START arrives.
    for (int i = 0; i < 250; ++i) {
        symbols.push_back({K::Transfer, "", "", "L" + std::to_string(i)});
        symbols.push_back({K::Terminate, "", std::to_string(i), ""});
    }
    symbols.push_back({K::Start, "", "1", ""});
    ArrangeSymbols(symbols, 767);
    const std::vector<std::string> lines = TranslateToGpss(symbols);
    // SIMULATE and END, 250 TRANSFERs, 250 branches and START make 503. ASSERT protects the fixed
    // indexes below.
    ASSERT_EQ(lines.size(), 2u + 250u + 250u + 1u);
    EXPECT_EQ(lines[1], "       TRANSFER ,L0");
    EXPECT_EQ(lines[250], "       TRANSFER ,L249");
    // SIMULATE is index 0 and the TRANSFERs are 1 to 250, so the branches take 251 to 500.
    EXPECT_EQ(lines[251], "L0     TERMINATE 0");
    EXPECT_EQ(lines[500], "L249   TERMINATE 249");
    EXPECT_EQ(lines[501], "       START 1");
}

TEST(ArrangeSymbols, MainColumnInTheMiddleBranchesBesideTheirTransfer)
{
    std::vector<TSimbolRecord> symbols = Records({K::Generate, K::Transfer, K::Terminate, K::Advance,
                                                  K::Transfer, K::Transfer, K::Terminate, K::Start});
    symbols[1].Target = "KRAJ";
    symbols[4].Target = "T2";
    symbols[5].Target = "T3";
    symbols[2].Label = "STARA";   // overwritten by the arrangement
    const int W = 767;             // main column at (767 - 140) div 2 = 313
    // The second TRANSFER of a pair is a branch symbol, and so is the symbol after it: both stand
    // beside the first TRANSFER.
    const std::vector<TPlacement> expected = {
        {313, 0, false},   {313, 90, false}, {453, 90, true},  {313, 180, false},
        {313, 270, false}, {453, 270, true}, {453, 270, true}, {313, 360, false},
    };
    // The last symbol has index 7 with three branches before it: row 7 - 3 = 4, top 4 * 90 = 360.
    EXPECT_EQ(ArrangeSymbols(symbols, W), expected);
    EXPECT_EQ(symbols[2].Label, "KRAJ");
    EXPECT_EQ(symbols[5].Label, "T2");
    EXPECT_EQ(symbols[6].Label, "T3");
    EXPECT_EQ(symbols[7].Label, "");
    EXPECT_EQ(ArrangeSymbols(symbols, 141)[0].Left, 0);   // (141 - 140) div 2
    EXPECT_EQ(ArrangeSymbols(symbols, 100)[0].Left, -20);  // narrower than the column: truncation toward zero
}

}  // namespace

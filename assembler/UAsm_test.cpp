// Tests of the assembler's entries over files: source, message file and hostile input.
#include "UAsmTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// A scratch directory of its own for each test that needs files.
class AssembleFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test programs that run at the same time out of
        // each other's files.
        dir_ = fs::temp_directory_path() /
               ("zorvik-asm-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps the CR LF bytes as given. The temporary stream is closed at the end of
        // this statement, so the file is complete when its path is returned. An existing file is
        // replaced.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }

    fs::path dir_;
};
}  // namespace

TEST_F(AssembleFileTest, AnUnreadableSourceIsAnErrorNotAnEmptyCleanListing)
{
    ASSERT_FALSE(Assemble("END").Errors);   // leaves a model behind
    // A directory is a case of its own because on some platforms it can be opened like a file and
    // fails only when read.
    fs::create_directory(dir_ / "folder.gps");
    for (const std::string& source : {(dir_ / "none.gps").string(), (dir_ / "folder.gps").string()}) {
        SCOPED_TRACE(source);
        std::unique_ptr<TMSLst> listing;
        EXPECT_TRUE(AssembleFile(source, (dir_ / "GPSSASM.ERR").string(), listing));
        EXPECT_EQ(listing->Text(), Listing({"GPSS/DRALO - Assembler  Ver. 4.0, 2003", std::string(37, '-'),
                                            "*** Source file " + source + " can not be opened",
                                            std::string(36, '-'), "Error detected", ""}));
        // The model left by the first assembly must be gone, or a caller could go on with
        // statements of another source.
        EXPECT_EQ(AssembledModel().StatementCount(), 0);
    }
}

TEST_F(AssembleFileTest, TheMessageIsLineNOfTheMessageFile)
{
    fs::path model = Write("m.gps", "SEIZE  1\r\nEND\r\n");
    std::string messages;
    for (int n = 1; n <= 59; ++n)
        messages += "text of " + std::to_string(n) + (n == 27 ? std::string(80, '!') : "") + "\r\n";
    fs::path errFile = Write("GPSSASM.ERR", messages);
    std::unique_ptr<TMSLst> listing;
    EXPECT_TRUE(AssembleFile(model.string(), errFile.string(), listing));
    EXPECT_EQ((*listing)[listing->Count() - 2], "text of 27" + std::string(54, '!'));   // cut at 64

    Write("GPSSASM.ERR", "one\r\ntwo\r\n");   // shorter than the error number
    EXPECT_TRUE(AssembleFile(model.string(), errFile.string(), listing));
    EXPECT_EQ((*listing)[listing->Count() - 3], "Error detected");
    // When the message file can be read but has too few lines, an empty message line still follows
    // the verdict. Without a readable file that line is left out, as the next test shows.
    EXPECT_EQ((*listing)[listing->Count() - 2], "");
}

TEST_F(AssembleFileTest, AMissingMessageFileKeepsTheListing)
{
    fs::path model = Write("m.gps", "SEIZE  1\r\nEND\r\n");
    for (const fs::path& messages : {dir_ / "absent.ERR", dir_}) {
        SCOPED_TRACE(messages.string());
        std::unique_ptr<TMSLst> listing;
        EXPECT_TRUE(AssembleFile(model.string(), messages.string(), listing));
        // The second blank after SEIZE is character 7, so 7 characters are shown and the caret has
        // 7 + 8 = 15 blanks.
        EXPECT_EQ(listing->Text(), Listing({"GPSS/DRALO - Assembler  Ver. 4.0, 2003", std::string(37, '-'),
                                            "   1|***  SEIZE  ", "               ^ Error   27", std::string(36, '-'),
                                            "Error detected", ""}));
    }
}

TEST_F(AssembleFileTest, AssembleModelReadsBaseNameDotGpsFromTheCurrentDirectory)
{
    // AssembleModel appends ".gps" to the name it gets, so the empty name reads this file.
    Write(".gps", "GENERATE 5\r\nTERMINATE 1\r\nSTART 1\r\nEND\r\n");
    Write("GPSSASM.ERR", "first\r\n");
    // An empty source gives error 1, which selects the first line of the message file.
    Write("shop.gps", "");
    fs::path before = fs::current_path();
    fs::current_path(dir_);
    std::unique_ptr<TMSLst> clean, faulty;
    bool cleanResult = AssembleModel("", clean);
    bool faultyResult = AssembleModel("shop", faulty);
    // The old directory is restored before the checks and before TearDown, which removes the
    // directory that was current during the calls.
    fs::current_path(before);
    EXPECT_FALSE(cleanResult);
    EXPECT_EQ(AssembledModel().StatementCount(), 0);   // the later, faulty assembly replaced the model
    EXPECT_TRUE(faultyResult);
    EXPECT_EQ((*faulty)[faulty->Count() - 2], "first");
}

TEST(HostileSource, EveryInputEndsInAListingWithItsFirstErrorOrClean)
{
    std::string millionLines;
    for (int i = 0; i < 1000000; ++i)
        millionLines += "\n";
    std::string manyStatements;
    for (int i = 0; i < 1600; ++i)
        manyStatements += "ADVANCE 1\r\n";
    // 13 characters and 239 parentheses make exactly 252, the longest line accepted, so the
    // nesting is reached and not error 2.
    std::string deep = "VVV VARIABLE " + std::string(239, '(');
    // The NUL cases state their length, since a string built from the bare literal would end at
    // the first NUL. The huge lines are cut to 255 characters, still above 252, so they give error
    // 2 whatever follows.
    struct {
        const char* Name;
        std::string Source;
        int Error;
    } cases[] = {
        {"NUL bytes", std::string("SEIZE 1\0\0\r\nEND", 15), 9},
        {"NUL first", std::string("\0END", 4), 18},
        {"binary", "\xff\xfe\x80\x01\r\n", 18},
        {"lone CR", "GENERATE 1\rTERMINATE 1\rEND\r", 0},
        {"huge line", std::string(100000, 'A') + "\r\nEND", 2},
        {"huge line of blanks", std::string(100000, ' ') + "END", 2},
        {"a million blank lines, no END", millionLines, 1},
        {"no END", "GENERATE 1\r\nTERMINATE 1\r\n", 1},
        {"1501 statements", manyStatements, 35},
        {"deep parentheses", deep, 58},
        {"only label", "LABEL", 8},
        {"tabs only", std::string(60, '\t'), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAssembly a = Assemble(c.Source);
        EXPECT_EQ(a.Errors, c.Error != 0);
        EXPECT_EQ(a.Error, c.Error);
        // Stops the test before the index below, whose unsigned subtraction would wrap round on a
        // listing that is too short.
        ASSERT_GE(a.Lines.size(), 3u);
        // After an error the message line stands between the verdict and the empty last line, so
        // the verdict is third from the end instead of second.
        EXPECT_EQ(a.Lines[a.Lines.size() - (c.Error ? 3 : 2)], c.Error ? "Error detected" : "No errors detected");
    }
}

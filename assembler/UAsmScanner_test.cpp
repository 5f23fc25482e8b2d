// Tests of the source reader and scanner: line ends, letters, tabs, the line limit and the first error.
#include "UAsmScanner.h"
#include "UAsmTestSupport.h"

#include <gtest/gtest.h>

namespace {
const std::string kBanner = "GPSS/DRALO - Assembler  Ver. 4.0, 2003";
// A rule of 37 hyphens follows the banner and one of 36 precedes the verdict, so the two lengths
// are kept apart.
const std::string kHyphens37(37, '-');
const std::string kHyphens36(36, '-');
}  // namespace

TEST(Scanner, LineBreaksOfEveryKindEndOneLine)
{
    TMSLst listing;
    // Three kinds of break and the end of the text close four lines. CR LF has to count once:
    // taken as two breaks, it would put an empty line between a and b.
    TScanner s("a\r\nb\nc\rd", listing);
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) {
        s.ReadSourceLine();
        lines.push_back(s.Line());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a   ", "b   ", "c   ", "d   "}));
    // The text is used up, so the fifth read reports error 1 instead of handing out a line.
    s.ReadSourceLine();
    EXPECT_EQ(s.ErrorNumber, 1);
}

TEST(Scanner, UpperCasesLettersOnlyAndStopsBeforeTheLastPaddingBlank)
{
    TMSLst listing;
    TScanner s("aZ{", listing);
    s.ReadSourceLine();
    std::string seen;
    for (int i = 0; i < 5; ++i) {
        s.NextChar();
        seen.push_back(s.Ch);
    }
    EXPECT_EQ(seen, "AZ{  ");
    EXPECT_EQ(s.ErrorNumber, 0);
    s.NextChar();   // the sixth step reaches the last padding blank
    EXPECT_EQ(s.ErrorNumber, 8);
    EXPECT_EQ(s.Ch, '*');
    EXPECT_EQ(s.Pos, 6);
}

TEST(Scanner, TabsCountAsFiveBlanksForTheLineLimit)
{
    // 50 tabs and 2 letters make 252 characters: accepted; one letter more is error 2.
    const std::string fits = std::string(50, '\t') + "AB", tooLong = fits + "C";
    TMSLst listing;
    TScanner ok(fits, listing);
    ok.ReadSourceLine();
    EXPECT_EQ(ok.ErrorNumber, 0);
    EXPECT_EQ(ok.PaddedLength(), 255);
    // These 253 characters are refused before any padding is added.
    TScanner refused(tooLong, listing);
    refused.ReadSourceLine();
    EXPECT_EQ(refused.ErrorNumber, 2);
}

TEST(Scanner, OnlyTheFirstErrorCounts)
{
    TMSLst listing;
    TScanner s("SEIZE", listing);
    s.ReadSourceLine();
    s.NextChar();
    EXPECT_FALSE(s.Fail(18));
    EXPECT_FALSE(s.Fail(9));
    EXPECT_EQ(s.ErrorNumber, 18);
    EXPECT_TRUE(s.Stop);
    EXPECT_TRUE(s.Result);
    // ReadSourceLine leaves "   1|" open and Fail completes it. With Pos at 1, one character is
    // shown and the caret is indented by 1 + 8 = 9 blanks; the second Fail writes nothing. The
    // final "" is the empty line left after the last WriteLn.
    EXPECT_EQ(listing.Text(), Listing({"   1|***  S", "         ^ Error   18", ""}));
}

TEST(Field4, RightAlignsAndLetsLongNumbersGrow)
{
    EXPECT_EQ(Field4(7), "   7");
    EXPECT_EQ(Field4(1500), "1500");
    // Five digits skip the padding branch, where 4 - 5 would wrap round as an unsigned number.
    EXPECT_EQ(Field4(12345), "12345");
}

TEST(SourceReader, EmptySourceIsErrorOneOnTheFirstLine)
{
    TAssembly a = Assemble("");
    EXPECT_TRUE(a.Errors);
    EXPECT_EQ(a.Text, Listing({kBanner, kHyphens37, "   1|***  ", "        ^ Error    1", kHyphens36,
                               "Error detected", "message 1", ""}));
}

TEST(SourceReader, EndAloneIsClean)
{
    TAssembly a = Assemble("END");
    EXPECT_FALSE(a.Errors);
    EXPECT_EQ(a.Text, Listing({kBanner, kHyphens37, "   1|     END   ", kHyphens36, "No errors detected", ""}));
    ASSERT_EQ(AssembledModel().StatementCount(), 1);
    EXPECT_EQ(AssembledModel().Statement(1).Kind, skControl);
    EXPECT_EQ(AssembledModel().Statement(1).StatementType, stEnd);
}

TEST(SourceReader, CommentsBlankLinesAndEchoKeepTheSourceCase)
{
    TAssembly a = Assemble(Source({"", "   ", "*Comment", "\t", "*x", " generate 10", "lbl\tterminate 1", "  end", "junk!"}));
    EXPECT_FALSE(a.Errors);
    // Blank lines are listed by number alone, and comments carry no statement number. The scan
    // upper-cases only Ch, so the echoed line keeps its case.
    EXPECT_EQ(a.Text, Listing({kBanner, kHyphens37, "   1|", "   2|", "   3|*Comment   ", "   4|",
                               "   5|*x   ", "   6|   1   generate 10   ", "   7|   2  lbl     terminate 1   ",
                               "   8|       end   ", kHyphens36, "No errors detected", ""}));
}

TEST(SourceReader, AStarBeyondTheFirstColumnIsNoComment)
{
    TAssembly a = Assemble(Source({" *x", "END"}));
    EXPECT_EQ(a.Error, 18);
    EXPECT_EQ(a.CaretPos, 2);
}

TEST(SourceReader, LineLimitIsCountedAfterTabExpansion)
{
    std::string longest = "END" + std::string(249, ' ');
    EXPECT_FALSE(Assemble(longest).Errors);
    TAssembly a = Assemble(longest + " ");
    EXPECT_EQ(a.Error, 2);
    EXPECT_EQ(a.CaretPos, 0);
    // The tab counts as 5, so 5 + 244 + 3 = 252 just fits; the next case has 253.
    EXPECT_FALSE(Assemble("\t" + std::string(244, ' ') + "END").Errors);
    EXPECT_EQ(Assemble("\t" + std::string(245, ' ') + "END").Error, 2);
}

TEST(SourceReader, ListingShowsTheLineUpToTheScanAndTheCaretUnderIt)
{
    std::string model = Source({"SIMULATE", "* a shop", "", "SEIZE MACH", "", "", "", "", "", "", "",
                                "ADVANCE 5,ABC"});
    TAssembly a = Assemble(model);
    ASSERT_GE(a.Lines.size(), 16u);
    EXPECT_EQ(a.Lines[5], "   4|   1  SEIZE MACH   ");
    EXPECT_EQ(a.Lines[13], "  12|***  ADVANCE 5,ABC ");
    // The statement has 13 characters and the scan stands at 14, on the first padding blank, which
    // gives 14 + 8 = 22 blanks. Source line n is at index n + 1, behind the banner and the rule.
    EXPECT_EQ(a.Lines[14], std::string(22, ' ') + "^ Error   22");
    EXPECT_EQ(a.Lines[15], kHyphens36);
}

TEST(SourceReader, NothingAfterEndIsReadOrListed)
{
    TAssembly a = Assemble(Source({"END", "ADVANCE 5,ABC", "\x01\x02"}));
    EXPECT_FALSE(a.Errors);
    // The six are banner, rule, the END line, rule, verdict and the empty last line.
    EXPECT_EQ(a.Lines.size(), 6u);
}

TEST(SourceReader, LineNumbersFromTenThousandPushTheLineRight)
{
    std::string model;
    for (int i = 0; i < 10000; ++i)
        model += "*\r\n";
    model += "END\r\n";
    TAssembly a = Assemble(model);
    EXPECT_FALSE(a.Errors);
    EXPECT_EQ(a.Lines[2 + 9999 - 1], "9999|*   ");
    EXPECT_EQ(a.Lines[2 + 10000], "10001|     END   ");
}

// Tests of the model text: its encoding, editor units, the listing's caret and the blocks' lines.
#include "MainWorkspaceText.h"

#include "UAsm.h"

#include <gtest/gtest.h>

namespace {

TLines Listing(const std::string& source)
{
    std::unique_ptr<TMSLst> listing;
    AssembleSource(source, [](int n) { return std::optional<std::string>("message " + std::to_string(n)); }, listing);
    return listing->Lines();
}

}   // namespace

TEST(ModelText, TheEncodingIsUtf8OnlyForValidUtf8BeyondAscii)
{
    struct Case {
        const char* what;
        TLines lines;
        TTextEncoding expected;
    };
    const Case cases[] = {
        {"ASCII only", {" GENERATE 10", "* plain"}, TTextEncoding::Windows1250},
        {"no lines", {}, TTextEncoding::Windows1250},
        {"Serbian letters in UTF-8", {"* \xc5\xa1\xc4\x91\xc4\x8d\xc4\x87\xc5\xbe", " END"}, TTextEncoding::Utf8},
        {"the same letters in Windows-1250", {"* \x9a\xf0\xe8\xe6\x9e"}, TTextEncoding::Windows1250},
        {"a letter beyond the basic plane", {"* \xf0\x9f\x98\x80"}, TTextEncoding::Utf8},
        {"an overlong slash", {"* \xc0\xaf"}, TTextEncoding::Windows1250},
        {"a surrogate", {"* \xed\xa0\x80"}, TTextEncoding::Windows1250},
        {"beyond U+10FFFF", {"* \xf4\x90\x80\x80"}, TTextEncoding::Windows1250},
        {"a sequence cut at the line's end", {"* \xc5"}, TTextEncoding::Windows1250},
        {"one UTF-8 line and one Windows-1250 line", {"* \xc5\xa1", "* \x9a"}, TTextEncoding::Windows1250},
        {"the five bytes Windows-1250 leaves undefined", {"* \x81\x83\x88\x90\x98"}, TTextEncoding::Windows1250},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodingOf(c.lines), c.expected) << c.what;
}

TEST(ModelText, EditorUnitsCountLettersNotBytes)
{
    const std::string line = "a\xc5\xa1" "b\xf0\x9f\x98\x80" "c";   // a š b (a letter beyond the plane) c
    EXPECT_EQ(UnitsOf(line, 1, TTextEncoding::Utf8), 1);
    EXPECT_EQ(UnitsOf(line, 4, TTextEncoding::Utf8), 3);
    EXPECT_EQ(UnitsOf(line, 8, TTextEncoding::Utf8), 5);   // a surrogate pair counts two
    EXPECT_EQ(UnitsOf(line, 100, TTextEncoding::Utf8), 6);
    EXPECT_EQ(UnitsOf(line, 4, TTextEncoding::Windows1250), 4);
}

TEST(ModelText, TheListingErrorPointsJustAfterTheCharacterUnderTheCaret)
{
    struct Case {
        const char* what;
        TLines source;
        TTextEncoding encoding;
        TSourcePlace expected;
    };
    const Case cases[] = {
        // the scan stops on the blank after ABC: the cursor goes to the end of the name
        {"a name where a constant belongs", {" SIMULATE", " ADVANCE 5,ABC", " END"}, TTextEncoding::Windows1250, {2, 14}},
        // a tab counts five in the listing and one in the editor
        // a tab counts five in the listing and one in the editor; the scan stood inside the second
        {"after a tab", {" SIMULATE", "\tADVANCE\t5,ABC", " END"}, TTextEncoding::Windows1250, {2, 8}},
        // the scan stops on the first byte of the letter, which no field may begin with
        {"at a UTF-8 letter", {"* \xc5\xa1", " SIMULATE", " SEIZE \xc5\xa1" "alter", " END"}, TTextEncoding::Utf8, {3, 7}},
        {"after the last field", {" SIMULATE", " GENERATE", " END"}, TTextEncoding::Windows1250, {2, 9}},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const std::string& line : c.source)
            text += line + "\r\n";
        const TLines listing = Listing(text);
        const std::optional<int> errorLine = ListingErrorLine(listing);
        ASSERT_TRUE(errorLine) << c.what;
        EXPECT_EQ(listing[static_cast<size_t>(*errorLine) + 1].find("^ Error"),
                  listing[static_cast<size_t>(*errorLine) + 1].find_first_not_of(' '));
        const std::optional<TSourcePlace> place = ListingErrorPlace(listing, c.source, c.encoding);
        ASSERT_TRUE(place) << c.what;
        EXPECT_EQ(*place, c.expected) << c.what << ": line " << place->Line << ", column " << place->Column;
    }
}

TEST(ModelText, AListingWithoutErrorPointsNowhere)
{
    const TLines listing = Listing(" SIMULATE\r\n GENERATE 10\r\n TERMINATE 1\r\n START 1\r\n END\r\n");
    EXPECT_FALSE(ListingErrorLine(listing));
    EXPECT_FALSE(ListingErrorPlace(listing, {}, TTextEncoding::Utf8));
    // a comment that looks like an error line is none without a caret line below it
    EXPECT_FALSE(ListingErrorLine({"   1|***  not an error", "   2|      END   "}));
}

TEST(ModelText, TheShownCaretStandsUnderTheSameLetter)
{
    const std::string errorLine = "   3|***  \xc5\xa1\xc4\x91\xc4\x8d GENERATE 1;";
    const std::string caretLine = std::string(23, ' ') + "^ Error   10";
    const TLines listing = {"   1|* x", errorLine, caretLine, "Error detected"};
    const TLines shown = ListingAsShown(listing, TTextEncoding::Utf8);
    ASSERT_EQ(shown.size(), listing.size());
    EXPECT_EQ(shown[2], std::string(20, ' ') + "^ Error   10");   // three letters of two bytes each
    EXPECT_EQ(shown[1], errorLine);
    EXPECT_EQ(ListingAsShown(listing, TTextEncoding::Windows1250), listing);
}

TEST(ModelText, BlocksAreFoundOnTheirSourceLines)
{
    const TLines listing = Listing("* blocks\r\n SIMULATE\r\n GENERATE 10\r\n\r\nLAB ADVANCE 5\r\n"
                                   "HALL STORAGE 2\r\n TERMINATE 1\r\n START 1\r\n END\r\n");
    EXPECT_EQ(BlockSourceLines(listing), (std::map<int, int>{{1, 3}, {2, 5}, {3, 7}}));
}

TEST(ModelText, AResultTableBecomesSpreadsheetText)
{
    TResultTable table;
    table.SetSize(3, 3);
    table.Cells = {{"Red", "Prosecni sadrzaj", "Napomena"}, {"1", "0,75", "a \"b\""}, {"2", "1.5"}};
    EXPECT_EQ(ResultTableText(table, '\t'), "Red\tProsecni sadrzaj\tNapomena\r\n1\t0,75\ta \"b\"\r\n2\t1.5\t\r\n");
    EXPECT_EQ(ResultTableText(table, ','),
              "Red,Prosecni sadrzaj,Napomena\r\n1,\"0,75\",\"a \"\"b\"\"\"\r\n2,1.5,\r\n");
}

// Tests of the report's number formats: padding, reals with three decimals and the grids' reals.
#include "UReportFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

class ReportFormat : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(ReportFormat, PadLeftGivesWidthPlusOneCharactersOrTheTextUnchanged)
{
    struct Case { const char* text; int width; const char* padded; };
    const Case cases[] = {
        {"7", 3, "   7"},
        {"123", 3, " 123"},          // exactly the width: one space still precedes it
        {"1234", 3, "1234"},         // longer: unchanged, no truncation
        {"", 2, "   "},
        {"-12", 5, "   -12"},
        {"abc", 0, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PadLeft(c.text, c.width), c.padded);
    }
}

TEST_F(ReportFormat, FHasThreeDecimalsAndNoLeadingZero)
{
    struct Case { double x; const char* text; };
    const Case cases[] = {
        {0.5, ".500"},
        {12.25, "12.250"},
        {-0.5, "-.500"},
        {0, ".000"},
        {1, "1.000"},
        {10, "10.000"},
        {-3.75, "-3.750"},
        {123456789.0, "123456789.000"},
        // exact binary ties go to even, as printf rounds them
        {0.0625, ".062"},
        {0.1875, ".188"},
        {2.0625, "2.062"},
        {-0.0625, "-.062"},
        // not a tie in binary: 0.0005 lies a little above the half
        {0.0005, ".001"},
        {1.0005, "1.000"},            // and 1.0005 a little below
        {0.9995, "1.000"},            // above the half as stored: a carry into the integer part
        // a negative value that rounds to zero keeps its sign
        {-0.0001, "-.000"},
        {-0.0004999, "-.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(FormatF(c.x), c.text);
    }
}

TEST_F(ReportFormat, FOfValuesThatAreNotNumbersIsWhatPrintfWrites)
{
    EXPECT_EQ(FormatF(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(FormatF(1e300).size(), 301u + 4u);   // the whole integer part, then ".000"
}

TEST_F(ReportFormat, GridRealsRoundThenDropTrailingZeros)
{
    struct Case { double x; int decimals; const char* text; };
    const Case cases[] = {
        {12, 2, "12"},
        {0.75, 2, "0.75"},
        {0.5, 3, "0.5"},
        {1.0 / 3, 3, "0.333"},
        {2.0 / 3, 2, "0.67"},
        {100, 3, "100"},
        {12.3456, 2, "12.35"},
        {12.3456, 3, "12.346"},
        {0.125, 2, "0.12"},           // exact tie: to even
        {0.375, 2, "0.38"},
        {0.0625, 3, "0.062"},
        {2.675, 2, "2.67"},           // 2.675 is stored a little below the half
        {-1.5, 2, "-1.5"},
        {-0.001, 2, "0"},             // never "-0"
        {-0.0004, 3, "0"},
        {-0.005, 2, "-0.01"},         // stored a little beyond the half
        {0, 3, "0"},
        {123456.789, 2, "123456.79"},
        {99.999, 2, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " to " << c.decimals);
        EXPECT_EQ(FormatGridReal(c.x, c.decimals), c.text);
    }
}

TEST_F(ReportFormat, FieldsPadTheirNumbers)
{
    EXPECT_EQ(Field(5, 3), "   5");
    EXPECT_EQ(Field(-42, 3), " -42");
    EXPECT_EQ(Field(2147483647, 7), "2147483647");
    EXPECT_EQ(FieldF(0.5, 9), "      .500");
    EXPECT_EQ(FieldF(-1234567.5, 9), "-1234567.500");
}

} // namespace

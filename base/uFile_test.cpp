// Tests of the line list and of splitting text into lines.
#include "uFile.h"

#include <gtest/gtest.h>

TEST(TMSLst, WriteAndWriteLnBuildLinesWithAnOpenLastLine)
{
    TMSLst list;
    list.Write("GPSS");
    list.Write("/DRALO");
    list.WriteLn(" - Assembler");
    list.WriteLn("---");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], "GPSS/DRALO - Assembler");
    EXPECT_EQ(list[1], "---");
    EXPECT_EQ(list[2], "");
    // The open last line is empty yet gets its CR LF too, hence two line ends after the dashes.
    EXPECT_EQ(list.Text(), "GPSS/DRALO - Assembler\r\n---\r\n\r\n");
}

TEST(TMSLst, WriteLnOfEmptyTextEndsTheCurrentLine)
{
    TMSLst list;
    list.WriteLn();
    list.WriteLn();
    // The first call makes the empty first line and opens the second; the next call opens the
    // third.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Text(), "\r\n\r\n\r\n");
}

TEST(SplitLines, EachKindOfLineEndCountsOnce)
{
    struct Case { const char* text; std::vector<std::string> lines; };
    // In "a\n\r\nb" the LF ends a, then CR LF ends an empty line, so b comes third.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

TEST(SplitLines, KeepsNulAndHighBytes)
{
    // The length is given because a plain C string would stop at the NUL after a.
    std::string text("a\0b\xE8\r\n", 6);
    auto lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("a\0b\xE8", 4));
}

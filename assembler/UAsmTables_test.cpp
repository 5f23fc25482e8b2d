// Tests of the code tables and of names filled or cut to their length.
#include "UAsm.h"

#include <gtest/gtest.h>

TEST(CodeTables, BlockTypesAreTheNineteen)
{
    std::vector<int> blocks;
    for (int t = 1; t <= kStatementTypeCount; ++t)
        if (IsBlockType(t))
            blocks.push_back(t);
    EXPECT_EQ(blocks, (std::vector<int>{1, 2, 4, 6, 8, 9, 11, 12, 13, 14, 15, 16, 18, 19, 24, 25, 26, 27, 28}));
    EXPECT_STREQ(kStatementInfo[stVariable].Name, "VARIABLE");
    EXPECT_STREQ(kSnaInfo[snaX].Name, "X ");
}

TEST(Names, PadAndTrim)
{
    EXPECT_EQ(NameText(MakeName("MACH")), "MACH");
    // Sixteen letters go in and the first 12 come back.
    EXPECT_EQ(NameText(MakeName("ABCDEFGHIJKLMNOP")), "ABCDEFGHIJKL");
    EXPECT_TRUE(IsBlankName(MakeName("")));
}

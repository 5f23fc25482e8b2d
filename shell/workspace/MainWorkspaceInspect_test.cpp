// The lines of a model's blocks, read from its listing.
#include "MainWorkspaceInspect.h"

#include "UAsm.h"

#include <gtest/gtest.h>

TEST(BlockLines, EveryBlockStatementsLineAndNoOther)
{
    // a comment, a definition with a numeric label, a labelled block, control statements
    const std::string source = "* a shop\r\n SIMULATE\r\n2 STORAGE 3\r\nDOOR GENERATE 5\r\n ENTER 2\r\n"
                               "* waits\r\n ADVANCE 4\r\n LEAVE 2\r\n TERMINATE 1\r\n START 10\r\n END\r\n";
    std::unique_ptr<TMSLst> listing;
    ASSERT_FALSE(AssembleSource(source, [](int) { return std::optional<std::string>(""); }, listing));
    EXPECT_EQ(BlockLines(listing->Lines()),
              (std::map<int, std::int32_t>{{4, 1}, {5, 2}, {7, 3}, {8, 4}, {9, 5}}));
    EXPECT_TRUE(BlockLines({"GPSS/DRALO", "-----", "", "No errors detected", "12|x", "  |   3 A"}).empty());
}

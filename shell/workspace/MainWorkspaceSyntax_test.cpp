// Tests of the editor's GPSS colours: the fields of each kind of line, every word of the tables.
#include "MainWorkspaceSyntax.h"

#include "UAsm.h"

#include <gtest/gtest.h>

namespace {

/// The line with every classed run marked: L label, O operation, S SNA, N number, C comment.
std::string Marked(std::string_view line)
{
    std::string marks(line.size(), '.');
    for (const TGpssSpan& s : GpssSpans(line)) {
        const char mark = "LOSNC"[static_cast<int>(s.Class)];
        for (int i = s.Start; i < s.Start + s.Length; ++i)
            marks[static_cast<size_t>(i)] = mark;
    }
    return marks;
}

}   // namespace

TEST(GpssSyntax, EachKindOfLineIsColouredByItsFields)
{
    struct Case {
        const char* line;
        const char* marks;
    };
    const Case cases[] = {
        {"* a comment line, GENERATE 10", "CCCCCCCCCCCCCCCCCCCCCCCCCCCCC"},
        {"        GENERATE 10,FN$EXPO", "........OOOOOOOO.NN.SS....."},
        {"BANK    QUEUE    LINE", "LLLL....OOOOO........"},
        {"        TEST L   Q$LINE,5,AWAY", "........OOOO.....S......N....."},
        {"        ADVANCE  C1,M1 wait here", "........OOOOOOO..SS.SS.CCCCCCCCC"},
        {"        SIMULATE  the rest is a remark", "........OOOOOOOO..CCCCCCCCCCCCCCCCCCCC"},
        {"0,0/.5,10/.9,40", "N.N.NN.NN.NN.NN"},
        {"EXPO     FUNCTION RN1,C3", "LLLL.....OOOOOOOO.SSN..."},
        {"        generate 10,5", "........OOOOOOOO.NN.N"},
        {"        SAVEVALUE X1,P2", "........OOOOOOOOO.SN.SN"},
        {"        SEIZE    QUEUE1", "........OOOOO.........."},   // a statement word inside a name
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Marked(c.line), c.marks) << c.line;
}

TEST(GpssSyntax, EveryWordOfTheAssemblersTablesIsKnown)
{
    for (int type = 1; type <= kStatementTypeCount; ++type)
        EXPECT_EQ(StatementTypeOf(kStatementInfo[static_cast<size_t>(type)].Name), type);
    for (int code = 1; code <= kSnaCount; ++code) {
        std::string name = kSnaInfo[static_cast<size_t>(code)].Name;
        if (name.back() == ' ')
            name.pop_back();
        EXPECT_EQ(SnaCodeOf(name), code) << name;
    }
    EXPECT_EQ(StatementTypeOf("GENERATES"), 0);
    EXPECT_EQ(SnaCodeOf("ZZ"), 0);
}

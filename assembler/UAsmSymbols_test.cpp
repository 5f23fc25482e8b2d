// Tests of the symbol numbering and the symbol report.
#include "UAsmTestSupport.h"

#include <gtest/gtest.h>

namespace {
const std::string kEnd = std::string(36, '-');

std::string Undefined(const std::string& word, const std::string& name)
{
    // Names are filled to 12 characters, as in the symbol report. A name longer than 12 must not
    // be passed, because the unsigned subtraction would wrap round.
    return "*** FATAL error * " + word + " " + name + std::string(12 - name.size(), ' ') + "  not specified";
}
}  // namespace

TEST(Numbering, NamesTakeTheLowestNumbersThatNoEntryHolds)
{
    TAssembly a = Assemble(Source({"SEIZE MACH", "SEIZE 2", "SEIZE DESK", "SEIZE 1", "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    const TAssembledModel& m = AssembledModel();
    // Numbers 1 and 2 are held by SEIZE 1 and SEIZE 2, so MACH gets 3 and DESK 4. SEIZE 1 comes
    // after both names and still counts, which works only because numbering waits for END.
    // Statements and operands are counted from 1 here.
    EXPECT_EQ(m.Statement(1).Operands[1].Ref.Number, 3);
    EXPECT_EQ(m.Statement(3).Operands[1].Ref.Number, 4);
    EXPECT_EQ(a.Text, Listing({"GPSS/DRALO - Assembler  Ver. 4.0, 2003", std::string(37, '-'),
                               "   1|   1  SEIZE MACH   ", "   2|   2  SEIZE 2   ", "   3|   3  SEIZE DESK   ",
                               "   4|   4  SEIZE 1   ", "   5|     END   ", "",
                               "Facility symbols and corresponding numbers", "   3:    MACH        ",
                               "   4:    DESK        ", kEnd, "No errors detected", ""}));
}

TEST(Numbering, ReportListsEveryClassWithNamesInClassOrder)
{
    TAssembly a = Assemble(Source({"QUEUE LINE", "QUEUE 1", "LINK CHN,FIFO", "LOGIC S SWI", "ENTER DOCK",
                                   "TABULATE TAB", "ADVANCE V$VAR", "ADVANCE FN$FUN", "SAVEVALUE SAV,1",
                                   "DOCK STORAGE 2", "TAB TABLE M1,1,1,2", "VAR VARIABLE 1", "FUN FUNCTION RN1,C1",
                                   "0,0", "INITIAL X$SAV,0", "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    // Skips banner, rule and the 16 source lines, leaving the report. Its order is that of the
    // symbol classes, not of first use. Facility has no names here and so gets no heading; LINE
    // gets 2 because QUEUE 1 holds 1.
    std::vector<std::string> report(a.Lines.begin() + 18, a.Lines.end());
    EXPECT_EQ(report, (std::vector<std::string>{
                          "", "Chains symbols and corresponding numbers", "   1:    CHN         ",
                          "", "Function symbols and corresponding numbers", "   1:    FUN         ",
                          "", "Logic symbols and corresponding numbers", "   1:    SWI         ",
                          "", "Savevalue symbols and corresponding numbers", "   1:    SAV         ",
                          "", "Storage symbols and corresponding numbers", "   1:    DOCK        ",
                          "", "Queue symbols and corresponding numbers", "   2:    LINE        ",
                          "", "Table symbols and corresponding numbers", "   1:    TAB         ",
                          "", "Variable symbols and corresponding numbers", "   1:    VAR         ",
                          kEnd, "No errors detected", ""}));
    // A name behind an SNA such as V$ has its number in Arg, while a plain entity name has it in
    // Ref. A defining statement carries the number of its own entity in Number.
    const TAssembledModel& m = AssembledModel();
    EXPECT_EQ(m.Statement(7).Operands[1].Arg.Number, 1);   // V$VAR
    EXPECT_EQ(m.Statement(8).Operands[1].Arg.Number, 1);   // FN$FUN
    EXPECT_EQ(m.Statement(10).Number, 1);                  // DOCK STORAGE
}

TEST(Numbering, UndefinedNamesEachGetALineAndMakeTheModelFaulty)
{
    TAssembly a = Assemble(Source({"TRANSFER ,NOWHERE", "RELEASE CLERK", "SAVEVALUE X$SUM,1", "UNLINK CHN,NOWHERE,1",
                                   "ADVANCE P$ANY,RN$ANY", "ADVANCE V$NOVAR", "END"}));
    EXPECT_TRUE(a.Errors);
    // Undefined names are found after END and produce no caret line, so the helper finds no error
    // number although the model is faulty.
    EXPECT_EQ(a.Error, 0);
    std::vector<std::string> tail(a.Lines.begin() + 9, a.Lines.end());
    // Lines follow the order of statements and operands, and NOWHERE appears once for each of its
    // two uses. P$ANY and RN$ANY give no line, since the SNA table marks P and RN as not looked
    // up.
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "", Undefined("Block", "NOWHERE"),
                        "", Undefined("Facilty", "CLERK"),
                        "", Undefined("Savevalue", "SUM"),
                        "", Undefined("Chain", "CHN"),
                        "", Undefined("Block", "NOWHERE"),
                        "", Undefined("Variable", "NOVAR"),
                        kEnd, "Error detected", ""}));
}

TEST(Numbering, NamesMayBeUsedBeforeTheirDefinition)
{
    TAssembly a = Assemble(Source({"TRANSFER ,LAST", "ENTER DOCK", "GATE SNF DOCK,LAST", "TEST E S$DOCK,W$LAST",
                                   "LAST TERMINATE 1", "DOCK STORAGE 2", "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    const TAssembledModel& m = AssembledModel();
    // LAST labels the fifth block, so each reference to it resolves to 5, whether through a plain
    // name or through W$.
    EXPECT_EQ(m.Statement(1).Operands[2].Ref.Number, 5);
    EXPECT_EQ(m.Statement(2).Operands[1].Ref.Number, 1);
    // The condition word SNF takes operand 1, which moves DOCK to 2 and LAST to 3; the E of TEST
    // does the same below.
    EXPECT_EQ(m.Statement(3).Operands[2].Ref.Number, 1);
    EXPECT_EQ(m.Statement(3).Operands[3].Ref.Number, 5);
    EXPECT_EQ(m.Statement(4).Operands[2].Arg.Number, 1);
    EXPECT_EQ(m.Statement(4).Operands[3].Arg.Number, 5);
}

TEST(Numbering, VariableElementsAreResolved)
{
    TAssembly a = Assemble(Source({"SEIZE 3", "SEIZE BUSY", "TOT VARIABLE FR$BUSY+X$NONE", "END"}));
    EXPECT_TRUE(a.Errors);
    // Elements count from 0, unlike Operands. Only facility 3 is held by number, so BUSY gets 1.
    EXPECT_EQ(AssembledModel().Statement(3).Elements[0].Operand.Arg.Number, 1);
    // Counted from the end: the empty last line, the verdict, the rule, then the line for NONE.
    EXPECT_EQ(a.Lines[a.Lines.size() - 4], Undefined("Savevalue", "NONE"));
}

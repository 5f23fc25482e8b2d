// Tests of the statement parser: words, numbers, operands and the block statements.
#include "UAsmTestSupport.h"

#include <gtest/gtest.h>

namespace {
// One row of the table below: a model that has to stop with the given error at the given column of
// the line being read.
struct TErrorCase {
    std::string Source;   // the model; END is appended
    int Error;
    // Columns count from 1, and the caret may stand past the text: ADVANCE 5,ABC has 13 characters
    // but fails at 14, the blank that ended the word.
    int CaretPos;         // the scan position when the error was found
};

// The prefix is 13 characters and the expression 51, so the caret of error 59 is expected at 65,
// just after the last constant.
std::string Long51Elements()
{
    std::string e = "1";
    for (int i = 0; i < 25; ++i)
        e += "+1";
    return "VVV VARIABLE " + e;   // 26 constants and 25 operators: 51 elements
}

// Near-identical rows pin down when a check runs. SEIZE *26 fails at 10 because the whole number
// is read before its range is tested. LINK 1,FI ends with error 8 when the line runs out, while
// LINK 1,FIF, one character longer, reaches the comparison and gets 37. In rows of several lines
// the earlier lines only set up the state that makes the last one fail, such as a label already in
// use.
const TErrorCase kErrorCases[] = {
    {std::string(253, ' '), 2, 0},
    {"GATE ABCDEFGHIJKL 1", 3, 17},
    {"1234 SEIZE 1", 5, 4},
    {"SEIZE *26", 6, 10},
    {"SEIZE *0", 6, 9},
    {"ASSIGN 1,P*100", 6, 15},
    {"GATE U 1,1501", 7, 14},
    {"TEST E 1,2,1501", 7, 16},
    {"UNLINK 1,1501,ALL", 7, 14},
    {"ABCDEFGHIJKLM SEIZE 1", 8, 13},
    {"LABEL", 8, 8},
    {"LINK 1,FI", 8, 12},
    {"LINK 1,FIF", 37, 12},
    {"SEIZE 1,2", 9, 8},
    {"ADVANCE 1, ", 9, 11},
    {"SEIZE\t1", 27, 7},
    {"MARK,", 9, 5},
    {"ABC\x01SEIZE 1", 9, 4},
    {"TEST E 1 2", 10, 9},
    {"LINK 1 FIFO", 10, 7},
    {"INITIAL Y1,5", 11, 9},
    {"CLEAR X1,Y2", 11, 10},
    {"UNLINK 1,2,3;", 12, 13},
    {"AB SEIZE 1", 13, 3},
    {"CLEAR X$A,X$B", 13, 10},
    {"TRANSFER .5,ABC, X", 14, 17},
    {"1 2", 15, 3},
    {"ADVANCE 1234567890", 16, 18},
    {"ABC SEIZ 1", 17, 9},
    {"Q1 SEIZE 1", 17, 2},
    {"+SEIZE", 18, 1},
    {"SEIZE #", 18, 7},
    {"STORAGE 5", 19, 8},
    {"TRANSFER .X", 20, 11},
    {"SEIZE END", 21, 10},
    {"ADVANCE Q$GATE", 21, 15},
    {"LOGIC S ", 21, 9},
    {"ADVANCE 5,ABC", 22, 14},
    {"ADVANCE *1", 23, 9},
    {"ASSIGN 1*2", 23, 9},
    {"TRANSFER BOTX,A", 23, 14},
    {"TRANSFER 5", 23, 10},
    {"ABC START 1", 24, 10},
    {"START 100,XY", 23, 13},
    {"CLEAR X*1", 25, 10},
    {"CLEAR X251", 26, 11},
    {"SEIZE  1", 27, 7},
    {"ADVANCE ,1", 27, 9},
    {"GENERATE FN*2", 28, 14},
    {"QUEUE 51", 29, 9},
    {"DEPART 51", 29, 10},
    {"ASSIGN ABC,1", 30, 11},
    {"ASSIGN *1,1", 30, 10},
    {"ASSIGN 0,1", 30, 9},
    {"SEIZE 51", 31, 9},
    {"GENERATE 10,,,,128", 32, 19},
    {"5 SEIZE 1", 33, 8},
    {"ABC SEIZE 1\r\nABC RELEASE 1", 34, 12},
    {"GATE XX 1", 36, 8},
    {"TEST  1,2", 36, 6},
    {"LOGIC Q 1", 36, 8},
    {"LINK 1,FOFO", 37, 12},
    {"LINK 1,X", 37, 8},
    {"UNLINK 1,2,ALX", 38, 14},
    {"FUN FUNCTION RN1,C1\r\n+1,2", 39, 1},
    {"LINK 51,FIFO", 40, 8},
    {"UNLINK 51,2,1", 40, 10},
    {"51 STORAGE 5", 41, 11},
    {"ENTER 51", 41, 9},
    {"STO STORAGE 1\r\nSTO STORAGE 2", 42, 12},
    {"INITIAL X1,1\r\nINITIAL X1,2", 42, 11},
    {"ABC INITIAL X1,5", 43, 12},
    {"INITIAL X251,5", 44, 13},
    {"LOGIC S 251", 46, 12},
    {"51 TABLE M1,1,1,1", 47, 9},
    {"TABULATE 51", 47, 12},
    {"TTT TABLE M1,1,1,2\r\nTTT TABLE M1,1,1,2", 48, 10},
    {"TTT TABLE Q*1,1,1,2", 49, 14},
    {"TTT TABLE 5,1,1,2", 22, 12},
    {"TTT TABLE ABC,1,1,2", 22, 14},
    {"31 FUNCTION RN1,C1", 50, 12},
    {"FFF FUNCTION RN1,C1\r\n0,0\r\nFFF FUNCTION RN1,C1", 51, 13},
    {"FFF FUNCTION RN1,E2", 52, 18},
    {"FFF FUNCTION RN1,C2\r\n0,0;1,1", 53, 4},
    {"FFF FUNCTION RN1,C41", 54, 21},
    {"FFF FUNCTION P*1,C2", 55, 17},
    {"VVV VARIABLE 1\r\nVVV VARIABLE 2", 56, 13},
    {"51 VARIABLE 1", 57, 12},
    {"VVV VARIABLE (1+2", 58, 18},
    {Long51Elements(), 59, 65},
};
}  // namespace

TEST(StatementErrors, EachErrorWithItsCaret)
{
    for (const TErrorCase& c : kErrorCases) {
        // All rows share the same assertions, so the trace is what tells which source failed.
        SCOPED_TRACE(c.Source);
        TAssembly a = Assemble(c.Source + "\r\nEND\r\n");
        EXPECT_TRUE(a.Errors);
        EXPECT_EQ(a.Error, c.Error);
        EXPECT_EQ(a.CaretPos, c.CaretPos);
        // The next line indexes from the end, and with fewer than two lines the unsigned
        // subtraction would wrap. A failure here ends the whole test, not just this row.
        ASSERT_GE(a.Lines.size(), 2u);
        EXPECT_EQ(a.Lines[a.Lines.size() - 2], "message " + std::to_string(c.Error));
    }
}

TEST(StatementErrors, AFullTableIsTheErrorOfItsStatement)
{
    std::string model;
    // Fifty different names, FAC0 to FAC49, each add one facility and fill the table.
    for (int i = 0; i < 50; ++i)
        model += "SEIZE FAC" + std::to_string(i) + "\r\n";
    // FindOrAdd searches the table before it asks whether there is room, so a full table still
    // accepts a name it holds.
    EXPECT_FALSE(Assemble(model + "SEIZE FAC7\r\nEND").Errors);   // a known name adds nothing
    TAssembly a = Assemble(model + "SEIZE MORE\r\nEND");
    // SEIZE hands FindOrAdd the same code that it uses for a facility number above 50.
    EXPECT_EQ(a.Error, 31);
    EXPECT_EQ(a.CaretPos, 11);
}

TEST(StatementErrors, TheStatementAfterFifteenHundredIsRefused)
{
    std::string model;
    // END counts as a statement too, so 1499 blocks and END make exactly 1500.
    for (int i = 0; i < 1499; ++i)
        model += "MARK\r\n";
    EXPECT_FALSE(Assemble(model + "END").Errors);
    TAssembly a = Assemble(model + "MARK\r\nEND");
    EXPECT_EQ(a.Error, 35);
    // BuildStatement tests the limit before it appends, so the refused statement leaves the count
    // unchanged.
    EXPECT_EQ(AssembledModel().StatementCount(), 1500);
}

namespace {
// Assembles one line followed by END and returns its statement. The reference points into the
// model that the next assembly fills again, so finish with it before calling Assemble or Only once
// more.
const TStatement& Only(std::string_view line)
{
    TAssembly a = Assemble(std::string(line) + "\r\nEND");
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_FALSE(a.Errors) << a.Text;
    return AssembledModel().Statement(1);
}

void ExpectConstant(const TOperand& op, std::int32_t value)
{
    EXPECT_EQ(op.Kind, okConstant);
    EXPECT_EQ(op.Value, value);
}

// Checks a direct reference; the default empty name stands for an exit given by number or filled
// in as the next block.
void ExpectBlock(const TOperand& op, std::int32_t number, std::string_view name = "")
{
    EXPECT_EQ(op.Kind, okEntity);
    EXPECT_EQ(op.Ref.Indirect, 0);
    EXPECT_EQ(op.Ref.Number, number);
    EXPECT_EQ(NameText(op.Ref.Name), name);
}
}  // namespace

TEST(BlockStatements, DefaultsOfOmittedOperands)
{
    const TStatement& advance = Only("ADVANCE 5");
    EXPECT_EQ(advance.Kind, skBlock);
    EXPECT_EQ(advance.Number, 1);
    ExpectConstant(advance.Operands[1], 5);
    ExpectConstant(advance.Operands[2], 0);

    const TStatement& generate = Only("GENERATE 10");
    // Operands are numbered from 1, so the leading 0 in the array only lines its indexes up with
    // k.
    for (int k = 1; k <= 5; ++k)
        ExpectConstant(generate.Operands[k], (std::array{0, 10, 0, 0, 2147483647, 0}[k]));

    ExpectConstant(Only("TERMINATE").Operands[1], 0);
    ExpectConstant(Only("TERMINATE 1").Operands[1], 1);
}

TEST(BlockStatements, TransferModes)
{
    // Six blocks in front make the TRANSFER block 7, so its omitted exit must become 8.
    std::string six = "MARK\r\nMARK\r\nMARK\r\nMARK\r\nMARK\r\nMARK\r\n";
    ASSERT_FALSE(Assemble(six + "TRANSFER .25,,ABC\r\nABC MARK\r\nEND").Errors);
    const TStatement& fraction = AssembledModel().Statement(7);
    // The digits weigh 100, 10 and 1, so .25 gives 200 + 50.
    ExpectConstant(fraction.Operands[1], 250);
    ExpectBlock(fraction.Operands[2], 8);
    ExpectBlock(fraction.Operands[3], 8, "ABC");   // numbered after END

    ASSERT_FALSE(Assemble("MARK\r\nMARK\r\nMARK\r\nTRANSFER BOTH,,EXIT\r\nEXIT MARK\r\nEND").Errors);
    const TStatement& both = AssembledModel().Statement(4);
    // BOTH is stored as 1000, one above the largest fraction, 999, so the two share an operand
    // without clashing.
    ExpectConstant(both.Operands[1], 1000);
    ExpectBlock(both.Operands[2], 5);
    ExpectBlock(both.Operands[3], 5, "EXIT");

    ASSERT_FALSE(Assemble("TRANSFER ,NEXT\r\nNEXT MARK\r\nEND").Errors);
    const TStatement& jump = AssembledModel().Statement(1);
    ExpectConstant(jump.Operands[1], 0);
    ExpectBlock(jump.Operands[2], 2, "NEXT");
    // The unconditional form has no second exit: it stays an empty reference instead of becoming
    // the next block.
    EXPECT_TRUE(jump.Operands[3].Kind == okEntity && jump.Operands[3].Ref.IsEmpty());

    // From the fourth digit on the weight is 0, so .9999 is cut to 900 + 90 + 9 and not rounded
    // up.
    for (auto [written, kept] : {std::pair{".999", 999}, {".9999", 999}, {".0", 0}, {".5", 500}, {".125", 125}})
        ExpectConstant(Only(std::string("TRANSFER ") + written + ",1,2").Operands[1], kept);
}

TEST(BlockStatements, IndirectAndSnaOperandsRegisterNothing)
{
    const TStatement& seize = Only("SEIZE *3");
    EXPECT_EQ(seize.Operands[1].Kind, okEntity);
    EXPECT_EQ(seize.Operands[1].Ref.Indirect, 1);
    EXPECT_EQ(seize.Operands[1].Ref.ParamNo, 3);
    // FindOrAdd is called only for direct references, as the entity behind *3 is not known while
    // parsing.
    EXPECT_EQ(AssembledModel().Symbols[scFacility]->Count(), 0);

    // nothing defines the queue LINE, so the numbering pass reports it
    EXPECT_TRUE(Assemble("QUEUE Q$LINE\r\nEND").Errors);
    const TStatement& queue = AssembledModel().Statement(1);
    EXPECT_EQ(queue.Operands[1].Kind, okSna);
    EXPECT_EQ(queue.Operands[1].SnaCode, snaQ);
    EXPECT_EQ(NameText(queue.Operands[1].Arg.Name), "LINE");
    EXPECT_EQ(AssembledModel().Symbols[scQueue]->Count(), 0);
}

TEST(BlockStatements, ANameIsRegisteredOnceHoweverOftenItIsUsed)
{
    ASSERT_FALSE(Assemble(Source({"SEIZE MACH", "SEIZE mach", "SEIZE 7", "SEIZE 7", "RELEASE MACH", "END"})).Errors);
    // The two entries are MACH and 7; RELEASE looks nothing up and adds nothing.
    EXPECT_EQ(AssembledModel().Symbols[scFacility]->Count(), 2);
}

TEST(BlockStatements, SnaWordsAndArguments)
{
    // After C or M a 1 belongs to the name itself, so C1 and M1 are complete without an argument.
    const TStatement& test = Only("TEST GE C1,M1");
    EXPECT_EQ(test.Operands[2].SnaCode, snaC1);
    EXPECT_TRUE(test.Operands[2].Arg.IsEmpty());
    EXPECT_EQ(test.Operands[3].SnaCode, snaM1);

    // MP takes no argument: the digit that made it an SNA is left for the next operand
    const TStatement& mp = Only("ADVANCE MP5");
    EXPECT_EQ(mp.Operands[1].SnaCode, snaMP);
    // ADVANCE tries to read its second operand even when no comma came before it, which is how the
    // 5 becomes the spread.
    ExpectConstant(mp.Operands[2], 5);
    EXPECT_EQ(Assemble("ADVANCE MP\r\nEND").Error, 13);

    const TStatement& advance = Only("ADVANCE FN5,V12");
    EXPECT_EQ(advance.Operands[1].SnaCode, snaFN);
    EXPECT_EQ(advance.Operands[1].Arg.Number, 5);
    // Only C and M take a following 1 into the name, so V12 is V with argument 12.
    EXPECT_EQ(advance.Operands[2].SnaCode, snaV);
    EXPECT_EQ(advance.Operands[2].Arg.Number, 12);
}

TEST(BlockStatements, FieldsAndLabels)
{
    // a label anywhere before the operation, any number of blanks after it
    ASSERT_FALSE(Assemble(Source({"   here     advance 1", "END"})).Errors);
    EXPECT_EQ(NameText(AssembledModel().Statement(1).Label), "HERE");
    EXPECT_EQ(NameText(AssembledModel().Blocks[1].Name), "HERE");

    // the operands end at the first blank; the rest of the line is a comment
    EXPECT_FALSE(Assemble(Source({"SEIZE 1 the clerk, busy", "END"})).Errors);
}

TEST(BlockStatements, ARepeatedLabelAfterStartIsTheSameBlock)
{
    TAssembly a = Assemble(Source({"ONE MARK", "TWO MARK", "START 1", "TWO ADVANCE 3", "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    // The second TWO takes number 2 from the block table; before START the same label would be
    // error 34.
    EXPECT_EQ(AssembledModel().Statement(4).Number, 2);
    EXPECT_EQ(AssembledModel().Blocks.Count(), 2);
    EXPECT_EQ(a.Lines[5], "   4|   2  TWO ADVANCE 3   ");
}

TEST(BlockStatements, GateTestLogicLinkUnlink)
{
    const TStatement& gate = Only("GATE SNF 3,9");
    // The condition is stored as its place in the parser's list, counted from 1; SNF is the sixth.
    ExpectConstant(gate.Operands[1], 6);
    ExpectBlock(gate.Operands[3], 9);

    const TStatement& test = Only("TEST LE P1,X5");
    ExpectConstant(test.Operands[1], 6);
    // A missing exit of TEST stays empty, whereas UNLINK below fills in the next block.
    EXPECT_TRUE(test.Operands[4].Ref.IsEmpty());

    ExpectConstant(Only("LOGIC I 4").Operands[1], 3);

    // FIFO and LIFO are 51 and 52, out of reach of the parameter numbers, which end at 25 and use
    // the same operand.
    ExpectConstant(Only("LINK 1,LIFO").Operands[2], 52);
    ExpectConstant(Only("LINK 1,P7").Operands[2], 7);
    ExpectConstant(Only("LINK 1,25").Operands[2], 25);

    const TStatement& all = Only("UNLINK 1,5,ALL");
    ExpectConstant(all.Operands[3], 2147483647);
    ExpectBlock(all.Operands[4], 2);
    // A comma with nothing after it gives the same exit as no comma: block 1 + 1.
    ExpectBlock(Only("UNLINK 1,5,2,").Operands[4], 2);
    ExpectBlock(Only("UNLINK 1,5,2,9").Operands[4], 9);
}

TEST(BlockStatements, AssignAndSavevalueModes)
{
    const TStatement& plus = Only("ASSIGN 3+,P2");
    // The sign is kept in operand 2 as 1, -1 or 0, which moves the value to operand 3.
    ExpectConstant(plus.Operands[2], 1);
    EXPECT_EQ(plus.Operands[3].SnaCode, snaP);
    ExpectConstant(Only("SAVEVALUE 3-,1").Operands[2], -1);
    ExpectConstant(Only("SAVEVALUE 3,1").Operands[2], 0);
    // After a sign only a comma is accepted, so the digit gives error 10; a missing value is found
    // later and gives 27.
    EXPECT_EQ(Assemble("ASSIGN 3+1\r\nEND").Error, 10);
    EXPECT_EQ(Assemble("ASSIGN 3,\r\nEND").Error, 27);
}

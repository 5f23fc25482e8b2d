// Tests of the definition and control statements: FUNCTION, VARIABLE, STORAGE, TABLE, INITIAL and the rest.
#include "UAsmTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Assembles short GPSS sources and checks what the definition and control statements leave behind:
// the model, the error number or the echoed listing lines. Two helpers turn function points and
// postfix elements into plain values that compare and print easily. The model is shared and
// replaced by the next assembly, so a test reads it through AssembledModel() before it assembles
// again.
std::vector<std::pair<double, double>> Points(const std::vector<TFunctionPoint>& points)
{
    std::vector<std::pair<double, double>> xy;
    for (const TFunctionPoint& p : points)
        xy.emplace_back(p.X, p.Y);
    return xy;
}

// The postfix form written out: operands as their SNA name and argument number or their constant.
std::string Postfix(const std::vector<TExprElement>& elements)
{
    std::string text;
    for (const TExprElement& e : elements) {
        if (!text.empty())
            text += ' ';
        // One-letter SNA names are stored with a trailing blank, which NameText removes, so Q with
        // argument 1 prints as Q1. Just the argument's number is written, not its name or whether
        // it is indirect.
        if (!e.IsOperand)
            text += e.Operator;
        else if (e.Operand.Kind == okConstant)
            text += std::to_string(e.Operand.Value);
        else if (e.Operand.Kind == okSna)
            text += NameText(MakeName(kSnaInfo[e.Operand.SnaCode].Name)) + std::to_string(e.Operand.Arg.Number);
        else
            text += '_';
    }
    return text;
}
}  // namespace

TEST(Function, PointsOnOneLineOrOverSeveralAreTheSame)
{
    const std::vector<std::pair<double, double>> expected = {{0, 0}, {0.5, 1}, {1, 2}};
    // A blank ends the points of a line, so "rest" is skipped. Reading stops at the third point,
    // so "/9,9" is never read. A slash at the end of a line adds no point, and the next line
    // carries on.
    for (std::string_view model : {"5 FUNCTION RN1,C3\r\n0,0/.5,1/1,2\r\nEND",
                                   "5 FUNCTION RN1,C3\r\n0,0\r\n  .5,1 rest\r\n1,2/9,9\r\nEND",
                                   "5 FUNCTION RN1,C3\r\n0,0/\r\n.5,1/1,2\r\nEND"}) {
        SCOPED_TRACE(model);
        TAssembly a = Assemble(model);
        ASSERT_FALSE(a.Errors) << a.Text;
        const TStatement& st = AssembledModel().Statement(1);
        EXPECT_EQ(st.Number, 5);
        EXPECT_EQ(st.Operands[1].SnaCode, snaRN);
        EXPECT_EQ(st.Operands[2].Value, 3);
        EXPECT_EQ(Points(st.Points), expected);
        const TFunctionSymbol& entry = AssembledModel().Functions[1];
        EXPECT_EQ(entry.Number, 5);
        // The entry's array is 1-based, so the three points are elements 1 to 3 and the range ends
        // before element 4.
        EXPECT_EQ(Points({entry.Points.begin() + 1, entry.Points.begin() + 4}), expected);
    }
}

TEST(Function, ANumberedFunctionIsFoundByItsNumberNotItsPosition)
{
    // The function numbered 5 is the second entry, so its number and its table position differ.
    TAssembly a = Assemble(Source({"AAA FUNCTION RN1,C1", "0,7", "5 FUNCTION RN1,C2", "0,0/1,1", "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    const TAssembledModel& m = AssembledModel();
    ASSERT_EQ(m.Functions.Count(), 2);
    EXPECT_EQ(m.Statement(2).Number, 5);
    EXPECT_EQ(m.Functions[2].Number, 5);
    EXPECT_EQ(m.Functions[2].Points[2].Y, 1);
    EXPECT_EQ(m.Statement(1).Number, 1);   // AAA takes the first free number
    EXPECT_EQ(m.Functions[1].Points[1].Y, 7);
}

TEST(Function, EchoListsEveryPointLineAsADefinitionLine)
{
    TAssembly a = Assemble(Source({"EXPO FUNCTION RN1,D2", "-1.25,0", "3,-.5", "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    EXPECT_EQ(a.Lines[2], "   1|     EXPO FUNCTION RN1,D2   ");
    EXPECT_EQ(a.Lines[3], "   2|     -1.25,0   ");
    EXPECT_EQ(a.Lines[4], "   3|     3,-.5   ");
    // The sign of operand 2 carries the function type: D2 is stored as -2, where C2 would be 2.
    EXPECT_EQ(AssembledModel().Statement(1).Operands[2].Value, -2);
    EXPECT_EQ(Points(AssembledModel().Statement(1).Points), (std::vector<std::pair<double, double>>{{-1.25, 0}, {3, -0.5}}));
}

TEST(Function, PointErrors)
{
    EXPECT_EQ(Assemble(Source({"FUN FUNCTION RN1,C2", "", "END"})).Error, 8);     // a blank line among the points
    EXPECT_EQ(Assemble(Source({"FUN FUNCTION RN1,C2", "0,0"})).Error, 1);          // the source ends inside
    EXPECT_EQ(Assemble(Source({"FUN FUNCTION RN1,C2", "0 0", "END"})).Error, 10);
    // The minus is consumed first; the x after it is neither a digit nor a point, which gives 39.
    EXPECT_EQ(Assemble(Source({"FUN FUNCTION RN1,C2", "0,-x", "END"})).Error, 39);
    // The constant 5 is not an SNA, so the statement fails before any point line is read.
    EXPECT_EQ(Assemble(Source({"FUN FUNCTION 5,C2", "END"})).Error, 23);
}

TEST(Function, ARedefinitionAfterStartKeepsEachBatchsPoints)
{
    // Without the START between them the second definition would fail with 51. After it, the
    // existing entry is reused and its points overwritten, while each statement keeps its own
    // copy.
    TAssembly a = Assemble(Source({"FUN FUNCTION RN1,C2", "0,1/1,2", "START 1", "FUN FUNCTION RN1,C2", "0,5/1,6",
                                   "START 1", "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    const TAssembledModel& m = AssembledModel();
    EXPECT_EQ(m.Functions.Count(), 1);
    EXPECT_EQ(m.Statement(1).Number, 1);
    EXPECT_EQ(m.Statement(3).Number, 1);
    EXPECT_EQ(Points(m.Statement(1).Points), (std::vector<std::pair<double, double>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(Points(m.Statement(3).Points), (std::vector<std::pair<double, double>>{{0, 5}, {1, 6}}));
    EXPECT_EQ(m.Functions[1].Points[1].Y, 5);   // the entry holds the newest points
}

TEST(Variable, CompilesToPostfix)
{
    // The operators * / @ ^ share one level and group from the left, so 1*2@3^4 means ((1*2)@3)^4.
    // An operator is added after its right operand: in Q1+P2*3 the whole term P2 3 * is written
    // before the +.
    struct {
        const char* Expression;
        const char* Postfix;
    } cases[] = {
        {"Q1+P2*3", "Q1 P2 3 * +"},
        {"(Q1+Q2)/2", "Q1 Q2 + 2 /"},
        {"1-2-3", "1 2 - 3 -"},
        {"1*2@3^4+5", "1 2 * 3 @ 4 ^ 5 +"},
        {"((((7))))", "7"},
        {"FN2/(S3-R3)", "FN2 S3 R3 - /"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expression);
        TAssembly a = Assemble(std::string("9 VARIABLE ") + c.Expression + "\r\nEND");
        ASSERT_FALSE(a.Errors) << a.Text;
        const TStatement& st = AssembledModel().Statement(1);
        EXPECT_EQ(Postfix(st.Elements), c.Postfix);
        // Operand 1 holds the element count, which is 5 for Q1+P2*3.
        EXPECT_EQ(st.Operands[1].Value, static_cast<int>(st.Elements.size()));
        EXPECT_EQ(AssembledModel().Variables[1].Number, 9);
        EXPECT_EQ(Postfix({AssembledModel().Variables[1].Elements.begin() + 1,
                           AssembledModel().Variables[1].Elements.begin() + 1 + st.Elements.size()}),
                  c.Postfix);
    }
}

TEST(Variable, FortyNineElementsFitAndTheFiftyFirstDoesNot)
{
    // An expression of n constants takes 2n-1 elements: 25 ones and 24 plus signs make 49. One
    // more "+1" adds its constant as element 50, and its operator, the 51st, is refused with 59.
    std::string e = "1";
    for (int i = 0; i < 24; ++i)
        e += "+1";
    TAssembly ok = Assemble("VVV VARIABLE " + e + "\r\nEND");
    ASSERT_FALSE(ok.Errors) << ok.Text;
    EXPECT_EQ(AssembledModel().Statement(1).Operands[1].Value, 49);
    EXPECT_EQ(Assemble("VVV VARIABLE " + e + "+1\r\nEND").Error, 59);
}

TEST(Variable, DeepParenthesesAreBoundedByTheLine)
{
    // Parentheses add no elements, so 115 nested pairs around one constant do not touch the limit
    // of 50. Error 58 in the second case reports a parenthesis whose expression is not followed by
    // a closing one.
    std::string deep = std::string(115, '(') + "1" + std::string(115, ')');
    EXPECT_FALSE(Assemble("VVV VARIABLE " + deep + "\r\nEND").Errors);
    EXPECT_EQ(Assemble("VVV VARIABLE " + std::string(239, '(') + "\r\nEND").Error, 58);
}

TEST(Definitions, StorageTableInitial)
{
    TAssembly a = Assemble(Source({"DOCK STORAGE 3", "7 TABLE M1,0,10,20", "INITIAL X$TOTAL,-15", "INITIAL X9,4",
                                   "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    const TAssembledModel& m = AssembledModel();
    EXPECT_EQ(m.Statement(1).Operands[1].Value, 3);
    EXPECT_EQ(m.Statement(1).Number, 1);
    EXPECT_EQ(m.Statement(2).Number, 7);
    EXPECT_EQ(m.Statement(2).Operands[1].SnaCode, snaM1);
    // The first two array values are fillers that let k index directly: slots 2, 3 and 4 must hold
    // 0, 10 and 20.
    for (int k = 2; k <= 4; ++k)
        EXPECT_EQ(m.Statement(2).Operands[k].Value, (std::array{0, 0, 0, 10, 20}[k]));
    EXPECT_EQ(m.Statement(3).Operands[1].Kind, okEntity);
    EXPECT_EQ(m.Statement(3).Operands[1].Ref.Number, 1);   // TOTAL takes the first free number
    // INITIAL consumes the minus itself, reads 15 as an unsigned number and then negates it.
    EXPECT_EQ(m.Statement(3).Operands[2].Value, -15);
    EXPECT_EQ(m.Statement(4).Operands[1].Ref.Number, 9);
}

TEST(Definitions, RepeatsAfterStartAreAccepted)
{
    // Before START, repeating DOCK or X1 would fail with 42. Afterwards the known entry is found
    // again, so the storage table keeps one entry and statement 4, the second DOCK, gets the same
    // number as the first.
    TAssembly a = Assemble(Source({"DOCK STORAGE 3", "INITIAL X1,1", "START 1", "DOCK STORAGE 4", "INITIAL X1,2",
                                   "START 1", "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    EXPECT_EQ(AssembledModel().Symbols[scStorage]->Count(), 1);
    EXPECT_EQ(AssembledModel().Statement(4).Number, 1);
}

TEST(Control, StartAndClear)
{
    // X*2 takes the savevalue number from a parameter, and CLEAR accepts only direct references.
    EXPECT_EQ(Assemble(Source({"CLEAR X1,X*2", "END"})).Error, 25);
    TAssembly a = Assemble(Source({"INITIAL X1,5", "INITIAL X$AAA,1", "START 100,NP", "START 100", "CLEAR",
                                   "CLEAR X1,X$AAA", "RESET", "SIMULATE", "END"}));
    ASSERT_FALSE(a.Errors) << a.Text;
    const TAssembledModel& m = AssembledModel();
    EXPECT_EQ(m.Statement(3).Operands[1].Value, 100);
    // Operand 2 of START is the report flag: 0 with NP, 1 without it.
    EXPECT_EQ(m.Statement(3).Operands[2].Value, 0);
    EXPECT_EQ(m.Statement(4).Operands[2].Value, 1);
    // A bare CLEAR still turns all five slots into entity references, each with number 0 and a
    // blank name, so unused slots differ from omitted operands.
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(m.Statement(5).Operands[k].Kind == okEntity && m.Statement(5).Operands[k].Ref.IsEmpty());
    EXPECT_EQ(m.Statement(6).Operands[1].Ref.Number, 1);
    EXPECT_EQ(m.Statement(6).Operands[2].Ref.Number, 2);   // savevalue 1 is taken, so AAA is 2
    EXPECT_TRUE(m.Statement(6).Operands[3].Ref.IsEmpty());
    // Statements 1 and 2 are INITIAL, which are definitions; the control statements start at 3 and
    // include END as statement 9.
    for (int n : {3, 4, 5, 6, 7, 8, 9})
        EXPECT_EQ(m.Statement(n).Kind, skControl);
}

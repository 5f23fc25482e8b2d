// Tests of the number rules, SNA evaluation, functions, variables and the random numbers.
#include "USimulatorTestSupport.h"

#include <cmath>
#include <limits>
#include <variant>

namespace {

TBlockOperand Constant(std::int32_t v)
{
    TBlockOperand o;
    o.OperandKind = boConstant;
    o.Constant = v;
    return o;
}

TSnaRef Sna(int code, std::int32_t arg = 0, std::uint8_t mode = 0)
{
    TSnaRef s;
    s.SnaCode = code;
    s.ArgValue = arg;
    s.ArgMode = mode;
    return s;
}

TBlockOperand SnaOperand(int code, std::int32_t arg = 0)
{
    TBlockOperand o;
    o.OperandKind = boSna;
    o.Sna = Sna(code, arg);
    return o;
}

double Evaluate(TRunState& run, int code, std::int32_t arg = 0)
{
    TSnaRef s = Sna(code, arg);
    EvaluateSna(run, s);
    return s.Result;
}

/// A variable of postfix terms: numbers are constants, the characters + - * / @ ^ operators.
void SetTerms(TVariableEntity& v, std::initializer_list<std::variant<double, char>> terms)
{
    v = TVariableEntity{};
    for (const auto& t : terms) {
        TVariableTerm& term = v.Terms[static_cast<size_t>(++v.TermCount)];
        if (std::holds_alternative<char>(t)) {
            term.Operator = std::get<char>(t);
        } else {
            term.IsOperand = 1;
            // a real constant: the value of a function of one point
            term.Operand = SnaOperand(snaFN, 90 + v.TermCount);
        }
    }
}

class Evaluation : public ::testing::Test {
protected:
    TRecordingHost host;
    TRunState& run = FreshRun(host);

    /// A one-point function numbered n whose value is y; it stands for a real constant.
    void ConstantFunction(std::int32_t n, double y)
    {
        auto& f = run.Store.Functions[n];
        f = std::make_unique<TFunctionEntity>();
        f->PointCount = 1;
        f->Argument = Sna(snaC1);
        f->Points[1] = {0, y};
    }

    /// Evaluates postfix terms; numbers become one-point functions 91, 92, ...
    double Postfix(std::initializer_list<std::variant<double, char>> terms)
    {
        auto& slot = run.Store.Variables[1];
        slot = std::make_unique<TVariableEntity>();
        SetTerms(*slot, terms);
        int i = 0;
        for (const auto& t : terms) {
            ++i;
            if (std::holds_alternative<double>(t))
                ConstantFunction(90 + i, std::get<double>(t));
        }
        slot->Result = -12345;
        EvaluateVariable(run, *slot);
        return slot->Result;
    }

    TTransaction* Active()
    {
        TTransaction* x = run.Pool.New();
        InsertCurrent(run, x);
        run.ActiveTransaction = x;
        return x;
    }
};

}  // namespace

TEST(NumberRules, TruncationAndRoundingAtTheEdges)
{
    struct Case { double v; std::int32_t trunc, round; };
    const Case cases[] = {
        {6.9, 6, 7}, {-6.9, -6, -7}, {2.5, 2, 2}, {3.5, 3, 4}, {-2.5, -2, -2}, {0.5, 0, 0}, {1.5, 1, 2},
        {-0.4, 0, 0}, {3e9, INT32_MAX, INT32_MAX}, {-3e9, INT32_MIN, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX, INT32_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(TruncToInt(c.v), c.trunc);
        EXPECT_EQ(RoundToInt(c.v), c.round);
    }
    EXPECT_EQ(RoundToInt64(1e19), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ClampToInt(-5'000'000'000LL), INT32_MIN);
}

TEST(RandomNumbers, TheFirstDrawsOfTheStartStates)
{
    TRandomGenerator g;
    g.Seed = 5;
    NextRandom(g);
    EXPECT_EQ(g.Seed, 84035);
    EXPECT_NEAR(g.Value, 0.0391, 0.0001);
    NextRandom(g);
    EXPECT_EQ(g.Seed, 1412376245);   // (84035 * 16807) mod 2^31
    NextRandom(g);
    EXPECT_EQ(g.Seed, 1670788371);

    TRandomGenerator internal;
    internal.Seed = 21;
    NextRandom(internal);
    EXPECT_NEAR(internal.Value, 0.164, 0.001);

    TRandomGenerator top;
    top.Seed = 0x7FFFFFFF;
    top.Multiplier = 1;
    NextRandom(top);
    EXPECT_GT(top.Value, 1000.0);   // the largest seed gives just over 1000
}

TEST_F(Evaluation, RandomGeneratorsStartAlikeInEveryRun)
{
    EXPECT_NEAR(Evaluate(run, snaRN, 1), 84035 / 2147483.0, 1e-12);
    EXPECT_NEAR(Evaluate(run, snaRN, 1), 1412376245 / 2147483.0, 1e-9);
    EXPECT_NEAR(Evaluate(run, snaRN, 2), 7 * 16807 / 2147483.0, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Evaluate(run, snaRN, 9), 0.0);
    FreshRun(host);
    EXPECT_NEAR(Evaluate(run, snaRN, 1), 84035 / 2147483.0, 1e-12);
}

TEST_F(Evaluation, EntitiesWithoutRecordsReadZero)
{
    for (int code : {snaF, snaFC, snaFR, snaFT, snaFN, snaV, snaQ, snaQA, snaQX, snaS, snaR, snaTB, snaCH, snaN, snaW})
        EXPECT_EQ(Evaluate(run, code, 5), 0.0) << kSnaInfo[static_cast<size_t>(code)].Name;
    EXPECT_EQ(run.ErrorNumber, 0);
}

TEST_F(Evaluation, QueueTableGrowsByTenPerCentNearItsEnd)
{
    auto& queues = run.Store.Queues;
    queues[100] = std::make_unique<TQueueEntity>();
    queues[100]->Entries = 7;
    Evaluate(run, snaQ, 90);
    EXPECT_EQ(queues.Capacity, 100);
    EXPECT_EQ(Evaluate(run, snaQC, 91), 0.0);
    EXPECT_EQ(queues.Capacity, 110);
    Evaluate(run, snaQ, 99);
    EXPECT_EQ(queues.Capacity, 110);
    EXPECT_EQ(Evaluate(run, snaQC, 100), 7.0);   // the record made before the growth is kept
    EXPECT_EQ(queues.Capacity, 121);
}

TEST_F(Evaluation, EntityNumbersOutsideTheirTableStopTheRun)
{
    struct Case { int code; std::int32_t n; int error; };
    const Case cases[] = {
        {snaQ, 5000, seEntityOutsideTable}, {snaQ, -1, seEntityOutsideTable}, {snaX, 100000, seEntityOutsideTable},
        {snaN, -3, seEntityOutsideTable}, {snaRN, 40, seRandomOutsideTable}, {snaRN, -1, seRandomOutsideTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FreshRun(host);
        TSnaRef s = Sna(c.code, c.n);
        s.Result = 42;
        EvaluateSna(run, s);
        EXPECT_EQ(run.ErrorNumber, c.error);
        EXPECT_EQ(s.Result, 42.0);
    }
    FreshRun(host);
    EXPECT_EQ(Evaluate(run, snaRN, 30), 0.0);   // the last generator of the table
    EXPECT_EQ(run.ErrorNumber, 0);
}

TEST_F(Evaluation, TransactionSnas)
{
    for (int code : {snaM1, snaMP, snaP, snaPR}) {
        FreshRun(host);
        Evaluate(run, code, 1);
        EXPECT_EQ(run.ErrorNumber, 32) << kSnaInfo[static_cast<size_t>(code)].Name;
    }
    FreshRun(host);
    TTransaction* x = Active();
    x->MarkTime = 7;
    x->Priority = 3;
    run.AbsoluteClock = 20;
    EXPECT_EQ(Evaluate(run, snaM1), 13.0);
    EXPECT_EQ(Evaluate(run, snaMP), 7.0);
    EXPECT_EQ(Evaluate(run, snaPR), 3.0);
    EXPECT_EQ(Evaluate(run, snaP, 4), 0.0);   // no parameters yet: every one reads 0
    x->Params = std::make_unique<TParams>();
    (*x->Params)[4] = 11;
    EXPECT_EQ(Evaluate(run, snaP, 4), 11.0);
    EXPECT_EQ(ResolveArgument(run, 1, 4), 11);
    EXPECT_EQ(run.ErrorNumber, 0);
    Evaluate(run, snaP, 30);
    EXPECT_EQ(run.ErrorNumber, 16);
}

TEST_F(Evaluation, IndirectNumbersAndParameterLimits)
{
    TTransaction* x = Active();
    EXPECT_EQ(ResolveArgument(run, 1, 30), 0);   // without parameters there is nothing to check
    EXPECT_EQ(run.ErrorNumber, 0);
    x->Params = std::make_unique<TParams>();
    (*x->Params)[2] = 7;
    EXPECT_EQ(Evaluate(run, snaX, 0), 0.0);
    run.Store.Savevalues[7] = 99;
    TSnaRef s = Sna(snaX, 2, 1);
    EvaluateSna(run, s);
    EXPECT_EQ(s.Result, 99.0);
    ResolveArgument(run, 1, 26);
    EXPECT_EQ(run.ErrorNumber, 16);
}

TEST_F(Evaluation, ContinuousAndDiscreteFunctions)
{
    auto& f = run.Store.Functions[1];
    f = std::make_unique<TFunctionEntity>();
    f->Argument = Sna(snaRN, 1);
    f->PointCount = 2;
    f->Points[1] = {0, 0};
    f->Points[2] = {1, 10};
    EXPECT_NEAR(Evaluate(run, snaFN, 1), 10 * (84035 / 2147483.0) / 1000, 1e-12);
    EXPECT_NEAR(f->Argument.Result, 84035 / 2147483.0 / 1000, 1e-15);

    // a discrete function of X$1
    f->Argument = Sna(snaX, 1);
    f->Discrete = 1;
    f->PointCount = 3;
    f->Points[1] = {0.3, 1};
    f->Points[2] = {0.8, 2};
    f->Points[3] = {1, 3};
    struct Case { std::int32_t x; double y; };
    for (const Case& c : {Case{0, 1}, Case{1, 3}, Case{5, 3}, Case{-4, 1}}) {
        run.Store.Savevalues[1] = c.x;
        EXPECT_EQ(Evaluate(run, snaFN, 1), c.y) << c.x;
    }
    // reals between the points, through a continuous function of a function
    ConstantFunction(2, 0.5);
    f->Argument = Sna(snaFN, 2);
    EXPECT_EQ(Evaluate(run, snaFN, 1), 2.0);
    ConstantFunction(2, 0.8);
    EXPECT_EQ(Evaluate(run, snaFN, 1), 2.0);
    ConstantFunction(2, 0.9);
    EXPECT_EQ(Evaluate(run, snaFN, 1), 3.0);
    ConstantFunction(2, 0.3);
    EXPECT_EQ(Evaluate(run, snaFN, 1), 1.0);
    f->Discrete = 0;
    ConstantFunction(2, 0.55);
    EXPECT_DOUBLE_EQ(Evaluate(run, snaFN, 1), 1.5);
    EXPECT_EQ(run.ErrorNumber, 0);
}

TEST_F(Evaluation, FaultyFunctionsStopTheRun)
{
    auto& f = run.Store.Functions[1];
    f = std::make_unique<TFunctionEntity>();
    f->Argument = Sna(snaC1);
    f->Result = 5;
    EvaluateFunction(run, *f);
    EXPECT_EQ(run.ErrorNumber, seFunctionWithoutPoints);
    EXPECT_EQ(f->Result, 5.0);

    FreshRun(host);
    auto& g = run.Store.Functions[1];
    g = std::make_unique<TFunctionEntity>();
    g->PointCount = 1;
    g->Argument = Sna(snaFN, 1);   // its own argument
    Evaluate(run, snaFN, 1);
    EXPECT_EQ(run.ErrorNumber, seSelfReference);
    EXPECT_FALSE(g->Evaluating);
}

TEST_F(Evaluation, VariableOperators)
{
    struct Case { std::initializer_list<std::variant<double, char>> terms; double result; };
    const Case cases[] = {
        {{7.0, 2.0, '@'}, 1}, {{-7.0, 2.0, '@'}, -1}, {{2.5, 3.0, '@'}, 2}, {{3.5, 3.0, '@'}, 1},
        {{7.0, -1.0, '@'}, 0}, {{2.0, 3.0, '^'}, 8}, {{0.0, 0.0, '^'}, 0}, {{4.0, 0.5, '^'}, 2},
        {{7.0, 2.0, '/'}, 3.5}, {{7.0, 2.0, '-'}, 5}, {{7.0, 2.0, '*'}, 14}, {{7.0, 2.0, '+'}, 9},
        {{1.0, 2.0, '+', 3.0, '*'}, 9}, {{1.0, 2.0, 3.0, '*', '+'}, 7}, {{1.0, 2.0, '?'}, 1},
    };
    for (const Case& c : cases) {
        FreshRun(host);
        EXPECT_DOUBLE_EQ(Postfix(c.terms), c.result);
        EXPECT_EQ(run.ErrorNumber, 0);
    }
}

TEST_F(Evaluation, FaultyVariablesKeepTheirLastValue)
{
    struct Case { std::initializer_list<std::variant<double, char>> terms; int error; };
    const Case cases[] = {
        {{-2.0, 2.0, '^'}, 42}, {{1.0, 2.0}, 18}, {{}, 18}, {{1.0, '+'}, 18}, {{'+'}, 18},
        {{1.0, 0.0, '/'}, seDivisionByZero}, {{5.0, 0.4, '@'}, seDivisionByZero},
    };
    for (const Case& c : cases) {
        FreshRun(host);
        const double result = Postfix(c.terms);
        EXPECT_EQ(run.ErrorNumber, c.error);
        if (c.error != 42) {
            EXPECT_EQ(result, -12345.0);
        }
    }
}

TEST_F(Evaluation, VariablesThatReferToThemselves)
{
    auto& v = run.Store.Variables[1];
    v = std::make_unique<TVariableEntity>();
    v->TermCount = 1;
    v->Terms[1].IsOperand = 1;
    v->Terms[1].Operand = SnaOperand(snaV, 1);
    EXPECT_EQ(Evaluate(run, snaV, 1), 0.0);
    EXPECT_EQ(run.ErrorNumber, seSelfReference);
    EXPECT_FALSE(v->Evaluating);

    // a variable used twice in another is no self-reference
    FreshRun(host);
    ConstantFunction(1, 3);
    auto& w = run.Store.Variables[2];
    w = std::make_unique<TVariableEntity>();
    w->TermCount = 1;
    w->Terms[1].IsOperand = 1;
    w->Terms[1].Operand = SnaOperand(snaFN, 1);
    auto& u = run.Store.Variables[3];
    u = std::make_unique<TVariableEntity>();
    u->TermCount = 3;
    u->Terms[1].IsOperand = 1;
    u->Terms[1].Operand = SnaOperand(snaV, 2);
    u->Terms[2] = u->Terms[1];
    u->Terms[3].Operator = '*';
    EXPECT_EQ(Evaluate(run, snaV, 3), 9.0);
    EXPECT_EQ(run.ErrorNumber, 0);
}

TEST_F(Evaluation, OperandsAreEvaluatedOnACopy)
{
    TBlockOperand o = SnaOperand(snaC1);
    run.RelativeClock = 17;
    EXPECT_EQ(EvaluateOperand(run, o), 17.0);
    EXPECT_EQ(o.Sna.Result, 0.0);
    EXPECT_EQ(EvaluateOperand(run, Constant(-4)), -4.0);
}

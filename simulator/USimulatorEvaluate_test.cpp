// Tests of the number rules, SNA evaluation, functions, variables and the random numbers.
#include "USimulatorTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <variant>

namespace {

// The helper sets only OperandKind and Constant. EvaluateOtherReference reads nothing else for
// this kind, so the value goes through no entity table or transaction.
TBlockOperand Constant(std::int32_t v)
{
    TBlockOperand o;
    o.OperandKind = boConstant;
    o.Constant = v;
    return o;
}

// With mode 0, arg is the entity number itself. With any other mode, Resolve takes arg as a
// parameter number of the active transaction and uses that parameter's value as the entity number.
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

// The evaluation works on a local reference, so an SNA that fails returns the Result a new TSnaRef
// starts with. A test that needs to see that an error left an earlier value alone must build its
// own TSnaRef and preset Result.
double Evaluate(TRunState& run, int code, std::int32_t arg = 0)
{
    TSnaRef s = Sna(code, arg);
    EvaluateSna(run, s);
    return s.Result;
}

/// A variable of postfix terms: numbers are constants, the characters + - * / @ ^ operators.
void SetTerms(TVariableEntity& v, std::initializer_list<std::variant<double, char>> terms)
{
    // The whole entity is reset first, so TermCount counts up from zero and no term of an earlier
    // expression stays behind.
    v = TVariableEntity{};
    for (const auto& t : terms) {
        // The count is raised before it is used as an index, because EvaluateVariable reads terms
        // from slot 1 to TermCount and leaves slot 0 unused.
        TVariableTerm& term = v.Terms[static_cast<size_t>(++v.TermCount)];
        if (std::holds_alternative<char>(t)) {
            term.Operator = std::get<char>(t);
        } else {
            // The function number follows the position of the term, operators included: in 1 2 + 3
            // * the numbers sit at positions 1, 2 and 4 and refer to FN91, FN92 and FN94. Postfix
            // must number its functions in the same way.
            term.IsOperand = 1;
            // a real constant: the value of a function of one point
            term.Operand = SnaOperand(snaFN, 90 + v.TermCount);
        }
    }
}

class Evaluation : public ::testing::Test {
protected:
    // The host has to stay declared before run, since members are initialised in order of
    // declaration and FreshRun takes the host. Tests call FreshRun(host) again, drop its return
    // value and go on using run, so they depend on that call renewing the same state object.
    TRecordingHost host;
    TRunState& run = FreshRun(host);

    /// A one-point function numbered n whose value is y; it stands for a real constant.
    void ConstantFunction(std::int32_t n, double y)
    {
        // One point is enough to give y for any clock value: an argument up to X = 0 takes the
        // first point's Y, a larger one takes the last point's Y, and both are the same point. No
        // interpolation touches y, so it arrives unchanged, even as a NaN. A second call with the
        // same n replaces the record.
        auto& f = run.Store.Functions[n];
        f = std::make_unique<TFunctionEntity>();
        f->PointCount = 1;
        f->Argument = Sna(snaC1);
        f->Points[1] = {0, y};
    }

    /// Evaluates postfix terms; numbers become one-point functions 91, 92, ...
    double Postfix(std::initializer_list<std::variant<double, char>> terms)
    {
        // The entity must exist before SetTerms fills it. The functions its terms name may follow
        // later, because they are looked up by number only when the variable is evaluated.
        auto& slot = run.Store.Variables[1];
        slot = std::make_unique<TVariableEntity>();
        SetTerms(*slot, terms);
        // i moves on for operators too, which keeps 90 + i equal to the number SetTerms derived
        // from TermCount.
        int i = 0;
        for (const auto& t : terms) {
            ++i;
            if (std::holds_alternative<double>(t))
                ConstantFunction(90 + i, std::get<double>(t));
        }
        // EvaluateVariable writes Result only as its last step, so this marker is still there
        // after an evaluation that stopped early.
        slot->Result = -12345;
        EvaluateVariable(run, *slot);
        return slot->Result;
    }

    // The transaction is put on the current chain and also made the active one, as the transaction
    // SNAs and indirect numbers read run.ActiveTransaction. It starts without Params, so a test
    // that sets parameters has to allocate them first.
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
    // Rounding takes halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2147483647.5
    // gives -2147483648 while truncation gives -2147483647. Values beyond the 32-bit range stop at
    // its nearer end, and a NaN gives 0.
    struct Case { double v; std::int32_t trunc, round; };
    const Case cases[] = {
        {6.9, 6, 7}, {-6.9, -6, -7}, {2.5, 2, 2}, {3.5, 3, 4}, {-2.5, -2, -2}, {0.5, 0, 0}, {1.5, 1, 2},
        {-0.4, 0, 0}, {3e9, INT32_MAX, INT32_MAX}, {-3e9, INT32_MIN, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX, INT32_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        // the ends of the range, and just past them
        {2147483647.0, INT32_MAX, INT32_MAX}, {2147483647.25, INT32_MAX, INT32_MAX},
        {2147483647.5, INT32_MAX, INT32_MAX}, {2147483646.5, 2147483646, 2147483646},
        {-2147483648.0, INT32_MIN, INT32_MIN}, {-2147483647.5, -2147483647, INT32_MIN},
        {-2147483648.5, INT32_MIN, INT32_MIN}, {-2147483648.75, INT32_MIN, INT32_MIN},
        {-2147483649.0, INT32_MIN, INT32_MIN}, {-std::numeric_limits<double>::infinity(), INT32_MIN, INT32_MIN},
        {-0.0, 0, 0}, {-1e300, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(TruncToInt(c.v), c.trunc);
        EXPECT_EQ(RoundToInt(c.v), c.round);
    }
    // 1e19 lies above 2^63, about 9.22e18, where a plain cast to a 64-bit integer would be
    // undefined, so RoundToInt64 returns the largest value before it reaches the cast.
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
    // A multiplier of 1 keeps the seed at 2^31 - 1, and 2147483647 / 2147483 is about 1000.0003. A
    // draw divided by 1000 can therefore just exceed 1, and a function whose last X is 1 then
    // takes its last Y.
    top.Multiplier = 1;
    NextRandom(top);
    EXPECT_GT(top.Value, 1000.0);   // the largest seed gives just over 1000
}

TEST(RandomNumbers, ADrawWorkedOutAheadIsThePlainDrawToTheLastBit)
{
    // Both generators get the same seeds, and only one works its draws out ahead. The comparisons
    // are exact because a function may get its argument from either path, and the two must not
    // differ even in rounding.
    TRandomGenerator ahead, plain;
    ahead.Seed = plain.Seed = 5;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Setting Seed by hand leaves the draw prepared from the old seed in the generator. It
        // must be recognised as stale, so the fourth draw has to follow from 1234567.
        if (i == 3)
            ahead.Seed = plain.Seed = 1234567;   // a seed set between draws
        const double fraction = NextRandomAhead(ahead);
        NextRandom(plain);
        EXPECT_EQ(ahead.Seed, plain.Seed);
        EXPECT_EQ(ahead.Value, plain.Value);
        EXPECT_EQ(fraction, plain.Value / 1000);
    }
    TRandomGenerator added;   // as growth adds them: seed 0, yielding 0
    EXPECT_EQ(NextRandomAhead(added), 0.0);
    EXPECT_EQ(added.Seed, 0);
    EXPECT_EQ(added.Value, 0.0);
}

TEST_F(Evaluation, RandomGeneratorsStartAlikeInEveryRun)
{
    // The start seeds show in the first values: RN1 starts from 5, as 5 * 16807 = 84035, and RN2
    // from 7. RN9 has seed 0, which multiplication never changes, so it yields 0 on every draw.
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
    // Number 5 passes the table check, and without a record SnaValue leaves v at the 0 its caller
    // set. A reference to an undefined entity is therefore a plain 0 and raises no error.
    for (int code : {snaF, snaFC, snaFR, snaFT, snaFN, snaV, snaQ, snaQA, snaQX, snaS, snaR, snaTB, snaCH, snaN, snaW})
        EXPECT_EQ(Evaluate(run, code, 5), 0.0) << kSnaInfo[static_cast<size_t>(code)].Name;
    EXPECT_EQ(run.ErrorNumber, 0);
}

TEST_F(Evaluation, QueueTableGrowsByTenPerCentNearItsEnd)
{
    auto& queues = run.Store.Queues;
    queues[100] = std::make_unique<TQueueEntity>();
    queues[100]->Entries = 7;
    // The table grows when a number above nine tenths of its capacity is used. At capacity 100
    // number 90 still fits and 91 grows it to 110; then 99 fits and 100 grows it to 121.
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
        // Each case needs a new run, because both the error number and any table growth would
        // otherwise carry over into the next one.
        FreshRun(host);
        TSnaRef s = Sna(c.code, c.n);
        // EvaluateSna stores a value only when both the number and the SNA resolve, so the preset
        // 42 must survive each of these errors.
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
    // P checks its number against 0 to 25, so 30 raises error 16. Unlike an indirect number, P
    // makes this check even for a transaction that has no Params.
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
    // Mode 1 makes this X*2: parameter 2 holds 7, so the value comes from savevalue 7, which is
    // 99, and not from savevalue 2.
    TSnaRef s = Sna(snaX, 2, 1);
    EvaluateSna(run, s);
    EXPECT_EQ(s.Result, 99.0);
    // 26 is the first number past the last parameter, 25. The same kind of call passed above only
    // because the transaction had no Params then.
    ResolveArgument(run, 1, 26);
    EXPECT_EQ(run.ErrorNumber, 16);
}

TEST_F(Evaluation, ContinuousAndDiscreteFunctions)
{
    auto& f = run.Store.Functions[1];
    f = std::make_unique<TFunctionEntity>();
    f->Argument = Sna(snaRN, 1);
    // The points are written without a call of PrepareFunctionPoints, so no buckets are built for
    // them and this test covers the plain search in SetFunctionResult.
    f->PointCount = 2;
    f->Points[1] = {0, 0};
    f->Points[2] = {1, 10};
    // The first draw, about 0.0391, is divided by 1000 before it serves as the argument, as
    // functions expect a random number between 0 and 1. The line from (0, 0) to (1, 10) then
    // multiplies it by 10.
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
    // Only an RN argument is divided by 1000, so the value of FN2 reaches FN1 unscaled. An
    // interval includes its upper end: 0.8 still gives 2, 0.9 gives 3, and 0.3 gives the first
    // point's 1.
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
    // 0.55 lies halfway between X = 0.3 and X = 0.8, so the result is halfway between 1 and 2: 1 *
    // 0.25 / 0.5 + 1 = 1.5.
    EXPECT_DOUBLE_EQ(Evaluate(run, snaFN, 1), 1.5);
    EXPECT_EQ(run.ErrorNumber, 0);
}

TEST_F(Evaluation, EveryRecordSnaReadsItsOwnField)
{
    TEntityStore& st = run.Store;
    st.UserChains[3] = std::make_unique<TUserChain>();
    // the averages divide Area by LastChange and by EntriesAtChange
    *st.UserChains[3] = {.Entries = 2, .Contents = 3, .MaxContents = 4, .LastChange = 11, .EntriesAtChange = 3,
                         .Area = 16.5};
    st.Facilities[3] = std::make_unique<TFacility>();
    *st.Facilities[3] = {.Busy = 1, .Entries = 12, .LastChange = 108, .EntriesAtChange = 2, .BusyTime = 27};
    st.Blocks[3] = std::make_unique<TBlock>();
    st.Blocks[3]->TotalCount = 21;
    st.Blocks[3]->CurrentCount = 22;
    st.Queues[3] = std::make_unique<TQueueEntity>();
    *st.Queues[3] = {.Contents = 31, .Entries = 32, .MaxContents = 33, .ZeroEntries = 36, .LastChange = 23,
                     .EntriesAtChange = 21, .Area = 724.5, .AverageNonZeroTime = 35.5};
    st.Storages[3] = std::make_unique<TStorage>();
    *st.Storages[3] = {.Capacity = 41, .Contents = 42, .Entries = 43, .MaxContents = 44, .LastChange = 91,
                       .EntriesAtChange = 85, .CapacityAtChange = 41, .Area = 3867.5};
    st.Tables[3] = std::make_unique<TTableEntity>();
    st.Tables[3]->Mean = 51.5;
    st.Tables[3]->Count = 52;
    st.Tables[3]->MeanSquare = 53.5;
    st.Savevalues[3] = -61;
    // The expected values all differ, so an SNA wired to the wrong field or average shows up. The
    // averages follow from the records: CA is 16.5 / 11 = 1.5, CT is 16.5 / 3 = 5.5, FR is 27 /
    // 108 = 0.25 and QT is 724.5 / 21 = 34.5. Entries differs from EntriesAtChange in each record,
    // so dividing by the wrong count fails too.
    struct Case { int code; double value; };
    const Case cases[] = {
        {snaCA, 1.5}, {snaCC, 2}, {snaCH, 3}, {snaCM, 4}, {snaCT, 5.5}, {snaF, 1}, {snaFC, 12}, {snaFR, 0.25},
        {snaFT, 13.5}, {snaN, 21}, {snaW, 22}, {snaQ, 31}, {snaQA, 31.5}, {snaQC, 32}, {snaQM, 33}, {snaQT, 34.5},
        {snaQX, 35.5}, {snaQZ, 36}, {snaR, 41}, {snaS, 42}, {snaSA, 42.5}, {snaSC, 43}, {snaSR, 42.5 / 41}, {snaSM, 44},
        {snaST, 45.5}, {snaTB, 51.5}, {snaTC, 52}, {snaTD, 53.5}, {snaX, -61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kSnaInfo[static_cast<size_t>(c.code)].Name);
        EXPECT_EQ(Evaluate(run, c.code, 3), c.value);
        TBlockOperand o = SnaOperand(c.code, 3);
        EXPECT_EQ(EvaluateOperand(run, o), c.value);
    }
    EXPECT_EQ(run.ErrorNumber, 0);
}

namespace {

/// The value of a function at x by its definition, searched point by point: below the first point
/// its Y, above the last the last Y, else the last interval X(k) < x <= X(k + 1) that holds x.
double FunctionByDefinition(const std::vector<TFunctionPoint>& pt, bool discrete, double x, double result)
{
    if (x <= pt.front().X)
        return pt.front().Y;
    if (x > pt.back().X)
        return pt.back().Y;
    // The loop has no early exit, as intervals may overlap when X turns back. With points (0,1),
    // (5,2), (3,3), (8,4), x = 4 lies in the first and the third interval, and the third decides:
    // 1 * 1 / 5 + 3 = 3.2. The arithmetic keeps the order used by the evaluator, so results can be
    // compared exactly.
    for (size_t k = 0; k + 1 < pt.size(); ++k) {
        const TFunctionPoint& a = pt[k];
        const TFunctionPoint& b = pt[k + 1];
        if (a.X < x && x <= b.X)
            result = discrete ? b.Y : (b.Y - a.Y) * (x - a.X) / (b.X - a.X) + a.Y;
    }
    return result;
}

}  // namespace

TEST_F(Evaluation, FunctionsFindTheIntervalOfEveryArgument)
{
    std::vector<TFunctionPoint> exponential = {{0, 0}, {.1, .104}, {.2, .222}, {.3, .355}, {.4, .509},
        {.5, .69}, {.6, .915}, {.7, 1.2}, {.75, 1.38}, {.8, 1.6}, {.84, 1.83}, {.88, 2.12}, {.9, 2.3},
        {.92, 2.52}, {.94, 2.81}, {.95, 2.99}, {.96, 3.2}, {.97, 3.5}, {.98, 3.9}, {.99, 4.6}, {.995, 5.3},
        {.998, 6.2}, {.999, 7}, {.9998, 8}};
    std::vector<TFunctionPoint> forty;
    for (int k = 1; k <= 40; ++k)
        forty.push_back({k * k / 1600.0, static_cast<double>(k)});
    // Buckets need strictly rising X and a finite range and scale. From -1e308 to 1e308 the range
    // overflows to infinity, and for a range of 2e-310 the scale does, so both fall back to the
    // binary search. A repeated or falling X clears Ascending as well, which leaves the
    // point-by-point loop.
    struct Case { const char* name; std::vector<TFunctionPoint> points; bool discrete, ascending, bucketed; };
    const Case cases[] = {
        {"exponential", exponential, false, true, true},
        {"steps with negatives", {{-5, 1}, {-1, 2}, {0, 3}, {0.5, 4}, {100, 5}}, true, true, true},
        {"points crowded into one bucket", {{0, 0}, {1e-9, 1}, {2e-9, 2}, {3e-9, 3}, {1, 4}}, false, true, true},
        {"crowded steps", {{0, 1}, {1e-9, 2}, {2e-9, 3}, {1, 4}}, true, true, true},
        {"steps crowded at the top", {{0, 1}, {0.999, 2}, {1, 3}}, true, true, true},
        {"two points", {{2, 10}, {3, 20}}, false, true, true},
        {"forty points", forty, true, true, true},
        {"a range near the largest real", {{-1e300, 1}, {0, 2}, {1e300, 3}}, true, true, true},
        {"a range beyond the largest real", {{-1e308, 1}, {0, 2}, {1e308, 3}}, true, true, false},
        {"a range too narrow to cut", {{0, 1}, {1e-310, 2}, {2e-310, 3}}, true, true, false},
        {"points that turn back", {{0, 1}, {5, 2}, {3, 3}, {8, 4}}, false, false, false},
        {"a repeated X", {{0, 1}, {1, 2}, {1, 3}, {2, 4}}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshRun(host);
        auto& f = run.Store.Functions[1];
        f = std::make_unique<TFunctionEntity>();
        f->Argument = Sna(snaFN, 2);   // a one-point function that gives any real
        f->Discrete = c.discrete;
        f->PointCount = static_cast<std::int32_t>(c.points.size());
        std::copy(c.points.begin(), c.points.end(), f->Points.begin() + 1);
        // The call must come after PointCount and Points are set, because Ascending, the spans and
        // the buckets are all derived from them.
        PrepareFunctionPoints(*f);
        EXPECT_EQ(f->Ascending, c.ascending);
        EXPECT_EQ(f->Bucketed, c.bucketed);
        // every point, its neighbouring reals, the middle of every interval, and beyond both ends
        std::vector<double> probes = {-1e308, 1e308};
        for (size_t k = 0; k < c.points.size(); ++k) {
            const double x = c.points[k].X;
            // The neighbouring reals catch an argument that rounding puts into the wrong bucket or
            // interval, as the value changes course exactly at a point.
            probes.insert(probes.end(), {x, std::nextafter(x, -INFINITY), std::nextafter(x, INFINITY)});
            if (k + 1 < c.points.size())
                probes.push_back(x / 2 + c.points[k + 1].X / 2);
        }
        for (double x : probes) {
            ConstantFunction(2, x);
            f->Result = -1;
            const double y = Evaluate(run, snaFN, 1);
            EXPECT_EQ(y, FunctionByDefinition(c.points, c.discrete, x, -1)) << x;
        }
        // a NaN lies in no interval: ascending points give it the last one, others leave the value
        ConstantFunction(2, NAN);
        f->Result = -1;
        const double y = Evaluate(run, snaFN, 1);
        // Every comparison with a NaN is false, so the binary search keeps moving its lower bound
        // up to the last point. A step function then gives that point's Y, while interpolation
        // carries the NaN into the result. The loop for other points finds no interval and never
        // writes Result, which stays -1.
        if (!c.ascending)
            EXPECT_EQ(y, -1.0);
        else if (c.discrete)
            EXPECT_EQ(y, c.points.back().Y);
        else
            EXPECT_TRUE(std::isnan(y));
        EXPECT_EQ(run.ErrorNumber, 0);
    }
}

TEST_F(Evaluation, AFunctionOfARandomNumberDrawsOnceFromItsGenerator)
{
    // The table starts with 30 generators and grows once a number passes 27. RN28 therefore grows
    // it to 33 and draws, RN40 grows it to 33 and still lies outside, and RN-1 fails without any
    // growth.
    struct Case { const char* name; std::int32_t arg; std::uint8_t mode; std::int32_t drawn, capacity; int error; };
    const Case cases[] = {
        {"RN1", 1, 0, 1, 30, 0}, {"RN8", 8, 0, 8, 30, 0}, {"the last below the growth threshold", 27, 0, 27, 30, 0},
        {"one that grows the table", 28, 0, 28, 33, 0}, {"RN*1, with P1 = 3", 1, 1, 3, 30, 0},
        {"one outside the table", 40, 0, 0, 33, seRandomOutsideTable}, {"RN-1", -1, 0, 0, 30, seRandomOutsideTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshRun(host);
        TTransaction* x = Active();
        x->Params = std::make_unique<TParams>();
        (*x->Params)[1] = 3;
        auto& generators = run.Store.RnGenerators;
        for (std::int32_t i = 1; i <= generators.Capacity; ++i)
            generators[i].Seed = 100 + i;   // no two alike
        // The generators are copied before the evaluation, so each can be checked afterwards
        // against the state it should have.
        const std::vector<TRandomGenerator> before = generators.Slots;
        auto& f = run.Store.Functions[1];
        f = std::make_unique<TFunctionEntity>();
        f->Argument = Sna(snaRN, c.arg, c.mode);
        f->Argument.Result = 0.5;
        f->PointCount = 3;
        f->Points[1] = {0, 0};
        f->Points[2] = {0.5, 3};
        f->Points[3] = {1, 4};
        PrepareFunctionPoints(*f);
        const double y = EvaluateOperand(run, SnaOperand(snaFN, 1));
        EXPECT_EQ(run.ErrorNumber, c.error);
        EXPECT_EQ(generators.Capacity, c.capacity);
        // Only the named generator may have moved, and by exactly one draw. The draw worked out
        // ahead must not show in Seed, and growing the table must keep the seeds of the old
        // generators.
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(before.size()); ++i) {
            TRandomGenerator expected = before[static_cast<size_t>(i)];
            if (i == c.drawn && c.error == 0)
                NextRandom(expected);
            EXPECT_EQ(generators[i].Seed, expected.Seed) << i;
        }
        // after an error the argument keeps the value it had, taken as a draw
        const double arg = c.error == 0 ? generators[c.drawn].Value / 1000 : 0.5 / 1000;
        // In the error cases the argument keeps its 0.5, but the division for RN still takes
        // place, so it becomes 0.0005. The function is then evaluated there and gives 3 * 0.0005 /
        // 0.5 = 0.003.
        EXPECT_EQ(f->Argument.Result, arg);
        EXPECT_EQ(y, FunctionByDefinition({{0, 0}, {0.5, 3}, {1, 4}}, false, arg, 0));
    }
}

TEST_F(Evaluation, AFunctionOfADrawWorkedOutAheadGivesTheResultOfThatDraw)
{
    // FN1 and FN2 of RN1; a plain copy of RN1 tells which draw each evaluation must get
    const std::vector<TFunctionPoint> continuous = {{0, 0}, {0.3, 2}, {0.7, 3}, {1, 10}};
    const std::vector<TFunctionPoint> steps = {{0.2, 5}, {0.5, 1}, {1, 0}};
    const std::vector<TFunctionPoint> moved = {{0, 4}, {0.5, 9}, {1, 1}};
    // With fresh false the points change inside the existing record, so a result already worked
    // out from the old points is dropped only because PrepareFunctionPoints resets AheadSeed. A
    // failed ASSERT_TRUE leaves just this lambda, not the test.
    auto define = [&](std::int32_t n, const std::vector<TFunctionPoint>& points, bool discrete, bool fresh) {
        auto& f = run.Store.Functions[n];
        if (fresh)
            f = std::make_unique<TFunctionEntity>();
        f->Argument = Sna(snaRN, 1);
        f->Discrete = discrete;
        f->PointCount = static_cast<std::int32_t>(points.size());
        std::copy(points.begin(), points.end(), f->Points.begin() + 1);
        PrepareFunctionPoints(*f);
        ASSERT_TRUE(f->Bucketed);
    };
    define(1, continuous, false, true);
    define(2, steps, true, true);
    // A pointer is used because later steps swap the points of FN1, and the check must follow
    // whichever set is in force.
    const std::vector<TFunctionPoint>* pointsOf1 = &continuous;
    TRandomGenerator plain = run.Store.RnGenerators[1];
    auto expectFunction = [&](std::int32_t n, bool asOperand) {
        // The plain copy draws first and so fixes the argument this evaluation must receive. Both
        // must move by one draw per call; otherwise each later step would compare different draws.
        NextRandom(plain);
        const double x = plain.Value / 1000;
        const double y = asOperand ? EvaluateOperand(run, SnaOperand(snaFN, n)) : Evaluate(run, snaFN, n);
        EXPECT_EQ(y, FunctionByDefinition(n == 1 ? *pointsOf1 : steps, n == 2, x, 0));
        EXPECT_EQ(run.Store.Functions[n]->Result, y);
        EXPECT_EQ(run.Store.Functions[n]->Argument.Result, x);
        EXPECT_EQ(run.Store.RnGenerators[1].Seed, plain.Seed);
    };
    struct Step { const char* what; std::function<void()> before; std::int32_t function; bool asOperand; };
    // The steps run in order on one generator and build on each other. FN1 may use its prepared
    // result only if AheadSeed matches the generator's next draw. Once FN2 or RN1 itself has taken
    // that draw, the next one has another seed and FN1 must work its result out anew. A seed set
    // by hand no longer equals AheadOf, which rules out the prepared draw too.
    const Step sequence[] = {
        {"the first draw", [] {}, 1, true},
        {"the draw worked out ahead", [] {}, 1, true},
        {"again, as an SNA", [] {}, 1, false},
        {"the other function draws in between", [] {}, 2, true},
        {"back to the first", [] {}, 1, true},
        {"the other once more", [] {}, 2, false},
        {"RN1 drawn by itself in between", [&] {
             NextRandom(plain);
             EXPECT_EQ(Evaluate(run, snaRN, 1), plain.Value);
         }, 1, true},
        {"the seed set in between", [&] { run.Store.RnGenerators[1].Seed = plain.Seed = 777; }, 1, true},
        {"the points changed where they stand", [&] {
             define(1, moved, false, false);
             pointsOf1 = &moved;
         }, 1, true},
        {"the new points worked out ahead", [] {}, 1, true},
        {"a redefinition, as a later batch makes it", [&] {
             define(1, continuous, false, true);
             pointsOf1 = &continuous;
         }, 1, true},
        {"the redefined function worked out ahead", [] {}, 1, false},
    };
    for (const Step& step : sequence) {
        SCOPED_TRACE(step.what);
        step.before();
        expectFunction(step.function, step.asOperand);
    }
    EXPECT_EQ(run.ErrorNumber, 0);
}

TEST_F(Evaluation, FunctionOperands)
{
    ConstantFunction(1, 7);
    ConstantFunction(95, 9);   // above the growth threshold of the function table
    TTransaction* x = Active();
    x->Params = std::make_unique<TParams>();
    (*x->Params)[2] = 95;
    struct Case { const char* name; std::int32_t arg; std::uint8_t mode; double value; int error; };
    const Case cases[] = {
        {"FN1", 1, 0, 7, 0}, {"an undefined function", 3, 0, 0, 0}, {"FN95, which grows the table", 95, 0, 9, 0},
        {"FN*2, with P2 = 95", 2, 1, 9, 0}, {"FN-1", -1, 0, 42, seEntityOutsideTable},
        {"one outside the table", 5000, 0, 42, seEntityOutsideTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the error number is cleared, as a new run would also drop the functions and the
        // active transaction that the cases share.
        run.ErrorNumber = 0;
        TBlockOperand o = SnaOperand(snaFN, c.arg);
        o.Sna.ArgMode = c.mode;
        // EvaluateOtherReference returns the operand's stored Result after an error, so the two
        // numbers outside the table read 42. The undefined FN3 is no error and reads 0.
        o.Sna.Result = 42;   // what an error leaves
        EXPECT_EQ(EvaluateOperand(run, o), c.value);
        EXPECT_EQ(run.ErrorNumber, c.error);
    }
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
    // The function needs a point here, since one without points is rejected before its argument is
    // evaluated and the self-reference would never be reached.
    g->PointCount = 1;
    g->Argument = Sna(snaFN, 1);   // its own argument
    Evaluate(run, snaFN, 1);
    EXPECT_EQ(run.ErrorNumber, seSelfReference);
    // The inner call returns at its check of Evaluating before it creates a guard. The flag is
    // cleared by the outer call's guard alone, so the function is not left marked as busy after
    // the error.
    EXPECT_FALSE(g->Evaluating);
}

TEST_F(Evaluation, VariableOperators)
{
    struct Case { std::initializer_list<std::variant<double, char>> terms; double result; };
    // The operator @ rounds both sides first, halves to even: 2.5 @ 3 is 2 @ 3 = 2, and 3.5 @ 3 is
    // 4 @ 3 = 1. The remainder takes the sign of the left side, so -7 @ 2 is -1. Power tests for a
    // zero base first, which makes 0 ^ 0 equal 0. An unknown operator such as ? drops the right
    // value and keeps the left.
    const Case cases[] = {
        {{7.0, 2.0, '@'}, 1}, {{-7.0, 2.0, '@'}, -1}, {{2.5, 3.0, '@'}, 2}, {{3.5, 3.0, '@'}, 1},
        {{7.0, -1.0, '@'}, 0}, {{2.0, 3.0, '^'}, 8}, {{0.0, 0.0, '^'}, 0}, {{4.0, 0.5, '^'}, 2},
        {{7.0, 2.0, '/'}, 3.5}, {{7.0, 2.0, '-'}, 5}, {{7.0, 2.0, '*'}, 14}, {{7.0, 2.0, '+'}, 9},
        {{1.0, 2.0, '+', 3.0, '*'}, 9}, {{1.0, 2.0, 3.0, '*', '+'}, 7}, {{1.0, 2.0, '?'}, 1},
    };
    for (const Case& c : cases) {
        FreshRun(host);
        // The comparison allows for rounding, because powers go through a logarithm and an
        // exponential and need not come out exact.
        EXPECT_DOUBLE_EQ(Postfix(c.terms), c.result);
        EXPECT_EQ(run.ErrorNumber, 0);
    }
}

TEST_F(Evaluation, FaultyVariablesKeepTheirLastValue)
{
    struct Case { std::initializer_list<std::variant<double, char>> terms; int error; };
    // Error 18 covers an operator with fewer than two values on the stack and an expression that
    // does not end with exactly one. In 5 @ 0.4 the right side rounds to 0, so it counts as a
    // division by zero.
    const Case cases[] = {
        {{-2.0, 2.0, '^'}, 42}, {{1.0, 2.0}, 18}, {{}, 18}, {{1.0, '+'}, 18}, {{'+'}, 18},
        {{1.0, 0.0, '/'}, seDivisionByZero}, {{5.0, 0.4, '@'}, seDivisionByZero},
    };
    for (const Case& c : cases) {
        FreshRun(host);
        const double result = Postfix(c.terms);
        EXPECT_EQ(run.ErrorNumber, c.error);
        // Power reports error 42 but returns 0, and the evaluation runs on to its end and stores
        // that 0. The other errors return before Result is written.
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
    // The inner evaluation of V1 raises the error and leaves Result alone, so the outer one pushes
    // that 0 and finishes with it.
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
    // Both terms name V2. Its guard has cleared the flag by the time the second term is evaluated,
    // so this is accepted and gives 3 * 3 = 9.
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
    // The operand is passed as const and its value is only returned, so its own Result stays 0 and
    // remains what a later error would give.
    EXPECT_EQ(o.Sna.Result, 0.0);
    EXPECT_EQ(EvaluateOperand(run, Constant(-4)), -4.0);
}

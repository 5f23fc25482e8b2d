// USimulatorEvaluate: number rules, operands, the 37 SNAs, functions, variables, random numbers.
#include "USimulatorEngine.h"

#include "UExtendedReal.h"

#include <cmath>
#include <limits>

// {====== number rules

std::int64_t RoundToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr double kLimit = 9223372036854775807.0;   // 2^63
    if (v >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(v));
}

// }======

// {====== operands and SNAs

namespace {

/// Parameter n of the active transaction; false after raising an error.
bool ReadParameter(TRunState& run, std::int64_t n, bool checkWithoutParams, std::int32_t& value)
{
    const TTransaction* x = run.ActiveTransaction;
    if (!x->Params && !checkWithoutParams) {
        value = 0;
        return true;
    }
    if (n < 0 || n > 25) {
        SimulationError(run, 16);
        return false;
    }
    value = ParameterValue(*x, n);   // P0 is always 0
    return true;
}

/// ResolveArgument that tells whether it produced a value.
bool Resolve(TRunState& run, std::uint8_t mode, std::int32_t n, std::int32_t& value)
{
    if (mode == 0 || !run.ActiveTransaction) {   // without a transaction an indirect number reads 0
        value = mode == 0 ? n : 0;
        return true;
    }
    return ReadParameter(run, n, false, value);
}

/// v = the field of record n of the table, left as it is without a record; false after an error.
template <typename Record, typename Field>
bool RecordField(TRunState& run, TRecordTable<Record>& table, std::int32_t n, Field Record::*field, double& v)
{
    if (!EnsureEntity(run, table, n))
        return false;
    if (const Record* r = table[n].get())
        v = r->*field;
    return true;
}

/// v = the average of record n of the table, worked out from the record; as RecordField.
template <typename Record>
bool RecordAverage(TRunState& run, TRecordTable<Record>& table, std::int32_t n, double (Record::*average)() const,
                   double& v)
{
    if (!EnsureEntity(run, table, n))
        return false;
    if (const Record* r = table[n].get())
        v = (r->*average)();
    return true;
}

/// The SNAs of the active transaction: M1, MP, P, PR.
bool TransactionSna(TRunState& run, int code, std::int32_t n, double& v)
{
    const TTransaction* x = run.ActiveTransaction;
    if (!x) {
        SimulationError(run, 32);
        return false;
    }
    std::int32_t p = 0;
    switch (code) {
    case snaM1: v = static_cast<double>(run.AbsoluteClock) - x->MarkTime; return true;
    case snaMP: v = x->MarkTime; return true;
    case snaPR: v = x->Priority; return true;
    default:
        if (!ReadParameter(run, n, true, p))
            return false;
        v = p;
        return true;
    }
}

/// The value of SNA `code` of entity n into v, which the caller sets to 0 (what an SNA without a
/// record reads); false after raising an error.
bool SnaValue(TRunState& run, int code, std::int32_t n, double& v)
{
    TEntityStore& st = run.Store;
    switch (code) {
    case snaC1: v = run.RelativeClock; return true;
    case snaFN: {
        if (!EnsureEntity(run, st.Functions, n))
            return false;
        if (TFunctionEntity* f = st.Functions[n].get()) {
            EvaluateFunction(run, *f);
            v = f->Result;   // after an error, the value it had
        }
        return true;
    }
    case snaV: {
        if (!EnsureEntity(run, st.Variables, n))
            return false;
        if (TVariableEntity* var = st.Variables[n].get()) {
            EvaluateVariable(run, *var);
            v = var->Result;
        }
        return true;
    }
    case snaRN:
        if (!EnsureCapacity(run, st.RnGenerators, n))
            return false;
        if (!st.RnGenerators.Holds(n)) {
            SimulationError(run, seRandomOutsideTable);
            return false;
        }
        NextRandomAhead(st.RnGenerators[n]);
        v = st.RnGenerators[n].Value;
        return true;
    case snaX:
        if (!EnsureEntity(run, st.Savevalues, n))
            return false;
        v = st.Savevalues[n];
        return true;
    case snaM1: case snaMP: case snaP: case snaPR:
        return TransactionSna(run, code, n, v);
    case snaCA: return RecordAverage(run, st.UserChains, n, &TUserChain::AverageContents, v);
    case snaCC: return RecordField(run, st.UserChains, n, &TUserChain::Entries, v);
    case snaCH: return RecordField(run, st.UserChains, n, &TUserChain::Contents, v);
    case snaCM: return RecordField(run, st.UserChains, n, &TUserChain::MaxContents, v);
    case snaCT: return RecordAverage(run, st.UserChains, n, &TUserChain::AverageTime, v);
    case snaF: return RecordField(run, st.Facilities, n, &TFacility::Busy, v);
    case snaFC: return RecordField(run, st.Facilities, n, &TFacility::Entries, v);
    case snaFR: return RecordAverage(run, st.Facilities, n, &TFacility::Utilisation, v);
    case snaFT: return RecordAverage(run, st.Facilities, n, &TFacility::AverageTime, v);
    case snaN: return RecordField(run, st.Blocks, n, &TBlock::TotalCount, v);
    case snaW: return RecordField(run, st.Blocks, n, &TBlock::CurrentCount, v);
    case snaQ: return RecordField(run, st.Queues, n, &TQueueEntity::Contents, v);
    case snaQA: return RecordAverage(run, st.Queues, n, &TQueueEntity::AverageContents, v);
    case snaQC: return RecordField(run, st.Queues, n, &TQueueEntity::Entries, v);
    case snaQM: return RecordField(run, st.Queues, n, &TQueueEntity::MaxContents, v);
    case snaQT: return RecordAverage(run, st.Queues, n, &TQueueEntity::AverageTime, v);
    case snaQX: return RecordField(run, st.Queues, n, &TQueueEntity::AverageNonZeroTime, v);
    case snaQZ: return RecordField(run, st.Queues, n, &TQueueEntity::ZeroEntries, v);
    case snaR: return RecordField(run, st.Storages, n, &TStorage::Capacity, v);
    case snaS: return RecordField(run, st.Storages, n, &TStorage::Contents, v);
    case snaSA: return RecordAverage(run, st.Storages, n, &TStorage::AverageContents, v);
    case snaSC: return RecordField(run, st.Storages, n, &TStorage::Entries, v);
    case snaSM: return RecordField(run, st.Storages, n, &TStorage::MaxContents, v);
    case snaSR: return RecordAverage(run, st.Storages, n, &TStorage::Utilisation, v);
    case snaST: return RecordAverage(run, st.Storages, n, &TStorage::AverageTime, v);
    case snaTB: return RecordField(run, st.Tables, n, &TTableEntity::Mean, v);
    case snaTC: return RecordField(run, st.Tables, n, &TTableEntity::Count, v);
    case snaTD: return RecordField(run, st.Tables, n, &TTableEntity::MeanSquare, v);
    default: return true;
    }
}

/// EvaluateFunction, written out in the evaluation of an operand that names a function directly;
/// returns the function's Result.
[[gnu::noinline]] double ApplyFunction(TRunState& run, TFunctionEntity& f);

}  // namespace

bool ReadsEntitiesOnly(const TBlockOperand& operand)
{
    switch (operand.OperandKind) {
    case boConstant: return true;
    case boEntity: return operand.RefMode == 0;
    case boSna:
        switch (operand.Sna.SnaCode) {
        // a function or variable may raise an error, RN draws, and the rest read the transaction
        case snaFN: case snaV: case snaRN: case snaM1: case snaMP: case snaP: case snaPR: return false;
        default: return operand.Sna.ArgMode == 0;
        }
    default: return false;
    }
}

bool ReadsWithoutEffect(const TRunState& run, const TBlockOperand& operand)
{
    if (!ReadsEntitiesOnly(operand))
        return false;
    if (operand.OperandKind != boSna)
        return true;
    const TEntityStore& st = run.Store;
    std::int32_t threshold = 0;   // below it the entity's table is neither enlarged nor left
    switch (operand.Sna.SnaCode) {
    case snaC1: return true;
    case snaCA: case snaCC: case snaCH: case snaCM: case snaCT: threshold = st.UserChains.Threshold; break;
    case snaF: case snaFC: case snaFR: case snaFT: threshold = st.Facilities.Threshold; break;
    case snaN: case snaW: threshold = st.Blocks.Threshold; break;
    case snaQ: case snaQA: case snaQC: case snaQM: case snaQT: case snaQX: case snaQZ:
        threshold = st.Queues.Threshold;
        break;
    case snaR: case snaS: case snaSA: case snaSC: case snaSM: case snaSR: case snaST:
        threshold = st.Storages.Threshold;
        break;
    case snaTB: case snaTC: case snaTD: threshold = st.Tables.Threshold; break;
    case snaX: threshold = st.Savevalues.Threshold; break;
    default: return false;
    }
    return operand.Sna.ArgValue >= 0 && operand.Sna.ArgValue <= threshold;
}

std::int32_t ResolveArgument(TRunState& run, std::uint8_t mode, std::int32_t n)
{
    std::int32_t value = 0;
    Resolve(run, mode, n, value);
    return value;
}

namespace {

/// EvaluateReference of every operand but a function named directly.
[[gnu::noinline]] double EvaluateOtherReference(TRunState& run, const TBlockOperand& operand)
{
    switch (operand.OperandKind) {
    case boSna: {
        // evaluated as on a copy: the operand keeps its Result, which an error returns
        const TSnaRef& sna = operand.Sna;
        std::int32_t n = 0;
        double v = 0;
        if (!Resolve(run, sna.ArgMode, sna.ArgValue, n) || !SnaValue(run, sna.SnaCode, n, v))
            return sna.Result;
        return v;
    }
    case boEntity:
        return ResolveArgument(run, operand.RefMode, operand.RefValue);
    default:
        return operand.Constant;
    }
}

}  // namespace

/// Whether the operand names a function directly, by a number inside the table: no table check can fail.
inline bool NamesFunctionInside(const TEntityStore& store, const TBlockOperand& operand)
{
    const TSnaRef& sna = operand.Sna;
    return operand.OperandKind == boSna && sna.SnaCode == snaFN && sna.ArgMode == 0 &&
           static_cast<std::uint32_t>(sna.ArgValue) <= static_cast<std::uint32_t>(store.Functions.Threshold);
}

TFunctionEntity* NamedFunction(const TEntityStore& store, const TBlockOperand& operand)
{
    return NamesFunctionInside(store, operand) ? store.Functions[operand.Sna.ArgValue].get() : nullptr;
}

double EvaluateReference(TRunState& run, const TBlockOperand& operand)
{
    if (NamesFunctionInside(run.Store, operand)) {   // the usual time operand
        TFunctionEntity* f = run.Store.Functions[operand.Sna.ArgValue].get();
        return f ? ApplyFunction(run, *f) : 0;
    }
    return EvaluateOtherReference(run, operand);
}

void EvaluateSna(TRunState& run, TSnaRef& sna)
{
    std::int32_t n = 0;
    double v = 0;
    if (Resolve(run, sna.ArgMode, sna.ArgValue, n) && SnaValue(run, sna.SnaCode, n, v))
        sna.Result = v;
}

// }======

// {====== functions, variables, random numbers

namespace {

/// The search bucket of x, for X(1) < x <= X(last): the same computation fills the buckets and looks x
/// up, so a larger x never falls in a lower bucket. X(last) - X(1) times the buckets per unit rounds to
/// kFunctionBuckets at most, the one bucket above the range.
std::size_t BucketOf(const TFunctionEntity& f, double x)
{
    return static_cast<std::size_t>(static_cast<std::int64_t>((x - f.Points[1].X) * f.BucketScale));
}

/// Marks an entity as being evaluated for the length of a scope.
class TEvaluating {
public:
    explicit TEvaluating(bool& flag) : flag_(flag) { flag_ = true; }
    ~TEvaluating() { flag_ = false; }
    TEvaluating(const TEvaluating&) = delete;
    TEvaluating& operator=(const TEvaluating&) = delete;

private:
    bool& flag_;
};

/// The interpolation in interval k, X(k) < x <= X(k + 1); a step function takes the value at its end.
[[gnu::always_inline]] inline double IntervalValue(const TFunctionEntity& f, int k, double x)
{
    const TFunctionPoint& a = f.Points[static_cast<size_t>(k)];
    const TFunctionPoint& b = f.Points[static_cast<size_t>(k + 1)];
    return f.Discrete ? b.Y : (b.Y - a.Y) * (x - a.X) / (b.X - a.X) + a.Y;
}

/// The value of a bucketed function at x, which is not a NaN: IntervalValue with the differences of
/// the interval worked out beforehand.
[[gnu::always_inline]] inline double BucketedValue(const TFunctionEntity& f, double x)
{
    const auto& pt = f.Points;
    if (x <= pt[1].X)
        return pt[1].Y;
    if (x > f.LastX)
        return pt[static_cast<size_t>(f.PointCount)].Y;
    // exactly one interval X(k) < x <= X(k + 1) holds, at or above the first of x's bucket
    const TFunctionPoint* a = &pt[f.FirstInterval[BucketOf(f, x)]];
    while (x > a[1].X)
        ++a;
    if (f.Discrete)
        return a[1].Y;
    const TFunctionSpan& s = f.Spans[static_cast<size_t>(a - pt.data())];
    return s.Rise * (x - a->X) / s.Run + a->Y;
}

/// f.Result for argument x; kDrawn: x is a draw of a generator, never a NaN.
template <bool kDrawn>
[[gnu::always_inline]] inline void SetFunctionResult(TFunctionEntity& f, double x)
{
    if (f.Bucketed && (kDrawn || x == x)) {   // a NaN takes the search below, which ends at the last interval
        f.Result = BucketedValue(f, x);
        return;
    }
    const auto& pt = f.Points;
    const int last = f.PointCount;
    if (x <= pt[1].X) {
        f.Result = pt[1].Y;
        return;
    }
    if (x > pt[static_cast<size_t>(last)].X) {
        f.Result = pt[static_cast<size_t>(last)].Y;
        return;
    }
    if (f.Ascending) {
        // exactly one interval X(k) < x <= X(k + 1) holds: the first point whose X is not below x ends it
        int lo = 2, hi = last;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (x <= pt[static_cast<size_t>(mid)].X)
                hi = mid;
            else
                lo = mid + 1;
        }
        f.Result = IntervalValue(f, lo - 1, x);
        return;
    }
    for (int k = 1; k < last; ++k)
        if (pt[static_cast<size_t>(k)].X < x && x <= pt[static_cast<size_t>(k + 1)].X)
            f.Result = IntervalValue(f, k, x);   // the last interval that holds x decides
}

/// The draw of g, the generator of bucketed function f; known: f's result for it is worked out.
[[gnu::always_inline]] inline double DrawAndLookAhead(TFunctionEntity& f, TRandomGenerator& g, bool known)
{
    const TRandomDraw d = NextDraw(g);
    // the next draw is read before f is written, which the compiler cannot tell apart from g
    const TRandomDraw next = g.Next;
    const double x = d.Fraction;
    const double y = known ? f.AheadResult : BucketedValue(f, x);
    f.Argument.Result = x;
    f.Result = y;
    // the next draw's result, while this one is used: its argument is known since an earlier
    // draw, so that the search does not wait for the divisions of the draw after it
    f.AheadSeed = next.Seed;
    f.AheadResult = BucketedValue(f, next.Fraction);
    return y;
}

/// ApplyFunction but for a draw whose result is worked out ahead.
[[gnu::noinline]] double ApplyFunctionOtherwise(TRunState& run, TFunctionEntity& f)
{
    TSnaRef& arg = f.Argument;
    auto& generators = run.Store.RnGenerators;
    // a generator named directly inside its table: a draw that cannot fail or refer back to f
    const bool drawsDirectly = arg.SnaCode == snaRN && arg.ArgMode == 0 &&
        static_cast<std::uint32_t>(arg.ArgValue) <= static_cast<std::uint32_t>(generators.Threshold);
    if (f.Evaluating) {
        SimulationError(run, seSelfReference);
        return f.Result;
    }
    if (f.PointCount < 1) {
        SimulationError(run, seFunctionWithoutPoints);
        return f.Result;
    }
    if (drawsDirectly) {
        TRandomGenerator& g = generators[arg.ArgValue];
        if (f.Bucketed)
            return DrawAndLookAhead(f, g, false);
        arg.Result = NextRandomAhead(g);
        SetFunctionResult<true>(f, arg.Result);
        return f.Result;
    }
    {
        TEvaluating guard(f.Evaluating);
        EvaluateSna(run, arg);
    }
    double x = arg.Result;   // after an error, the value it had
    if (arg.SnaCode == snaRN)
        x /= 1000;
    arg.Result = x;
    SetFunctionResult<false>(f, x);
    return f.Result;
}

[[gnu::noinline]] double ApplyFunction(TRunState& run, TFunctionEntity& f)
{
    // only a bucketed function of the generator its argument names directly holds a seed in
    // AheadSeed: the result for this very draw was worked out from the same points, as none have
    // been prepared since; nor is such a function ever being evaluated, and it has points
    auto& generators = run.Store.RnGenerators;
    const auto n = static_cast<std::uint32_t>(f.Argument.ArgValue);
    if (n <= static_cast<std::uint32_t>(generators.Threshold)) {
        TRandomGenerator& g = generators[static_cast<std::int32_t>(n)];
        if (g.AheadOf == g.Seed && f.AheadSeed == g.Next.Seed)
            return DrawAndLookAhead(f, g, true);
    }
    return ApplyFunctionOtherwise(run, f);
}

}  // namespace

double EvaluateFunction(TRunState& run, TFunctionEntity& f)
{
    return ApplyFunction(run, f);
}

void PrepareFunctionPoints(TFunctionEntity& f)
{
    f.AheadSeed = kNoDraw;   // a result worked out ahead from the old points is not used
    const int last = f.PointCount;
    f.Ascending = true;
    for (int i = 2; i <= last; ++i)
        if (!(f.Points[static_cast<size_t>(i - 1)].X < f.Points[static_cast<size_t>(i)].X))
            f.Ascending = false;
    f.Bucketed = false;
    if (!f.Ascending || last < 2)
        return;
    const double range = f.Points[static_cast<size_t>(last)].X - f.Points[1].X;
    const double scale = kFunctionBuckets / range;
    if (!std::isfinite(range) || !std::isfinite(scale))
        return;
    f.BucketScale = scale;
    f.LastX = f.Points[static_cast<size_t>(last)].X;
    for (size_t k = 1; k < static_cast<size_t>(last); ++k) {
        const TFunctionPoint& a = f.Points[k];
        const TFunctionPoint& b = f.Points[k + 1];
        f.Spans[k] = {b.Y - a.Y, b.X - a.X};
    }
    // no x of bucket b lies in an interval that ends in a lower bucket
    size_t k = 1;
    for (size_t b = 0; b < f.FirstInterval.size(); ++b) {
        while (k < static_cast<size_t>(last - 1) && BucketOf(f, f.Points[k + 1].X) < b)
            ++k;
        f.FirstInterval[b] = static_cast<std::uint8_t>(k);
    }
    f.Bucketed = true;
}

void EvaluateVariable(TRunState& run, TVariableEntity& var)
{
    if (var.Evaluating)
        return SimulationError(run, seSelfReference);
    TEvaluating guard(var.Evaluating);
    double stack[kMaxExprElements + 1];   // each value is pushed before it is read
    int d = 0;
    for (int i = 1; i <= var.TermCount; ++i) {
        const TVariableTerm& term = var.Terms[static_cast<size_t>(i)];
        if (term.IsOperand) {
            stack[++d] = EvaluateOperand(run, term.Operand);
            continue;
        }
        if (d < 2)   // an operator without two values: the expression is malformed
            return SimulationError(run, 18);
        const double a = stack[d - 1];
        const double b = stack[d];
        double& r = stack[d - 1];
        switch (term.Operator) {
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '*': r = a * b; break;
        case '/':
            if (b == 0)
                return SimulationError(run, seDivisionByZero);
            r = a / b;
            break;
        case '@': {
            const std::int64_t ra = RoundToInt64(a);
            const std::int64_t rb = RoundToInt64(b);
            if (rb == 0)
                return SimulationError(run, seDivisionByZero);
            r = rb == -1 ? 0.0 : static_cast<double>(ra % rb);
            break;
        }
        case '^': r = Power(run, a, b); break;
        default: break;
        }
        --d;
    }
    if (d != 1)
        return SimulationError(run, 18);
    var.Result = stack[1];
}

double Power(TRunState& run, double base, double exponent)
{
    if (base == 0)
        return 0;
    if (base > 0) {
        if constexpr (kNativeExtended)
            return static_cast<double>(std::exp(static_cast<long double>(exponent) * std::log(static_cast<long double>(base))));
        else
            return EmulatedExtendedPower(base, exponent);
    }
    SimulationError(run, 42);
    return 0;
}

// }======

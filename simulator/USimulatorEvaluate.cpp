// USimulatorEvaluate: number rules, operands, the 37 SNAs, functions, variables, random numbers.
#include "USimulatorEngine.h"

#include <cmath>
#include <limits>

// {====== number rules

std::int32_t ClampToInt(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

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
    value = x->Params ? (*x->Params)[static_cast<size_t>(n)] : 0;   // P0 is always 0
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

/// The record at n of a table that SNAs read, or none; `ok` false after an error.
template <typename Record>
Record* SnaRecord(TRunState& run, TRecordTable<Record>& table, std::int32_t n, bool& ok)
{
    ok = EnsureEntity(run, table, n);
    return ok ? table[n].get() : nullptr;
}

/// Block, chain, facility, queue, storage and table SNAs: the field of record n, 0 without one.
bool RecordSna(TRunState& run, int code, std::int32_t n, double& v)
{
    TEntityStore& st = run.Store;
    bool ok = true;
    switch (code) {
    case snaCA: case snaCC: case snaCH: case snaCM: case snaCT: {
        const TUserChain* c = SnaRecord(run, st.UserChains, n, ok);
        if (c)
            v = code == snaCA ? c->AverageContents : code == snaCC ? c->Entries
              : code == snaCH ? c->Contents : code == snaCM ? c->MaxContents : c->AverageTime;
        break;
    }
    case snaF: case snaFC: case snaFR: case snaFT: {
        const TFacility* f = SnaRecord(run, st.Facilities, n, ok);
        if (f)
            v = code == snaF ? f->Busy : code == snaFC ? f->Entries
              : code == snaFR ? f->Utilisation : f->AverageTime;
        break;
    }
    case snaN: case snaW: {
        const TBlock* b = SnaRecord(run, st.Blocks, n, ok);
        if (b)
            v = code == snaN ? b->TotalCount : b->CurrentCount;
        break;
    }
    case snaQ: case snaQA: case snaQC: case snaQM: case snaQT: case snaQX: case snaQZ: {
        const TQueueEntity* q = SnaRecord(run, st.Queues, n, ok);
        if (q)
            v = code == snaQ ? q->Contents : code == snaQA ? q->AverageContents
              : code == snaQC ? q->Entries : code == snaQM ? q->MaxContents
              : code == snaQT ? q->AverageTime : code == snaQX ? q->AverageNonZeroTime : q->ZeroEntries;
        break;
    }
    case snaR: case snaS: case snaSA: case snaSC: case snaSM: case snaSR: case snaST: {
        const TStorage* s = SnaRecord(run, st.Storages, n, ok);
        if (s)
            v = code == snaR ? s->Capacity : code == snaS ? s->Contents
              : code == snaSA ? s->AverageContents : code == snaSC ? s->Entries
              : code == snaSM ? s->MaxContents : code == snaSR ? s->Utilisation : s->AverageTime;
        break;
    }
    case snaTB: case snaTC: case snaTD: {
        const TTableEntity* t = SnaRecord(run, st.Tables, n, ok);
        if (t)
            v = code == snaTB ? t->Mean : code == snaTC ? t->Count : t->MeanSquare;
        break;
    }
    }
    return ok;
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

}  // namespace

std::int32_t ResolveArgument(TRunState& run, std::uint8_t mode, std::int32_t n)
{
    std::int32_t value = 0;
    Resolve(run, mode, n, value);
    return value;
}

double EvaluateReference(TRunState& run, const TBlockOperand& operand)
{
    switch (operand.OperandKind) {
    case boSna: {
        TSnaRef sna = operand.Sna;
        EvaluateSna(run, sna);
        return sna.Result;
    }
    case boEntity:
        return ResolveArgument(run, operand.RefMode, operand.RefValue);
    default:
        return operand.Constant;
    }
}

void EvaluateSna(TRunState& run, TSnaRef& sna)
{
    std::int32_t n = 0;
    if (!Resolve(run, sna.ArgMode, sna.ArgValue, n))
        return;
    TEntityStore& st = run.Store;
    double v = 0;
    switch (sna.SnaCode) {
    case snaC1:
        v = run.RelativeClock;
        break;
    case snaM1: case snaMP: case snaP: case snaPR:
        if (!TransactionSna(run, sna.SnaCode, n, v))
            return;
        break;
    case snaFN: {
        bool ok = true;
        TFunctionEntity* f = SnaRecord(run, st.Functions, n, ok);
        if (!ok)
            return;
        if (f) {
            EvaluateFunction(run, *f);
            v = f->Result;
        }
        break;
    }
    case snaV: {
        bool ok = true;
        TVariableEntity* var = SnaRecord(run, st.Variables, n, ok);
        if (!ok)
            return;
        if (var) {
            EvaluateVariable(run, *var);
            v = var->Result;
        }
        break;
    }
    case snaRN:
        if (!EnsureCapacity(run, st.RnGenerators, n))
            return;
        if (!st.RnGenerators.Holds(n))
            return SimulationError(run, seRandomOutsideTable);
        NextRandom(st.RnGenerators[n]);
        v = st.RnGenerators[n].Value;
        break;
    case snaX:
        if (!EnsureEntity(run, st.Savevalues, n))
            return;
        v = st.Savevalues[n];
        break;
    default:
        if (!RecordSna(run, sna.SnaCode, n, v))
            return;
        break;
    }
    sna.Result = v;
}

// }======

// {====== functions, variables, random numbers

namespace {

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

}  // namespace

void EvaluateFunction(TRunState& run, TFunctionEntity& f)
{
    if (f.Evaluating)
        return SimulationError(run, seSelfReference);
    if (f.PointCount < 1)
        return SimulationError(run, seFunctionWithoutPoints);
    {
        TEvaluating guard(f.Evaluating);
        EvaluateSna(run, f.Argument);
    }
    double x = f.Argument.Result;
    if (f.Argument.SnaCode == snaRN) {
        x /= 1000;
        f.Argument.Result = x;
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
    auto interpolate = [&](int k) {
        const TFunctionPoint& a = pt[static_cast<size_t>(k)];
        const TFunctionPoint& b = pt[static_cast<size_t>(k + 1)];
        f.Result = f.Discrete ? b.Y : (b.Y - a.Y) * (x - a.X) / (b.X - a.X) + a.Y;
    };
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
        return interpolate(lo - 1);
    }
    for (int k = 1; k < last; ++k)
        if (pt[static_cast<size_t>(k)].X < x && x <= pt[static_cast<size_t>(k + 1)].X)
            interpolate(k);   // the last interval that holds x decides
}

void EvaluateVariable(TRunState& run, TVariableEntity& var)
{
    if (var.Evaluating)
        return SimulationError(run, seSelfReference);
    TEvaluating guard(var.Evaluating);
    double stack[kMaxExprElements + 1] = {};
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
    if (base > 0)
        return static_cast<double>(std::exp(static_cast<long double>(exponent) * std::log(static_cast<long double>(base))));
    SimulationError(run, 42);
    return 0;
}

// }======

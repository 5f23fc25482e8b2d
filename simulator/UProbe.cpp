// UProbe: the snapshot of a run, the reasons of its waiting transactions, and its stops.
#include "UProbe.h"

#include "USimulatorEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// {====== reading without changing

namespace {

std::string Whole(std::int64_t n)
{
    return std::to_string(n);
}

/// A value as the window shows it: a whole number plainly, a real with up to six digits.
std::string ValueText(double v)
{
    // The bound keeps the cast to 64 bits in range and the number exact as a double. Infinities
    // and NaN fail the first test and go to snprintf, as does 2.5, which comes out as "2.5".
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return Whole(static_cast<std::int64_t>(v));
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

/// The statement's own name: "SEIZE", "TEST".
std::string BlockName(int type)
{
    return type >= 1 && type <= kStatementTypeCount ? kStatementInfo[static_cast<size_t>(type)].Name : "?";
}

std::string SnaName(int code)
{
    std::string name = code >= 1 && code <= kSnaCount ? kSnaInfo[static_cast<size_t>(code)].Name : "?";
    // Names in the table may be padded with blanks, which would otherwise end up in front of the
    // argument, as in "X 1".
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

std::int32_t Parameter(const TTransaction& x, std::int32_t n)
{
    // A transaction may have no parameter block; its parameters then read as 0, as do numbers
    // outside 0 to 25.
    return x.Params && n >= 0 && n <= 25 ? (*x.Params)[static_cast<size_t>(n)] : 0;
}

/// An entity number as the operand names it for x; none when it is not a plain or indirect number.
std::optional<std::int32_t> OperandNumber(const TBlockOperand& a, const TTransaction& x)
{
    if (a.OperandKind == boConstant)
        return a.Constant;
    // With a nonzero RefMode the stored value is a parameter number: *3 gives 7 when parameter 3
    // of x holds 7.
    if (a.OperandKind == boEntity)
        return a.RefMode == 0 ? a.RefValue : Parameter(x, a.RefValue);
    return std::nullopt;
}

template <typename Record, typename Read>
double FromRecord(const TRecordTable<Record>& table, std::int32_t n, Read read)
{
    // Holds must be asked before the table is indexed. A number outside the table and a slot
    // without a record both read as 0, so looking at an entity does not create it.
    const Record* r = table.Holds(n) ? table[n].get() : nullptr;
    return r ? read(*r) : 0;
}

/// The value of an SNA for x, read from the state as it is; none where only a draw would tell it.
std::optional<double> PeekSna(const TRunState& run, const TSnaRef& sna, const TTransaction& x)
{
    // An indirect argument is resolved through the parameters of x first, so the same SNA may give
    // different values for two transactions.
    const std::int32_t n = sna.ArgMode == 0 ? sna.ArgValue : Parameter(x, sna.ArgValue);
    const TEntityStore& st = run.Store;
    switch (sna.SnaCode) {
    case snaC1: return run.RelativeClock;
    // Reading a random number would advance the generator and change the run being watched, so
    // there is no value to show.
    case snaRN: return std::nullopt;
    // Functions and variables show the result stored last. Working them out afresh could draw
    // random numbers or write to the entity.
    case snaFN: return FromRecord(st.Functions, n, [](const TFunctionEntity& f) { return f.Result; });
    case snaV: return FromRecord(st.Variables, n, [](const TVariableEntity& v) { return v.Result; });
    case snaX: return st.Savevalues.Holds(n) ? st.Savevalues[n] : 0;
    // The clock is widened to double before the subtraction, so the difference cannot overflow 32
    // bits.
    case snaM1: return static_cast<double>(run.AbsoluteClock) - x.MarkTime;
    case snaMP: return x.MarkTime;
    case snaPR: return x.Priority;
    case snaP: return Parameter(x, n);
    case snaCA: return FromRecord(st.UserChains, n, [](const TUserChain& c) { return c.AverageContents(); });
    case snaCC: return FromRecord(st.UserChains, n, [](const TUserChain& c) { return c.Entries; });
    case snaCH: return FromRecord(st.UserChains, n, [](const TUserChain& c) { return c.Contents; });
    case snaCM: return FromRecord(st.UserChains, n, [](const TUserChain& c) { return c.MaxContents; });
    case snaCT: return FromRecord(st.UserChains, n, [](const TUserChain& c) { return c.AverageTime(); });
    case snaF: return FromRecord(st.Facilities, n, [](const TFacility& f) { return f.Busy; });
    case snaFC: return FromRecord(st.Facilities, n, [](const TFacility& f) { return f.Entries; });
    case snaFR: return FromRecord(st.Facilities, n, [](const TFacility& f) { return f.Utilisation(); });
    case snaFT: return FromRecord(st.Facilities, n, [](const TFacility& f) { return f.AverageTime(); });
    case snaN: return FromRecord(st.Blocks, n, [](const TBlock& b) { return b.TotalCount; });
    case snaW: return FromRecord(st.Blocks, n, [](const TBlock& b) { return b.CurrentCount; });
    case snaQ: return FromRecord(st.Queues, n, [](const TQueueEntity& q) { return q.Contents; });
    case snaQA: return FromRecord(st.Queues, n, [](const TQueueEntity& q) { return q.AverageContents(); });
    case snaQC: return FromRecord(st.Queues, n, [](const TQueueEntity& q) { return q.Entries; });
    case snaQM: return FromRecord(st.Queues, n, [](const TQueueEntity& q) { return q.MaxContents; });
    case snaQT: return FromRecord(st.Queues, n, [](const TQueueEntity& q) { return q.AverageTime(); });
    case snaQX: return FromRecord(st.Queues, n, [](const TQueueEntity& q) { return q.AverageNonZeroTime; });
    case snaQZ: return FromRecord(st.Queues, n, [](const TQueueEntity& q) { return q.ZeroEntries; });
    case snaR: return FromRecord(st.Storages, n, [](const TStorage& s) { return s.Capacity; });
    case snaS: return FromRecord(st.Storages, n, [](const TStorage& s) { return s.Contents; });
    case snaSA: return FromRecord(st.Storages, n, [](const TStorage& s) { return s.AverageContents(); });
    case snaSC: return FromRecord(st.Storages, n, [](const TStorage& s) { return s.Entries; });
    case snaSM: return FromRecord(st.Storages, n, [](const TStorage& s) { return s.MaxContents; });
    case snaSR: return FromRecord(st.Storages, n, [](const TStorage& s) { return s.Utilisation(); });
    case snaST: return FromRecord(st.Storages, n, [](const TStorage& s) { return s.AverageTime(); });
    case snaTB: return FromRecord(st.Tables, n, [](const TTableEntity& t) { return t.Mean; });
    case snaTC: return FromRecord(st.Tables, n, [](const TTableEntity& t) { return t.Count; });
    case snaTD: return FromRecord(st.Tables, n, [](const TTableEntity& t) { return t.MeanSquare; });
    default: return 0;
    }
}

std::optional<double> PeekOperand(const TRunState& run, const TBlockOperand& a, const TTransaction& x)
{
    if (a.OperandKind == boSna)
        return PeekSna(run, a.Sna, x);
    // The whole number is converted to a real one here, and an empty result stays empty.
    return OperandNumber(a, x);
}

/// An operand as the model writes it, with its value where it is not a plain number:
/// "X1 = 40", "P2 = 3", "RN1", "12".
std::string OperandText(const TRunState& run, const TBlockOperand& a, const TTransaction& x)
{
    const std::optional<double> v = PeekOperand(run, a, x);
    // A constant or a direct entity number is its own value, so it is shown bare, without a name
    // or an equals sign.
    if (a.OperandKind == boConstant || (a.OperandKind == boEntity && a.RefMode == 0))
        return ValueText(v.value_or(0));
    std::string name;
    if (a.OperandKind == boEntity) {
        name = "*";
        name += Whole(a.RefValue);
    } else {
        const std::int32_t code = a.Sna.SnaCode;
        // SNAs such as C1 take no argument, so the stored argument must not be printed after their
        // names.
        const bool argument = code >= 1 && code <= kSnaCount && kSnaInfo[static_cast<size_t>(code)].Class != kNoArgument;
        name = SnaName(code);
        if (argument && a.Sna.ArgMode)
            name += '*';
        if (argument)
            name += Whole(a.Sna.ArgValue);
    }
    // With 3 in parameter 2 and 5 in savevalue 3, the operand X*2 reads "X*2 = 5". A draw has no
    // value, so its name stands alone.
    return v ? name + " = " + ValueText(*v) : name;
}

std::string TransactionText(std::int64_t number)
{
    // NumberOf gives 0 for a transaction whose arrival the inspector did not see, and such a one
    // gets a general phrase instead of a number.
    return number > 0 ? "transakcija " + Whole(number) : "transakcija koju inspekcija ne poznaje";
}

/// What waits on facility f: who holds it.
std::string HeldText(const TFacility& f, const std::string& label,
                     const std::function<std::int64_t(const TTransaction*)>& numberOf)
{
    // A facility can be busy with no holder recorded, so the second text makes do without one.
    if (f.Holder)
        return "uredjaj " + label + " drzi " + TransactionText(numberOf(f.Holder));
    return "uredjaj " + label + " je zauzet";
}

const TFacility* FacilityOf(const TRunState& run, std::int32_t n)
{
    return run.Store.Facilities.Holds(n) ? run.Store.Facilities[n].get() : nullptr;
}

const TStorage* StorageOf(const TRunState& run, std::int32_t n)
{
    return run.Store.Storages.Holds(n) ? run.Store.Storages[n].get() : nullptr;
}

std::string ContentsText(const TStorage& s)
{
    return " (" + Whole(s.Contents) + " od " + Whole(s.Capacity) + ")";
}

/// The reason of a refusal by block b, or none when its condition now lets x in: it is retried
/// before long.
std::optional<std::string> Refusal(const TRunState& run, const TBlock& b, const TTransaction& x,
                                   const std::function<std::int64_t(const TTransaction*)>& numberOf)
{
    const auto& op = b.Operands;
    switch (b.BlockType) {
    case stSeize: {
        const std::optional<std::int32_t> n = OperandNumber(op[1], x);
        // An operand given as an SNA yields no number here, and without one no reason can be
        // worked out.
        if (!n)
            return std::nullopt;
        const TFacility* f = FacilityOf(run, *n);
        // A facility with no record yet counts as free. A busy one that x may preempt by its
        // priority is no obstacle either.
        if (!f || !f->Busy || CanPreempt(*f, x.Priority))
            return std::nullopt;
        return HeldText(*f, EntityLabel(run, scFacility, *n), numberOf);
    }
    case stEnter: {
        const std::optional<std::int32_t> n = OperandNumber(op[1], x);
        const TStorage* s = n ? StorageOf(run, *n) : nullptr;
        if (!s)
            return std::nullopt;
        if (s->Contents < s->Capacity)
            return std::nullopt;
        return "skladiste " + EntityLabel(run, scStorage, *n) + " je puno" + ContentsText(*s);
    }
    case stTest: {
        // The words are indexed by relation code 1 to 6 and must stay in the order of the
        // comparisons below and of kRelations in RefusalHead.
        static constexpr const char* kWords[] = {"", "vece od", "vece ili jednako", "jednako", "razlicito od",
                                                 "manje od", "manje ili jednako"};
        const std::optional<double> r = PeekOperand(run, op[1], x);
        const std::optional<double> a = PeekOperand(run, op[2], x);
        const std::optional<double> c = PeekOperand(run, op[3], x);
        const int rel = r ? static_cast<int>(*r) : 0;
        if (rel < 1 || rel > 6)
            return std::nullopt;
        // The comparison needs both values. If one side is a draw it cannot be judged here, so the
        // text below is returned with that side shown by name only.
        if (a && c) {
            const bool holds = rel == 1 ? *a > *c : rel == 2 ? *a >= *c : rel == 3 ? *a == *c
                             : rel == 4 ? *a != *c : rel == 5 ? *a < *c : *a <= *c;
            if (holds)
                return std::nullopt;
        }
        // For relation 5 with X1 at 40 and a limit of 30 this reads "X1 = 40 nije manje od 30".
        return OperandText(run, op[2], x) + " nije " + kWords[rel] + " " + OperandText(run, op[3], x);
    }
    case stGate: {
        const std::optional<double> m = PeekOperand(run, op[1], x);
        const std::optional<std::int32_t> n = OperandNumber(op[2], x);
        if (!m || !n)
            return std::nullopt;
        const int mode = static_cast<int>(*m);
        if (mode == 1 || mode == 2) {
            const auto& switches = run.Store.LogicSwitches;
            const int set = switches.Holds(*n) ? switches[*n] : 0;
            // Mode 1 wants the switch off and mode 2 wants it on, so the condition holds when both
            // sides agree. Mode 2 with the switch at 0 compares false with true and is reported as
            // a refusal.
            if ((mode == 1) == (set == 0))
                return std::nullopt;
            return "prekidac " + EntityLabel(run, scLogic, *n) + (set ? " je postavljen" : " nije postavljen");
        }
        if (mode >= 3 && mode <= 6) {
            const std::string label = "skladiste " + EntityLabel(run, scStorage, *n);
            const TStorage* s = StorageOf(run, *n);
            // Unlike ENTER above, a GATE on a storage that has no record reports just that as the
            // reason.
            if (!s)
                return label + " nije definisano";
            const bool empty = s->Contents == 0;
            // A storage with capacity 0 is both empty and full, so the two flags are tested
            // separately and not as opposites.
            const bool full = s->Contents >= s->Capacity;
            // Modes 3 and 4 want the storage empty or full, and 5 and 6 want it not empty or not
            // full. Each case returns a reason only when its own wish is not met.
            switch (mode) {
            case 3: return empty ? std::nullopt : std::optional(label + " nije prazno" + ContentsText(*s));
            case 4: return full ? std::nullopt : std::optional(label + " nije puno" + ContentsText(*s));
            case 5: return !empty ? std::nullopt : std::optional(label + " je prazno");
            default: return !full ? std::nullopt : std::optional(label + " je puno" + ContentsText(*s));
            }
        }
        if (mode == 7 || mode == 8) {
            const TFacility* f = FacilityOf(run, *n);
            // A facility without a record counts as free: mode 7 then lets x through, and mode 8
            // reports it as free.
            const bool busy = f && f->Busy;
            const std::string label = EntityLabel(run, scFacility, *n);
            if (mode == 7)
                return busy ? std::optional(HeldText(*f, label, numberOf)) : std::nullopt;
            return busy ? std::nullopt : std::optional("uredjaj " + label + " je slobodan");
        }
        return std::nullopt;
    }
    case stTransfer: {
        const std::optional<double> s = PeekOperand(run, op[1], x);
        // Only a first operand of 1000 makes a TRANSFER name its two target blocks; with other
        // values it has no reason to give.
        if (!s || *s != 1000)
            return std::nullopt;
        return "ne moze ni u blok " + OperandText(run, op[2], x) + " ni u blok " + OperandText(run, op[3], x);
    }
    default:
        return std::nullopt;
    }
}

/// The head of a reason: the block and its first operands as the model writes them, "SEIZE 1",
/// "TEST L", "GATE SNF 2".
std::string RefusalHead(const TRunState& run, const TBlock& b, const TTransaction& x)
{
    static constexpr const char* kRelations[] = {"", "G", "GE", "E", "NE", "L", "LE"};
    static constexpr const char* kConditions[] = {"", "LR", "LS", "SE", "SF", "SNE", "SNF", "NU", "U"};
    const auto& op = b.Operands;
    const std::string name = BlockName(b.BlockType);
    // A number is shown by its symbol if it has one; an operand without a plain number, such as an
    // SNA, falls back to its own text.
    const auto numbered = [&](int symbolClass, const TBlockOperand& a) {
        const std::optional<std::int32_t> n = OperandNumber(a, x);
        return n ? EntityLabel(run, symbolClass, *n) : OperandText(run, a, x);
    };
    // Only TEST and GATE use this code. A value that cannot be read becomes 0, which is outside
    // both tables, so the relation or condition is left out of the head.
    const int mode = static_cast<int>(PeekOperand(run, op[1], x).value_or(0));
    switch (b.BlockType) {
    case stSeize: return name + " " + numbered(scFacility, op[1]);
    case stEnter: return name + " " + numbered(scStorage, op[1]);
    case stTest: return name + (mode >= 1 && mode <= 6 ? std::string(" ") + kRelations[mode] : "");
    case stGate: {
        // The code of a GATE also decides which symbol table names its entity: up to 2 a logic
        // switch, 3 to 6 a storage, above that a facility.
        const int cls = mode <= 2 ? scLogic : mode <= 6 ? scStorage : scFacility;
        return name + (mode >= 1 && mode <= 8 ? std::string(" ") + kConditions[mode] : "") + " " + numbered(cls, op[2]);
    }
    case stTransfer: return name + " BOTH";
    default: return name;
    }
}

}  // namespace

// Searches the model's symbols of the given class in order and returns the first nonblank name
// that carries number n. Without a model, a table or a match the number itself is the label, so a
// caller gets some text in each case.
std::string EntityLabel(const TRunState& run, int symbolClass, std::int32_t n)
{
    if (run.Model && symbolClass >= 1 && symbolClass <= kSymbolClassCount) {
        const auto& table = run.Model->Symbols[static_cast<size_t>(symbolClass)];
        if (table)
            for (int i = 1; i <= table->Count(); ++i)
                if ((*table)[i].Number == n && !IsBlankName((*table)[i].Name))
                    return NameText((*table)[i].Name);
    }
    return Whole(n);
}

std::string WhyWaiting(const TRunState& run, const TTransaction& x,
                       const std::function<std::int64_t(const TTransaction*)>& numberOf)
{
    // The chain alone explains the first three cases. A transaction on the future chain waits only
    // for its time, so it gets an empty reason.
    switch (x.Chain) {
    case chFuture:
        return std::string();
    case chUser:
        return "na korisnickom redu, do UNLINK (blok " + Whole(x.CurrentBlock) + ")";
    case chPreempted:
        return "istisnut iz bloka " + Whole(x.CurrentBlock) + ", ceka da uredjaj bude oslobodjen";
    default:
        break;
    }
    // A transaction that has moved, or is moving right now, is not held up, so no refusal is
    // looked for.
    if (x.Moved || &x == run.ActiveTransaction)
        return std::string();
    // The block that refuses is the one x wants to enter next, not the one it stands in.
    const TBlock* b = run.Store.Block(x.NextBlock);
    if (!b)
        return "blok " + Whole(x.NextBlock) + " ne postoji";
    const std::string head = RefusalHead(run, *b, x);
    // The condition is judged on the state as it is now, which may have changed since x was
    // refused. If nothing stands in the way any more, the text says that x will try again in this
    // pass.
    if (const std::optional<std::string> why = Refusal(run, *b, x, numberOf))
        return head + ": " + *why;
    return head + ": sada bi mogla da udje, pokusace ponovo u ovom prolazu";
}

int RunningBatch(const TRunState& run)
{
    if (!run.Model)
        return 0;
    int batch = 0;
    // The cursor is limited to the table before statements are read by number.
    const int last = std::min(run.StatementCursor, run.Model->StatementCount());
    // Each START taken so far is counted, also one with a count of 0 that did not begin a run.
    for (int i = 1; i <= last; ++i)
        if (run.Model->Statement(i).StatementType == stStart)
            ++batch;
    return batch;
}

// }======

// {====== the snapshot

const TTransactionView* TSnapshot::Find(std::int64_t number) const
{
    // The pointer returned leads into the snapshot's own lists, so it is good only as long as the
    // snapshot lives and those lists are not changed.
    auto in = [number](const std::vector<TTransactionView>& list) -> const TTransactionView* {
        for (const TTransactionView& t : list)
            if (t.Number == number)
                return &t;
        return nullptr;
    };
    if (const TTransactionView* t = in(Current))
        return t;
    if (const TTransactionView* t = in(Future))
        return t;
    for (const TUserChainView& c : UserChains)
        if (const TTransactionView* t = in(c.Members))
            return t;
    for (const TFacilityView& f : Facilities)
        if (const TTransactionView* t = in(f.Preempted))
            return t;
    return nullptr;
}

std::int64_t TInspector::NumberOf(const TTransaction* x) const
{
    const auto it = numbers_.find(x);
    // Numbers are handed out from 1, which leaves 0 free to mean an unknown transaction.
    return it == numbers_.end() ? 0 : it->second;
}

TSnapshot TInspector::Snapshot(const TRunState& run) const
{
    const auto numberOf = [this](const TTransaction* x) { return NumberOf(x); };
    const auto view = [&](const TTransaction& x) {
        TTransactionView v;
        v.Number = NumberOf(&x);
        v.CurrentBlock = x.CurrentBlock;
        v.NextBlock = x.NextBlock;
        v.Priority = x.Priority;
        v.Time = x.Time;
        v.MarkTime = x.MarkTime;
        v.Chain = x.Chain;
        v.Active = &x == run.ActiveTransaction;
        // Parameters at 0 are left out, so a number missing from the list means the value 0.
        for (int p = 1; p <= 25; ++p)
            if (const std::int32_t value = Parameter(x, p))
                v.Params.emplace_back(p, value);
        // The reason is worked out while the run stands still; the finished text keeps no pointer
        // to the transaction.
        v.Why = WhyWaiting(run, x, numberOf);
        return v;
    };
    TSnapshot s;
    s.RelativeClock = run.RelativeClock;
    s.AbsoluteClock = run.AbsoluteClock;
    s.TerminationCount = run.TerminationCount;
    s.Batch = RunningBatch(run);
    if (const TTransaction* a = run.ActiveTransaction) {
        s.Active = NumberOf(a);
        s.ActiveBlock = a->CurrentBlock;
    }
    // the current chain lies on its own list and on its wait groups' lists, each in the chain's order
    std::vector<const TTransaction*> current;
    for (const TTransaction* x = run.CurrentChain.First; x; x = x->Next)
        current.push_back(x);
    // Transactions parked in wait groups are not on the main list, so without this walk they would
    // be missing from the snapshot.
    for (const TWaitGroup* g : run.WaitGroups)
        for (const TTransaction* x = g->Members.First; x; x = x->Next)
            current.push_back(x);
    // Sorting the joined lists by ChainOrder restores one chain order across them. The sort is
    // stable, so transactions that compare equal stay in the order in which they were gathered.
    std::stable_sort(current.begin(), current.end(),
                     [](const TTransaction* a, const TTransaction* b) { return ChainOrder(*a, *b); });
    for (const TTransaction* x : current)
        s.Current.push_back(view(*x));
    for (const TTransaction* x = run.FutureChain.First; x; x = x->Next)
        s.Future.push_back(view(*x));

    const TEntityStore& st = run.Store;
    // The slot index is the entity number, and slots without a record are passed over.
    for (size_t n = 0; n < st.UserChains.Slots.size(); ++n)
        if (const TUserChain* c = st.UserChains.Slots[n].get()) {
            TUserChainView u{static_cast<std::int32_t>(n), EntityLabel(run, scChains, static_cast<std::int32_t>(n)), {}};
            for (const TTransaction* x = c->Head; x; x = x->Next)
                u.Members.push_back(view(*x));
            s.UserChains.push_back(std::move(u));
        }
    for (size_t n = 0; n < st.Facilities.Slots.size(); ++n)
        if (const TFacility* f = st.Facilities.Slots[n].get()) {
            TFacilityView v;
            v.Number = static_cast<std::int32_t>(n);
            v.Name = EntityLabel(run, scFacility, v.Number);
            v.Busy = f->Busy != 0;
            v.Holder = f->Holder ? NumberOf(f->Holder) : 0;
            v.Entries = f->Entries;
            for (const TTransaction* x = f->PreemptedStack; x; x = x->Next)
                v.Preempted.push_back(view(*x));
            s.Facilities.push_back(std::move(v));
        }
    for (size_t n = 0; n < st.Storages.Slots.size(); ++n)
        if (const TStorage* r = st.Storages.Slots[n].get()) {
            const auto number = static_cast<std::int32_t>(n);
            s.Storages.push_back({number, EntityLabel(run, scStorage, number), r->Contents, r->Capacity, r->Entries,
                                  r->MaxContents});
        }
    for (size_t n = 0; n < st.Queues.Slots.size(); ++n)
        if (const TQueueEntity* q = st.Queues.Slots[n].get()) {
            const auto number = static_cast<std::int32_t>(n);
            s.Queues.push_back({number, EntityLabel(run, scQueue, number), q->Contents, q->Entries, q->MaxContents});
        }
    // Only switches that are on are listed, so one that is missing is off. Savevalues follow the
    // same rule with 0.
    for (size_t n = 0; n < st.LogicSwitches.Slots.size(); ++n)
        if (st.LogicSwitches.Slots[n])
            s.LogicSwitches.emplace_back(static_cast<std::int32_t>(n), 1);
    for (size_t n = 0; n < st.Savevalues.Slots.size(); ++n)
        if (const std::int32_t v = st.Savevalues.Slots[n])
            s.Savevalues.emplace_back(static_cast<std::int32_t>(n), v);
    return s;
}

// }======

// {====== stops

std::string StopText(const TStop& stop)
{
    // Built for each reason, though the two clock stops do not use it; they carry zeros for the
    // transaction and the blocks.
    const std::string entry = "transakcija " + Whole(stop.Transaction) + " je usla u blok " + Whole(stop.To);
    switch (stop.Reason) {
    case srEntry: return entry;
    case srBreakpoint: return "Tacka prekida: " + entry;
    case srTransaction: return "Pracena " + entry;
    case srClockChange: return "Vreme se promenilo";
    case srClockTime: return "Dostignuto zadato vreme";
    }
    return std::string();
}

void TInspector::Arrived(TRunState&, const TTransaction& x)
{
    // The address of a destroyed record can come back for a new transaction. Assigning here gives
    // it the next number, and earlier numbers are not used again within a run.
    numbers_[&x] = ++made_;
}

void TInspector::Entered(TRunState& run, const TTransaction& x, std::int32_t from, std::int32_t to, bool destroyed)
{
    // The number is read before the record can be forgotten below, because both the entry callback
    // and the stop still need it.
    const std::int64_t number = NumberOf(&x);
    // The callback comes before the erase, so a snapshot taken inside it still finds the number of
    // a transaction that is being destroyed.
    if (OnEntry)
        OnEntry(run, number, from, to);
    if (destroyed)
        numbers_.erase(&x);   // its record will be made again for another transaction
    TStop stop{srEntry, number, from, to};
    // A breakpoint wins over a watched transaction, and that over the stop at every entry, so one
    // entry causes one stop at most. A watched number of 0 means that none is watched.
    if (Rules.Breakpoints.count(to))
        stop.Reason = srBreakpoint;
    else if (Rules.Transaction != 0 && Rules.Transaction == number)
        stop.Reason = srTransaction;
    else if (!Rules.EveryEntry)
        return;
    // The answer is not used here. A wish to end is remembered in endRequested_, and the run is
    // ended by the next ClockStep.
    Stop(run, stop);
}

bool TInspector::Stop(TRunState& run, const TStop& stop)
{
    // Once the end has been asked for, further entries may still happen before the next ClockStep,
    // and they must not call OnStop again.
    if (endRequested_)
        return false;
    // Without an OnStop callback a stop passes unnoticed and the run goes on; only a callback that
    // returns false ends it.
    if (OnStop && !OnStop(run, stop))
        endRequested_ = true;
    return !endRequested_;
}

bool TInspector::ClockStep(TRunState& run)
{
    if (endRequested_) {
        ended_ = true;
        return false;
    }
    const std::int32_t now = run.AbsoluteClock;
    // The value -1 marks that no step has been seen yet, so the first clock reading of a run is
    // not taken for a change.
    const bool moved = lastClock_ >= 0 && now != lastClock_;
    lastClock_ = now;
    if (Rules.AtClock && now <= *Rules.AtClock) {
        // the state holds until the next clock time: it is the state at AtClock when that lies later
        const TTransaction* next = run.FutureChain.First;
        // Future times are relative, so they are turned into absolute ones: at absolute 18 and
        // relative 0, a transaction due at 7 comes at 25. An empty future chain gives the largest
        // value, since no later time is due.
        const std::int64_t nextTime = next ? static_cast<std::int64_t>(now) + next->Time - run.RelativeClock : INT64_MAX;
        // With AtClock at 20 and the next time at 25, the stop comes at 18, because nothing is due
        // at 20 itself.
        if (nextTime > *Rules.AtClock) {
            // The wish is cleared before the callback, so that OnStop can set a new time that is
            // not wiped afterwards.
            Rules.AtClock.reset();
            if (!Stop(run, TStop{srClockTime, 0, 0, 0}))
                return ended_ = true, false;
            // Returning here keeps the same step from also reporting a clock change.
            return true;
        }
    }
    if (moved && Rules.ClockChange && !Stop(run, TStop{srClockChange, 0, 0, 0})) {
        ended_ = true;
        return false;
    }
    return true;
}

void TInspector::Run(TRunState& run, const std::function<bool(TRunState&)>& goOn)
{
    const bool reference = run.Reference;
    TRunObserver* observer = run.Observer;
    // Both settings must be in place before the first batch is prepared: PrepareBatch reads
    // Reference when it links the blocks, and the observer must see each arrival in order to
    // number it.
    run.Reference = true;
    run.Observer = this;
    // Everything left from an earlier run is dropped, so one inspector can be used again and
    // numbering starts from 1. The rules in Rules are kept.
    numbers_.clear();
    made_ = 0;
    lastClock_ = -1;
    endRequested_ = false;
    ended_ = false;
    RunBatches(run, [&](TRunState& r) {
        // The caller's own wish to go on is asked first. If it refuses, the run counts as ended
        // and the clock stops are not looked at.
        if (goOn && !goOn(r)) {
            ended_ = true;
            return false;
        }
        return ClockStep(r);
    });
    // The caller's settings are put back, so a later run that is not inspected does not inherit
    // them.
    run.Reference = reference;
    run.Observer = observer;
}

// Runs the model once on the shared run state under the inspector and tells the host how it ended.
// InitRun must come before inspector.Run, which saves the settings it finds there and puts them
// back afterwards.
void RunSimulationInspected(TSimulatorHost& host, const TAssembledModel& model, const std::string& messagePath,
                            TInspector& inspector, const std::function<bool(TRunState&)>& goOn)
{
    TRunState& run = RunState();
    InitRun(run, host, model, messagePath);
    run.ResultPages.reset();
    inspector.Run(run, goOn);
    // a run ended at a stop is interrupted as an error stop interrupts one
    host.ShowMessage(run.ErrorNumber != 0 || inspector.Ended() ? "Simulacija je prekinuta"
                                                                : "Simulacija je uspesno zavrsena");
}

// }======

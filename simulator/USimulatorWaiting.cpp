// USimulatorWaiting: the scan's bookkeeping of blocked transactions, which lets it pass over the
// retries that could change nothing.
//
// The scan retries every transaction of the current events chain, in chain order, and starts again
// from the first after every change of state. A transaction that waits at a SEIZE or ENTER whose
// operand is a plain number asks one question at each retry: is the facility still held (and not
// to be preempted by a transaction of this priority), is the storage still full? While the answer
// stays yes, the retry draws no random number, grows no table, counts nothing and raises no error:
// it is refused again and leaves everything as it was. Such transactions are kept in a wait group
// of their block (and, for SEIZE, their priority), in chain order; where a parameter of the
// transaction names the entity (SEIZE *1), a group for each of its values, as nobody but the
// transaction itself changes its parameters and it changes none while it waits. The scan asks
// the group's question once, with the state of that moment, and passes over all its members
// while the answer is yes; when it is no, the group's next member in chain order is retried like
// any other. Every other transaction, and every retry that might do something, is moved exactly
// as before.
//
// So that the scan can find the next transaction to move without walking the waiting ones, the
// members of a wait group are taken off TRunState::CurrentChain onto the list of their group; the
// current chain is then that list and the groups' lists together. All keep the chain's order, which
// is the order of (priority, time, insertion). A transaction's priority and time never change while
// it is on the current chain, and it comes there at the present time, so that the order of coming
// is also the order of time: each transaction carries its priority and its number in the order of
// coming as one key (TTransaction::Order), and one comparison of keys decides the order of two.
#include "USimulatorEngine.h"

#include <algorithm>
#include <vector>

void RenumberCurrentChain(TRunState& run)
{
    std::vector<TTransaction*> chain;
    for (TTransaction* y = run.CurrentChain.First; y; y = y->Next)
        chain.push_back(y);
    for (const TWaitGroup* g : run.WaitGroups)
        for (TTransaction* y = g->Members.First; y; y = y->Next)
            chain.push_back(y);
    std::sort(chain.begin(), chain.end(), [](const TTransaction* a, const TTransaction* b) { return ChainOrder(*a, *b); });
    std::uint32_t n = 0;
    for (TTransaction* y : chain)
        y->Order = ChainOrderKey(y->Priority, ++n);
    run.Arrivals = n;
}

void DropWaitGroup(TRunState& run, TWaitGroup& g)
{
    TWaitGroup* moved = run.WaitGroups.back();
    run.WaitGroups[g.Slot] = moved;
    moved->Slot = g.Slot;
    run.WaitGroups.pop_back();
}

namespace {

/// Whether the operand is a parameter of the transaction (Pn), read without an error.
bool ReadsParameter(const TBlockOperand& operand)
{
    return operand.OperandKind == boSna && operand.Sna.SnaCode == snaP && operand.Sna.ArgMode == 0 &&
           operand.Sna.ArgValue >= 0 && operand.Sna.ArgValue <= 25;
}

/// Whether TEST block's relation R, into m, is a plain number 1..6 and it has no exit: its
/// refusal is a question of its operands A and B alone.
bool PlainRelation(const TBlock& block, std::int32_t& m)
{
    std::int32_t exit = 0;
    const auto& op = block.Operands;
    return FixedNumber(op[1], m) && m >= 1 && m <= 6 && FixedNumber(op[4], exit) && exit < 1;
}

/// The facility or storage that a SEIZE or ENTER exit of TRANSFER BOTH names by a plain number, when
/// it exists; false otherwise.
bool PlainExitEntity(const TEntityStore& st, const TBlockOperand& exit, const TFacility*& f, const TStorage*& s)
{
    std::int32_t j = 0, n = 0;
    const TBlock* b = FixedNumber(exit, j) ? st.Block(j) : nullptr;
    if (!b || !FixedNumber(b->Operands[1], n) || n < 0)
        return false;
    if (b->BlockType == stSeize)
        return n <= st.Facilities.Capacity && (f = st.Facilities[n].get());
    return b->BlockType == stEnter && n <= st.Storages.Threshold && (s = st.Storages[n].get());
}

/// The number that operand a gives x at every retry while it waits: a plain number, or the value
/// of parameter p of x (p >= 0: the operand reads it; its number is set in byParameter), which
/// nobody else changes. False for any other operand.
bool SteadyNumber(const TBlockOperand& a, std::int32_t p, const TTransaction& x, std::int32_t& n,
                  std::int8_t& byParameter)
{
    if (FixedNumber(a, n))
        return true;
    if (p < 0)
        return false;
    n = ParameterValue(x, p);
    byParameter = static_cast<std::int8_t>(p);
    return true;
}

/// SteadyNumber of a TEST's operand, whose parameter is written Pn.
bool SteadyValue(const TBlockOperand& a, const TTransaction& x, std::int32_t& v, std::int8_t& byParameter)
{
    return SteadyNumber(a, ReadsParameter(a) ? a.Sna.ArgValue : -1, x, v, byParameter);
}

/// The question of a TEST R A,B that compares a number, or a parameter of x, with a count of an
/// entity whose record exists (and so stays put until the batch ends) or with a savevalue, read
/// without effect: the count's field or savevalue and the range of counts in which the relation
/// holds, in g, and the parameter in g.ByParameter, its value being the same for every member of
/// the group. Two steady values, a parameter among them, give rfNever, whatever the values: the
/// relation has failed for the transaction that the block has just refused, so one group of the
/// block holds every transaction that it refuses. Anything else gives rfBlock.
/// Counts and numbers are whole, so that the range decides exactly as the comparison of their
/// values does.
TRefusal CountRefusal(const TEntityStore& st, std::int32_t relation, const TBlockOperand& a, const TBlockOperand& b,
                      const TTransaction& x, TWaitGroup& g)
{
    std::int32_t left = 0, right = 0, number = 0;
    std::int8_t leftParameter = -1, rightParameter = -1;
    const bool leftNumber = SteadyValue(a, x, left, leftParameter);
    const bool rightNumber = SteadyValue(b, x, right, rightParameter);
    const std::int8_t parameter = std::max(leftParameter, rightParameter);
    if (leftNumber && rightNumber)
        return parameter < 0 ? rfBlock : rfNever;   // two plain numbers leave nothing to watch
    g.ByParameter = parameter;
    const TBlockOperand* count = nullptr;
    if (rightNumber) {
        count = &a;
        number = right;
    } else if (leftNumber) {
        // number R count is count R' number, R' the mirror of R
        static constexpr std::int32_t kMirror[] = {0, 5, 6, 3, 4, 1, 2};
        count = &b;
        number = left;
        relation = kMirror[relation];
    } else {
        return rfBlock;   // two counts
    }
    if (count->OperandKind != boSna || count->Sna.ArgMode != 0)
        return rfBlock;
    const std::int64_t c = number;
    switch (relation) {
    case 1: g.Low = c + 1; g.High = INT64_MAX; break;   // G
    case 2: g.Low = c; g.High = INT64_MAX; break;       // GE
    case 3: g.Low = g.High = c; break;                  // E
    case 4: g.Low = g.High = c; g.Outside = true; break;   // NE
    case 5: g.Low = INT64_MIN; g.High = c - 1; break;   // L
    default: g.Low = INT64_MIN; g.High = c; break;      // LE
    }
    const std::int32_t n = count->Sna.ArgValue;
    // the field of record n of the table, if it has one below its growth threshold
    const auto field = [&](const auto& table, const auto member, TRefusal width) {
        if (n < 0 || n > table.Threshold || !table[n])
            return rfBlock;
        g.Count = &((*table[n]).*member);
        return width;
    };
    switch (count->Sna.SnaCode) {
    case snaX:
        if (n < 0 || n > st.Savevalues.Threshold)
            return rfBlock;
        g.Savevalue = n;
        return rfSavevalue;
    case snaN: return field(st.Blocks, &TBlock::TotalCount, rfCount64);
    case snaW: return field(st.Blocks, &TBlock::CurrentCount, rfCount32);
    case snaF: return field(st.Facilities, &TFacility::Busy, rfCountFlag);
    case snaFC: return field(st.Facilities, &TFacility::Entries, rfCount64);
    case snaQ: return field(st.Queues, &TQueueEntity::Contents, rfCount32);
    case snaQC: return field(st.Queues, &TQueueEntity::Entries, rfCount64);
    case snaQM: return field(st.Queues, &TQueueEntity::MaxContents, rfCount32);
    case snaQZ: return field(st.Queues, &TQueueEntity::ZeroEntries, rfCount64);
    case snaR: return field(st.Storages, &TStorage::Capacity, rfCount32);
    case snaS: return field(st.Storages, &TStorage::Contents, rfCount32);
    case snaSC: return field(st.Storages, &TStorage::Entries, rfCount64);
    case snaSM: return field(st.Storages, &TStorage::MaxContents, rfCount32);
    case snaCC: return field(st.UserChains, &TUserChain::Entries, rfCount64);
    case snaCH: return field(st.UserChains, &TUserChain::Contents, rfCount32);
    case snaCM: return field(st.UserChains, &TUserChain::MaxContents, rfCount32);
    default: return rfBlock;   // averages follow the clock, tables' figures are reals
    }
}

/// The question that tells that transaction x, refused by the block, would be refused again, in
/// g: when the block names its entity by a plain number or a parameter of x (g.ByParameter) and
/// that entity exists (g.Facility, g.Storage or g.Switch; TRANSFER BOTH the entities of both
/// exits, the second's in g.OtherFacility or g.OtherStorage), or is a TEST of a count
/// (CountRefusal); rfBlock otherwise.
TRefusal PlainRefusal(const TEntityStore& st, const TBlock& block, const TTransaction& x, TWaitGroup& g)
{
    const auto& op = block.Operands;
    std::int32_t n = 0, m = 0, exit = 0;
    switch (block.BlockType) {
    case stTransfer:
        return FixedNumber(op[1], n) && n == 1000 && PlainExitEntity(st, op[2], g.Facility, g.Storage) &&
               PlainExitEntity(st, op[3], g.OtherFacility, g.OtherStorage) ? rfBoth : rfBlock;
    case stTest:
        return PlainRelation(block, m) ? CountRefusal(st, m, op[2], op[3], x, g) : rfBlock;
    default: break;
    }
    const TBlockOperand& named = op[block.BlockType == stGate ? 2 : 1];
    const TSnaRef& sna = named.Sna;
    if ((block.BlockType == stSeize || block.BlockType == stEnter) && named.OperandKind == boSna &&
        sna.SnaCode == snaX && sna.ArgMode == 0 && sna.ArgValue >= 0 && sna.ArgValue <= st.Savevalues.Threshold) {
        // a SEIZE or ENTER of the entity that a savevalue names: asked of that entity at each search
        g.Savevalue = sna.ArgValue;
        return block.BlockType == stSeize ? rfSeizeBySavevalue : rfFullBySavevalue;
    }
    // the entity of a SEIZE, ENTER or GATE named by a parameter is written *n
    if (!SteadyNumber(named, NamedByParameter(named) ? named.RefValue : -1, x, n, g.ByParameter) || n < 0)
        return rfBlock;
    const auto facility = [&] { return n <= st.Facilities.Capacity && (g.Facility = st.Facilities[n].get()); };
    // a number above the growth threshold would enlarge the storage table at every retry
    const auto storage = [&] { return n <= st.Storages.Threshold && (g.Storage = st.Storages[n].get()); };
    switch (block.BlockType) {
    case stSeize: return facility() ? rfSeize : rfBlock;   // none yet: free, the retry would seize it
    case stEnter: return storage() ? rfFull : rfBlock;
    case stGate:
        if (!FixedNumber(op[1], m) || !FixedNumber(op[3], exit) || exit >= 1)
            return rfBlock;
        switch (m) {
        case 1: case 2:
            g.Switch = n;
            return n > st.LogicSwitches.Threshold ? rfBlock : m == 1 ? rfSwitchNotReset : rfSwitchNotSet;
        case 3: return storage() ? rfNotEmpty : rfBlock;
        case 4: return storage() ? rfNotFull : rfBlock;
        case 5: return storage() ? rfEmpty : rfBlock;
        case 6: return storage() ? rfFull : rfBlock;
        case 7: return facility() ? rfBusy : rfBlock;
        case 8: return facility() ? rfFree : rfBlock;
        default: return rfBlock;
        }
    default: return rfBlock;
    }
}

}  // namespace

TWaitGroup* FindWaitGroup(TRunState& run, const TTransaction& x)
{
    TBlock* block = run.Store.Block(x.NextBlock);
    if (!block || !block->MayWait)
        return nullptr;
    TWaitGroup draft;
    const TRefusal refusal = PlainRefusal(run.Store, *block, x, draft);
    const std::int8_t byParameter = draft.ByParameter;
    if (byParameter >= 0 && refusal == rfBlock)
        return nullptr;   // its operands cannot be asked again without x
    const TBlock* refuser = refusal == rfBlock ? block : nullptr;
    const std::uint32_t watches = refuser ? RefusalWatches(run, *refuser) : 0;
    if (watches & kWatchEverything) {
        // a refusal that reads the block counts may change at every entry: retried as by the plain scan
        block->MayWait = false;
        return nullptr;
    }
    // a refusal that may ask whether a facility can be taken from its holder reads the priority
    const bool byPriority = refusal == rfSeize || refusal == rfBoth || refusal == rfSeizeBySavevalue ||
                            (refuser && refuser->BlockType != stTest && refuser->BlockType != stGate);
    const std::int32_t priority = byPriority ? x.Priority : 0;
    const std::int32_t entity = byParameter >= 0 ? ParameterValue(x, byParameter) : 0;
    auto [it, made] = run.GroupIndex.try_emplace(TWaitGroupKey{x.NextBlock, priority, entity, byParameter >= 0});
    TWaitGroup& g = it->second;
    if (made) {
        if (run.GroupByNumber.empty())
            run.GroupByNumber.push_back(nullptr);   // number 0 names no group
        if (run.GroupByNumber.size() > UINT16_MAX) {
            // no number left: its transactions are retried like any other
            run.GroupIndex.erase(it);
            return nullptr;
        }
        // blocks and entity records stay as they are until the batch ends, and the groups with them
        g = draft;
        g.Block = byParameter >= 0 ? -x.NextBlock : x.NextBlock;
        g.Priority = priority;
        g.ByPriority = byPriority;
        g.Entity = entity;
        g.Refusal = refusal;
        g.Refuser = refuser;
        g.Watches = watches;
        g.SeenChanges = UINT64_MAX;   // not asked yet
        g.Number = static_cast<std::uint16_t>(run.GroupByNumber.size());
        run.GroupByNumber.push_back(&g);
    }
    run.LastGroup = block->WaitGroup = &g;
    return &g;
}

bool NamedByParameter(const TBlockOperand& operand)
{
    return operand.OperandKind == boEntity && operand.RefMode == 1 && operand.RefValue >= 0 && operand.RefValue <= 25;
}

bool MayWaitAt(const TBlock& block)
{
    const auto& op = block.Operands;
    std::int32_t n = 0, exit = 0;
    switch (block.BlockType) {
    case stSeize: case stEnter:
        return FixedNumber(op[1], n) || NamedByParameter(op[1]) || MayRefuseFromEntities(block);
    case stGate:
        return (FixedNumber(op[1], n) && NamedByParameter(op[2]) && FixedNumber(op[3], exit) && exit < 1) ||
               MayRefuseFromEntities(block);
    case stTest: {
        // or a parameter of the transaction compared with a number or a count
        std::int32_t m = 0;
        const auto parameterAndEntities = [](const TBlockOperand& a, const TBlockOperand& b) {
            return ReadsParameter(a) && ReadsEntitiesOnly(b);
        };
        return MayRefuseFromEntities(block) || (PlainRelation(block, m) && (parameterAndEntities(op[2], op[3]) ||
                                                                            parameterAndEntities(op[3], op[2])));
    }
    case stTransfer: return MayRefuseFromEntities(block);
    default: return false;   // never refuses
    }
}

void DissolveWaitGroups(TRunState& run)
{
    // the next batch may redefine blocks and entities: its groups are found afresh
    TChain& chain = run.CurrentChain;
    for (TWaitGroup* g : run.WaitGroups) {
        // both lists are in the chain's order: one merge, from their ends
        TTransaction* y = chain.Last;
        for (TTransaction* x = g->Members.Last; x;) {
            TTransaction* before = x->Prev;
            x->Group = 0;
            while (y && ChainOrder(*x, *y))
                y = y->Prev;
            LinkAfter(chain.First, chain.Last, y, x);
            x = before;
        }
        g->Members = {};
    }
    run.WaitGroups.clear();
    for (const auto& [key, g] : run.GroupIndex)
        if (TBlock* b = run.Store.Block(key.Block))
            b->WaitGroup = nullptr;
    run.GroupIndex.clear();
    run.GroupByNumber.clear();
    run.LastGroup = nullptr;
}

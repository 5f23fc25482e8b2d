// The numbering pass: named entities get the lowest numbers that no numbered entity holds.
#include "UAsmSymbols.h"

#include "UAsmScanner.h"

#include <set>

namespace {
// Word of each class in the lines about names that nothing defines.
constexpr const char* UndefinedWords[] = {"",        "Chain",   "Facilty", "Function", "Logic", "Savevalue",
                                          "Storage", "Queue",   "Table",   "Variable", "Block"};

// Gives each entry with Number 0 the lowest free number, in table order. For MACH, 2, DESK, 1 the
// held numbers include 1 and 2, so MACH becomes 3 and DESK 4.
template <typename Table>
void NumberTable(Table& table)
{
    // Collected in a pass of its own, so that a number written late in the source is already taken
    // when an earlier name is numbered. The zeros of unnumbered entries do no harm, as the search
    // starts at 1.
    std::set<std::int32_t> held;
    for (int i = 1; i <= table.Count(); ++i)
        held.insert(table[i].Number);
    std::int32_t c = 1;
    for (int i = 1; i <= table.Count(); ++i) {
        // c never has to go back: each number below it is held or has just been given out.
        while (held.count(c))
            ++c;
        if (table[i].Number == 0) {
            table[i].Number = c;
            held.insert(c);
            ++c;
        }
    }
}

// Lists named entries in table order, not number order. The heading waits for the first name, so a
// class without names leaves no trace in the listing.
template <typename Table>
void ReportTable(const Table& table, int symbolClass, TMSLst& listing)
{
    bool first = true;
    for (int i = 1; i <= table.Count(); ++i) {
        // A blank name marks an entity known by number alone.
        if (IsBlankName(table[i].Name))
            continue;
        if (first) {
            listing.WriteLn();
            listing.WriteLn(std::string(kSymbolClassInfo[symbolClass].Word) + " symbols and corresponding numbers");
            first = false;
        }
        listing.WriteLn(Field4(table[i].Number) + ":    " + std::string(table[i].Name.begin(), table[i].Name.end()));
    }
}

// Writes entity numbers into the statements. It relies on numbered tables, because a lookup result
// of 0 means that the name was not found.
class TResolver {
public:
    TResolver(TAssembledModel& model, TMSLst& listing) : model_(model), listing_(listing) {}

    // Set by the first reported name and not cleared again, so it covers all statements handled by
    // this resolver.
    bool Undefined = false;

    /// Gives a reference by name the number of its entity; a name nobody defines gets a listing line.
    void Resolve(std::int32_t& number, const TName& name, int symbolClass, bool report = true)
    {
        // A number that is already there wins, and without a name there is nothing to look up.
        if (number != 0 || IsBlankName(name))
            return;
        int found = 0;
        // Functions and variables are kept in their own members of the model, so they cannot go
        // through Table(). A block has its position as its number.
        switch (symbolClass) {
        case scFunction: found = Find(model_.Functions, name); break;
        case scVariable: found = Find(model_.Variables, name); break;
        case scBlock: found = FindPosition(model_.Blocks, name); break;
        default: found = Find(model_.Table(symbolClass), name); break;
        }
        if (found != 0) {
            number = found;
            return;
        }
        if (!report)
            return;
        listing_.WriteLn();
        listing_.WriteLn(std::string("*** FATAL error * ") + UndefinedWords[symbolClass] + " " +
                         std::string(name.begin(), name.end()) + "  not specified");
        Undefined = true;
    }

    void ResolveSna(TOperand& op, bool report = true)
    {
        // The range test must come before kSnaInfo is indexed. An indirect argument keeps its name
        // and number as they are.
        if (op.Kind != okSna || op.Arg.Indirect || op.SnaCode < 1 || op.SnaCode > kSnaCount)
            return;
        // Only a positive class leads to a table; P$ANY and RN$ANY therefore pass without a
        // listing line.
        int symbolClass = kSnaInfo[op.SnaCode].Class;
        if (symbolClass > 0)
            Resolve(op.Arg.Number, op.Arg.Name, symbolClass, report);
    }

    void ResolveStatement(TStatement& st);

private:
    template <typename Table>
    static int Find(const Table& table, const TName& name)
    {
        for (int i = 1; i <= table.Count(); ++i)
            if (table[i].Name == name)
                return table[i].Number;
        return 0;
    }
    static int FindPosition(const TSymbolTable<TSymbolEntry>& table, const TName& name)
    {
        for (int i = 1; i <= table.Count(); ++i)
            if (table[i].Name == name)
                return i;
        return 0;
    }

    TAssembledModel& model_;
    TMSLst& listing_;
};

// The class in which an entity-reference slot of a statement is looked up.
int SlotClass(const TStatement& st, int slot)
{
    // Mostly slot 1 names the entity and any other slot a block: in UNLINK CHN,NOWHERE,1 CHN is
    // looked up among the chains and NOWHERE among the blocks.
    switch (st.StatementType) {
    case stDepart:
    case stQueue: return slot == 1 ? scQueue : scBlock;
    case stEnter:
    case stLeave: return slot == 1 ? scStorage : scBlock;
    case stInitial:
    case stSavevalue: return slot == 1 ? scSavevalue : scBlock;
    case stLink:
    case stUnlink: return slot == 1 ? scChains : scBlock;
    case stRelease:
    case stSeize: return slot == 1 ? scFacility : scBlock;
    case stTabulate: return slot == 1 ? scTable : scBlock;
    case stClear: return scSavevalue;
    case stLogic: return slot == 2 ? scLogic : scBlock;
    case stGate:
        if (slot != 2)
            return scBlock;
        // The value in slot 1 of a GATE decides what slot 2 refers to. GATE SNF DOCK,LAST takes
        // the default case and finds DOCK among the storages.
        switch (st.Operands[1].Value) {
        case 1:
        case 2: return scLogic;
        case 7:
        case 8: return scFacility;
        default: return scStorage;
        }
    default: return scBlock;
    }
}

void TResolver::ResolveStatement(TStatement& st)
{
    // A definition takes its own number from its label: DOCK STORAGE 2 becomes number 1 if no
    // other storage holds 1. For a variable this must come first, since its table entry is found
    // by that number below.
    switch (st.StatementType) {
    case stFunction: Resolve(st.Number, st.Label, scFunction); break;
    case stStorage: Resolve(st.Number, st.Label, scStorage); break;
    case stTable: Resolve(st.Number, st.Label, scTable); break;
    case stVariable: Resolve(st.Number, st.Label, scVariable); break;
    }
    if (st.StatementType == stVariable) {
        // The statement's own elements are the ones its batch evaluates, so they carry the report;
        // the entry of the same number is brought up to date alongside.
        for (TExprElement& e : st.Elements)
            if (e.IsOperand)
                ResolveSna(e.Operand);
        for (int i = 1; i <= model_.Variables.Count(); ++i) {
            TVariableSymbol& entry = model_.Variables[i];
            if (entry.Number != st.Number)
                continue;
            // Positions in the entry's Elements run from 1 here. Reporting is off, because the
            // statement's own copy has already listed a missing name.
            for (size_t k = 1; k <= st.Elements.size(); ++k)
                if (entry.Elements[k].IsOperand)
                    ResolveSna(entry.Elements[k].Operand, false);
            break;
        }
    }
    int slots = kStatementInfo[static_cast<size_t>(st.StatementType)].Slots;
    for (int k = 1; k <= slots; ++k) {
        TOperand& op = st.Operands[k];
        // An indirect entity reference falls through to ResolveSna, which returns at once because
        // the operand is no SNA.
        if (op.Kind == okEntity && !op.Ref.Indirect)
            Resolve(op.Ref.Number, op.Ref.Name, SlotClass(st, k));
        else
            ResolveSna(op);
    }
}
}  // namespace

bool NumberSymbols(TAssembledModel& model, TMSLst& listing)
{
    // The loop ends at 9 because class 10, the blocks, needs no numbering. All classes must be
    // numbered before the reports and the lookups below use the numbers.
    for (int c = 1; c <= 9; ++c) {
        if (c == scFunction)
            NumberTable(model.Functions);
        else if (c == scVariable)
            NumberTable(model.Variables);
        else
            NumberTable(model.Table(c));
    }
    for (int c = 1; c <= 9; ++c) {
        if (c == scFunction)
            ReportTable(model.Functions, c, listing);
        else if (c == scVariable)
            ReportTable(model.Variables, c, listing);
        else
            ReportTable(model.Table(c), c, listing);
    }
    TResolver resolver(model, listing);
    // Lines about undefined names follow all symbol reports, in statement order and then slot
    // order.
    for (TStatement& st : model.Statements)
        resolver.ResolveStatement(st);
    return resolver.Undefined;
}

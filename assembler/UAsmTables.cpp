// The code tables of the assembled model: statement names, SNA names and symbol classes.
#include "UAsm.h"

#include <algorithm>
#include <cstring>

// ORDER STATEMENTS
constexpr std::array<TStatementInfo, kStatementTypeCount + 1> kStatementInfo = {{
    {"", skControl, 0},
    {"ADVANCE", skBlock, 2},     {"ASSIGN", skBlock, 3},      {"CLEAR", skControl, 5},
    {"DEPART", skBlock, 1},      {"END", skControl, 0},       {"ENTER", skBlock, 1},
    {"FUNCTION", skDefinition, 2}, {"GATE", skBlock, 3},      {"GENERATE", skBlock, 5},
    {"INITIAL", skDefinition, 2}, {"LEAVE", skBlock, 1},      {"LINK", skBlock, 2},
    {"LOGIC", skBlock, 2},       {"MARK", skBlock, 0},        {"QUEUE", skBlock, 1},
    {"RELEASE", skBlock, 1},     {"RESET", skControl, 0},     {"SAVEVALUE", skBlock, 3},
    {"SEIZE", skBlock, 1},       {"SIMULATE", skControl, 0},  {"START", skControl, 2},
    {"STORAGE", skDefinition, 1}, {"TABLE", skDefinition, 4}, {"TABULATE", skBlock, 1},
    {"TERMINATE", skBlock, 1},   {"TEST", skBlock, 4},        {"TRANSFER", skBlock, 3},
    {"UNLINK", skBlock, 4},      {"VARIABLE", skDefinition, 1},
}};

// ORDER SNAS
constexpr std::array<TSnaInfo, kSnaCount + 1> kSnaInfo = {{
    {"", kNoArgument},
    {"C1", kNoArgument}, {"CA", scChains}, {"CC", scChains}, {"CH", scChains}, {"CM", scChains},
    {"CT", scChains}, {"F ", scFacility}, {"FC", scFacility}, {"FN", scFunction},
    {"FR", scFacility}, {"FT", scFacility}, {"M1", kNoArgument}, {"MP", kNoArgument},
    {"N ", scBlock}, {"P ", kNotLookedUp}, {"PR", kNoArgument}, {"Q ", scQueue}, {"QA", scQueue},
    {"QC", scQueue}, {"QM", scQueue}, {"QT", scQueue}, {"QX", scQueue}, {"QZ", scQueue},
    {"R ", scStorage}, {"RN", kNotLookedUp}, {"S ", scStorage}, {"SA", scStorage},
    {"SC", scStorage}, {"SM", scStorage}, {"SR", scStorage}, {"ST", scStorage}, {"TB", scTable},
    {"TC", scTable}, {"TD", scTable}, {"V ", scVariable}, {"W ", scBlock}, {"X ", scSavevalue},
}};

// The position of an entry is its class code, so rows may move only together with the sc
// constants. They are not in name order (Storage stands before Queue). The number is the capacity
// that the model's constructor gives to the symbol tables it creates.
constexpr std::array<TSymbolClassInfo, kSymbolClassCount + 1> kSymbolClassInfo = {{
    {"", 0},
    {"Chains", 50}, {"Facility", 50}, {"Function", 30}, {"Logic", 250}, {"Savevalue", 250},
    {"Storage", 50}, {"Queue", 50}, {"Table", 50}, {"Variable", 50}, {"Block", 1500},
}};

namespace {
// Both name tables are searched by bisection, and the codes are positions in them: each table stays
// sorted, and the last code names its last entry.
template <size_t N, class TInfo> constexpr bool NamesSorted(const std::array<TInfo, N>& table)
{
    // Starts by comparing entries 1 and 2, because entry 0 is the blank placeholder for code 0.
    // The >= also rejects a name that occurs twice.
    for (size_t i = 2; i < N; ++i)
        if (std::string_view(table[i - 1].Name) >= std::string_view(table[i].Name))
            return false;
    return true;
}
static_assert(NamesSorted(kStatementInfo), "statement names out of order");
// The blank in one-letter names takes part in the order: "F " sorts before "FC", and "C1" before
// "CA" because digits precede letters.
static_assert(NamesSorted(kSnaInfo), "SNA names out of order");
static_assert(std::string_view(kStatementInfo[stVariable].Name) == "VARIABLE");
static_assert(std::string_view(kSnaInfo[snaX].Name) == "X ");
}  // namespace

bool IsBlockType(int statementType)
{
    // The range is tested first because the code is then used as an index. Code 0 and codes past
    // the last entry give false, as does a definition such as STORAGE.
    return statementType >= 1 && statementType <= kStatementTypeCount &&
           kStatementInfo[statementType].Kind == skBlock;
}

TName MakeName(std::string_view text)
{
    // Starting from blanks fills short names; the copy stops at the length of TName. Long names
    // that agree in their first 12 characters therefore become the same name.
    TName name = kBlankName;
    std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
    return name;
}

std::string NameText(const TName& name)
{
    std::string text(name.begin(), name.end());
    // For a name of blanks only, the search returns npos, and npos + 1 is 0, so the whole text is
    // erased and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TAssembledModel::TAssembledModel()
{
    // Functions, variables and blocks are left out: no table is created for them here, and Table()
    // takes blocks from Blocks instead.
    for (int c : {scChains, scFacility, scLogic, scSavevalue, scStorage, scQueue, scTable})
        Symbols[c] = std::make_unique<TSymbolTable<TSymbolEntry>>(kSymbolClassInfo[c].Capacity);
}

TSymbolTable<TSymbolEntry>& TAssembledModel::Table(int symbolClass)
{
    if (symbolClass == scBlock)
        return Blocks;
    // Precondition: the class is one of the seven set up by the constructor. For scFunction or
    // scVariable the constructor creates no table to refer to. The model keeps ownership of the
    // table returned.
    return *Symbols[static_cast<size_t>(symbolClass)];
}

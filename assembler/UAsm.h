// UAsm: the GPSS assembler's public face: the assembled model (statement table, symbol tables,
// function points, variable expressions) and the entry that builds it from a source file.
#pragma once

#include "uFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A 12-character name, upper case, blank-padded; 12 blanks stand for no name.
using TName = std::array<char, 12>;

TName MakeName(std::string_view text);          ///< pads or cuts text to 12 characters
std::string NameText(const TName& name);        ///< the name without its trailing blanks
inline bool IsBlankName(const TName& name) { return NameText(name).empty(); }
inline constexpr TName kBlankName = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Statement type codes: the statement names in alphabetical order.  ORDER STATEMENTS
enum TStatementType : std::int32_t {
    stAdvance = 1, stAssign, stClear, stDepart, stEnd, stEnter, stFunction, stGate, stGenerate,
    stInitial, stLeave, stLink, stLogic, stMark, stQueue, stRelease, stReset, stSavevalue, stSeize,
    stSimulate, stStart, stStorage, stTable, stTabulate, stTerminate, stTest, stTransfer, stUnlink,
    stVariable
};
inline constexpr int kStatementTypeCount = 29;

enum TStatementKind : std::uint8_t { skDefinition = 0, skBlock = 1, skControl = 2 };

struct TStatementInfo {
    const char* Name;
    TStatementKind Kind;
    int Slots;   ///< operand slots that the numbering pass examines
};
/// Indexed by type code; entry 0 is unused.  ORDER STATEMENTS
extern const std::array<TStatementInfo, kStatementTypeCount + 1> kStatementInfo;
bool IsBlockType(int statementType);

// SNA codes: the SNA names in alphabetical order.  ORDER SNAS
enum TSnaCode : std::uint8_t {
    snaC1 = 1, snaCA, snaCC, snaCH, snaCM, snaCT, snaF, snaFC, snaFN, snaFR, snaFT, snaM1, snaMP,
    snaN, snaP, snaPR, snaQ, snaQA, snaQC, snaQM, snaQT, snaQX, snaQZ, snaR, snaRN, snaS, snaSA,
    snaSC, snaSM, snaSR, snaST, snaTB, snaTC, snaTD, snaV, snaW, snaX
};
inline constexpr int kSnaCount = 37;

// Symbol classes, numbered as the listing numbers them.
enum TSymbolClass : int {
    scChains = 1, scFacility, scFunction, scLogic, scSavevalue, scStorage, scQueue, scTable,
    scVariable, scBlock
};
inline constexpr int kSymbolClassCount = 10;
inline constexpr int kNotLookedUp = 0;   ///< SNA class of P and RN: the argument is never a name
inline constexpr int kNoArgument = -1;   ///< SNA class of C1, M1, MP, PR

struct TSnaInfo {
    const char* Name;   ///< two characters; a one-letter name is followed by a blank
    int Class;          ///< a TSymbolClass, kNotLookedUp or kNoArgument
};
/// Indexed by SNA code; entry 0 is unused.  ORDER SNAS
extern const std::array<TSnaInfo, kSnaCount + 1> kSnaInfo;

struct TSymbolClassInfo {
    const char* Word;   ///< the word that the symbol report prints
    int Capacity;
};
/// Indexed by class; entry 0 is unused.
extern const std::array<TSymbolClassInfo, kSymbolClassCount + 1> kSymbolClassInfo;

/// A reference to an entity: a number, a name, or an asterisk and a parameter number.
struct TEntityRef {
    std::uint8_t Indirect = 0;   ///< 1: the entity number is in parameter ParamNo
    std::uint8_t ParamNo = 0;    ///< indirect only: 1..25
    std::int32_t Number = 0;     ///< direct only: 0 while known by name only, and for no block
    TName Name = kBlankName;     ///< direct only: blank when given by number

    /// Number 0 with a blank name: no alternate exit, an unused CLEAR slot, no argument.
    bool IsEmpty() const { return !Indirect && Number == 0 && IsBlankName(Name); }
};

enum TOperandKind : std::uint8_t { okConstant = 0, okEntity = 1, okSna = 2, okOmitted = 3 };

/// One operand slot; Kind says which of the other fields has a meaning.
struct TOperand {
    std::uint8_t Kind = okOmitted;
    std::int32_t Value = 0;      ///< constant
    TEntityRef Ref;              ///< entity reference
    std::uint8_t SnaCode = 0;    ///< SNA: 1..37
    TEntityRef Arg;              ///< SNA: its argument

    static TOperand Constant(std::int32_t value) { TOperand o; o.Kind = okConstant; o.Value = value; return o; }
};

struct TFunctionPoint {
    double X = 0;
    double Y = 0;
};

/// One element of a VARIABLE expression in postfix order.
struct TExprElement {
    std::uint8_t IsOperand = 0;  ///< 1: Operand; 0: Operator
    char Operator = ' ';         ///< + - * / @ ^
    TOperand Operand;            ///< constant, SNA or omitted
};

inline constexpr int kOperandSlots = 5;
inline constexpr int kMaxFunctionPoints = 40;
inline constexpr int kMaxExprElements = 50;

/// One assembled statement.
struct TStatement {
    std::uint8_t Kind = skControl;
    std::int32_t Number = 0;     ///< block number; defined entity's number; 0 for control
    TName Label = kBlankName;    ///< blank when the label field is empty or numeric
    std::int32_t StatementType = 0;
    std::array<TOperand, kOperandSlots + 1> Operands;   ///< slots 1..5; [0] is unused

    /// FUNCTION: the points this statement wrote; VARIABLE: its postfix expression. Each statement
    /// keeps its own copy, so a redefinition after START changes only the batches that follow it.
    std::vector<TFunctionPoint> Points;
    std::vector<TExprElement> Elements;

    /// Where the statement stands in the source, for tools that point back at it (the model's
    /// diagram, its warnings): the 1-based line, and the operand field as written, blanks trimmed.
    std::int32_t SourceLine = 0;
    std::string OperandText;
};

struct TSymbolEntry {
    std::int32_t Number = 0;     ///< 0 until the numbering pass numbers a name
    TName Name = kBlankName;
};

struct TFunctionSymbol : TSymbolEntry {
    std::array<TFunctionPoint, kMaxFunctionPoints + 1> Points{};   ///< [1..40]
};

struct TVariableSymbol : TSymbolEntry {
    std::array<TExprElement, kMaxExprElements + 1> Elements{};     ///< [1..50]
};

/// A 1-based table of fixed capacity that never shrinks during an assembly.
template <typename Entry>
class TSymbolTable {
public:
    explicit TSymbolTable(int capacity = 0) : capacity_(capacity) {}
    int Count() const { return static_cast<int>(entries_.size()); }
    int Capacity() const { return capacity_; }
    bool Full() const { return Count() >= capacity_; }
    Entry& operator[](int i) { return entries_[static_cast<size_t>(i - 1)]; }
    const Entry& operator[](int i) const { return entries_[static_cast<size_t>(i - 1)]; }
    /// Adds an entry and returns its position; the caller checks Full() first.
    int Add(Entry entry) { entries_.push_back(std::move(entry)); return Count(); }
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
    int capacity_;
};

inline constexpr int kMaxStatements = 1500;

/// The assembled model: all that the assembler hands to the simulator.
struct TAssembledModel {
    std::vector<TStatement> Statements;   ///< statement n is Statements[n - 1]

    /// Classes 1, 2, 4, 5, 6, 7, 8 (the others are null).
    std::array<std::unique_ptr<TSymbolTable<TSymbolEntry>>, kSymbolClassCount + 1> Symbols;
    TSymbolTable<TFunctionSymbol> Functions{30};
    TSymbolTable<TVariableSymbol> Variables{50};
    TSymbolTable<TSymbolEntry> Blocks{1500};   ///< entry k: the label of block k

    TAssembledModel();
    int StatementCount() const { return static_cast<int>(Statements.size()); }
    const TStatement& Statement(int n) const { return Statements[static_cast<size_t>(n - 1)]; }
    /// The table of any class 1..10 but Function and Variable.
    TSymbolTable<TSymbolEntry>& Table(int symbolClass);
};

/// Message n of the message file, or nothing when the file cannot be read.
using TMessageSource = std::function<std::optional<std::string>(int n)>;

/// Line n of a message file's text, cut at 64 characters; empty when the text has fewer lines.
std::string MessageLine(std::string_view fileText, int n);

/// The messages of the message file at `messagePath`, read when a message is wanted.
TMessageSource MessageFileSource(const std::string& messagePath);

/// The assembly itself, over source text in memory; AssembleFile and AssembleModel read the files and
/// call it. Returns true when the model has errors; the listing goes to `listing`.
bool AssembleSource(std::string_view source, const TMessageSource& messages, std::unique_ptr<TMSLst>& listing);

/// The model of the most recent assembly; read it only when that assembly reported no errors.
const TAssembledModel& AssembledModel();
/// Hands the model of the most recent assembly to the caller, to keep while others assemble;
/// AssembledModel() is then empty.
TAssembledModel TakeAssembledModel();

/// Assembles base name + ".gps" with the message file "GPSSASM.ERR", both by plain name in the
/// current directory. Returns true when the model has errors; the listing goes to `listing`.
bool AssembleModel(const std::string& baseName, std::unique_ptr<TMSLst>& listing);

/// The same with explicit paths to the source and the message file.
bool AssembleFile(const std::string& sourcePath, const std::string& messagePath,
                  std::unique_ptr<TMSLst>& listing);
